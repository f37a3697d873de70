// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A notice for the teacher when the program has no window of its own (the menu entry's
// actions): a small window of the program's, its text in the program's font (the desktop's
// own message boxes cannot be trusted with Japanese), with a text put on the clipboard
// while it is open.

#include <string>
#include <vector>

#include "platform/status.h"

namespace host {

// Shows `paragraphs` (UTF-8, each wrapped to the window) under `title` and waits until the
// window is closed, a key is pressed or it is clicked; `clipboard`, where not empty, can be
// pasted meanwhile. Fails where there is no display.
platform::Status ShowNotice(const std::string& title, const std::vector<std::string>& paragraphs,
                            const std::string& clipboard);

}  // namespace host
