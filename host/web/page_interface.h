// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the page's script (host/web/page/modules/) and the program tell each other in
// numbers. The build writes these constants into the page's program_constants.js, so the
// two sides cannot drift apart.

namespace host {

// What the page queues for the program: the kind of each input (the fields of
// ondokei_take_input in web_front_end.cpp).
enum PageInputKind {
  kPageKey = 0,         // a key, by the headless script's name for it
  kPageText = 1,        // typed text, UTF-8
  kPageMouse = 2,       // a press of the main button on a text cell
  kPageState = 3,       // the state, asked for under a name
  kPageScreenshot = 4,  // the screen, asked for under a name
  kPageOpenRun = 5,     // a run's file to open, as one dropped onto the window
  kPageResize = 6,      // the picture's size on the screen changed: show it anew
  kPageDismiss = 7,     // the host's message of the id in the text clicked away
  kPageResumeRun = 8,   // the kept run this tab was recording before it reloaded, to go on
};

// The longest text of one input, with its terminating zero.
inline constexpr int kPageTextSize = 256;

// What the page's serial read gives besides a byte (0..255): no byte in time, or an error
// (kPageReadErrorBase - the error number).
inline constexpr int kPageReadTimedOut = -1;
inline constexpr int kPageReadErrorBase = -1000;

}  // namespace host
