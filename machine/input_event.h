#pragma once
// Input as the form runtime receives it, from the SDL window or from a headless script.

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
  kF11,
  kF12,
};

struct InputEvent {
  enum class Kind {
    kKey,               // key, ch, shift, alt, ctrl, repeat
    kText,              // text: UTF-8 typed text
    kMouseDown,         // col, row: the text cell under the pointer
    kCloseRequest,      // the host window's close button: the program asks before it quits
    kTerminate,         // SIGINT, SIGTERM or SIGHUP: the program ends at once, cleanly
    kScriptClick,       // text: "FORM.CONTROL" of a headless script
    kScriptScreenshot,  // text: the file to write
    kScriptState,       // text: the file to write
    kEndOfInput,        // the script has ended: the run ends
    kDropFile,          // text: the path of a file dropped onto the window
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
  int line = 0;  // script line number, for error messages
};

}  // namespace machine
