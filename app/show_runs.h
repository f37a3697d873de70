// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// --show-runs (the menu entry's action "the runs folder"): the runs folder, made if it is
// not there yet, opened in the desktop's file manager with xdg-open.

#include "app/options.h"

namespace app {

// Returns the exit code: 0 once xdg-open has shown the folder, 1 when it could not.
int ShowRunsFolder(const Options& options);

}  // namespace app
