// SPDX-License-Identifier: GPL-2.0-or-later
// The page's status line under the toolbar: one message at a time, with at most one button.

const $ = (id) => document.getElementById(id);

// Shows `text` (none hides the line), with a button `action` that runs `onAction`.
export function Say(text, action, onAction) {
  const message = $("message");
  message.textContent = text;
  if (action) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = action;
    button.addEventListener("click", onAction);
    message.appendChild(button);
  }
  message.hidden = !text;
}

// The program's newest message for the teacher; one that only informs goes after about six
// seconds.
let hostMessageTimer = 0;
export function SayHostMessage(text, fades) {
  clearTimeout(hostMessageTimer);
  Say(text);
  if (fades) hostMessageTimer = setTimeout(() => Say(""), 6000);
}
