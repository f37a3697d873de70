// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Drawing a form and its controls into the text plane. The look, cell by cell:
//
//   form         a frame of colour kFrameColour all round; the caption in white in its top
//                line, and at the right end of that line a red "×" when it has a control box
//   button       a white face with a dark grey drop shadow one cell right and below (a
//                standard button ignores its BackColor), the caption centred on the
//                face; the focused button's face is blue with a white caption
//   check box    "[X]" ticked or "[ ]" clear, then the caption, in the middle row
//   option       "(*)" selected or "( )" not, then the caption, in the middle row
//   text box     with 3 rows or more sunk into the form (dark grey above and left, white
//                below and right) around the entry field in its BackColor; the cursor
//                of the focused box is the cell shown in reversed colours
//   label        its caption from the top left, wrapped at its width
//   frame        a dark grey ring with its caption in white in the top line
//
// A disabled label or text box shows its text in colour 8 on its background, a disabled
// button, check box or option button its caption in colour 8. Controls are clipped to the
// inside of their form's frame.

#include "forms/form.h"
#include "machine/text_plane.h"

namespace forms {

inline constexpr uint8_t kFrameColour = 1;   // the form's frame and title line
inline constexpr uint8_t kTitleColour = 15;  // the caption in the title line
inline constexpr uint8_t kDisabledColour = 8;

void DrawForm(const Form& form, machine::TextPlane& plane);

}  // namespace forms
