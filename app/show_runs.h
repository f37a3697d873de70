// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// --show-runs (the menu entry's action "the runs folder"): the runs folder, made if it is
// not there yet, opened in the desktop's file manager with xdg-open.

#include <functional>
#include <string>

#include "app/options.h"

namespace app {

// How the teacher is told that the folder could not be shown: the Japanese text, and the
// folder's path to copy (empty when there is no folder).
using TellTeacher = std::function<void(const std::string& japanese, const std::string& path)>;

// Returns the exit code: 0 once xdg-open has shown the folder, 1 when it could not. Standard
// error says why; where there is a folder, `tell` gets the teacher's text with its path too
// (the menu entry's action has no standard error that anyone sees).
int ShowRunsFolder(const Options& options, const TellTeacher& tell);

}  // namespace app
