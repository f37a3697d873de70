// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Input as the form runtime receives it: keys, typed text and mouse presses from the SDL
// window, the page or a headless script, and the window's own events.

#include <cstdint>
#include <string>

namespace machine {

enum class Key {
  kNone,
  kEnter,
  kTab,
  kSpace,
  kEscape,
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kCharacter,  // a letter or digit key; `ch` holds it in lower case ('a', '7')
  kF9,
  kF11,
  kF12,
};

struct InputEvent {
  enum class Kind {
    kKey,             // key, ch, shift, alt, ctrl, repeat
    kText,            // text: UTF-8 typed text
    kMouseDown,       // col, row: the text cell under the pointer
    kCloseRequest,    // the host window's close button: the program asks before it quits
    kTerminate,       // SIGINT, SIGTERM or SIGHUP: the program ends at once, cleanly
    kEndOfInput,      // the input has ended (a headless script): the run ends
    kDropFile,        // text: the path of a file dropped onto the window
    kDismissMessage,  // id: the host's message the teacher clicked away (machine/front_end.h)
  };
  Kind kind = Kind::kKey;
  Key key = Key::kNone;
  char ch = 0;
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool repeat = false;  // sent again by the keyboard's own repeat while the key is held
  std::string text;
  int col = 0;
  int row = 0;
  uint64_t id = 0;
};

}  // namespace machine
