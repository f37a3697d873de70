// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The button sets a message box offers and the answers it returns, with the numbers the
// program has always used for them.

namespace forms {

enum class MsgBoxButtons {
  kOk = 0,           // "了解"
  kOkCancel = 1,     // "了解", "キャンセル"
  kYesNoCancel = 3,  // "&Y/はい", "&N/いいえ", "キャンセル"
  kYesNo = 4,        // "&Y/はい", "&N/いいえ"
  kRetryCancel = 5,  // "再試行", "キャンセル"
};

enum class MsgBoxResult {
  kNone = 0,  // no button was pressed: the run ended while the box was open
  kOk = 1,
  kCancel = 2,
  kRetry = 4,
  kYes = 6,
  kNo = 7,
};

}  // namespace forms
