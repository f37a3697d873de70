// SPDX-License-Identifier: GPL-2.0-or-later
// The page's status line under the toolbar (one message of the page's own at a time, with
// at most one button), and the list of the program's messages under it.

import { Queue } from "./input.js";
import { kPageDismiss } from "./program_constants.js";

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

// The program's messages that stand, as it lists them ({id, fault, text}, in the order to
// show them): the program decides which stand and when a note goes; the × of one tells it.
export function ShowHostMessages(list) {
  const shown = $("host-messages");
  shown.replaceChildren();
  for (const message of list) {
    const line = document.createElement("li");
    line.className = message.fault ? "fault" : "note";
    const text = document.createElement("span");
    text.textContent = message.text;
    const close = document.createElement("button");
    close.type = "button";
    close.textContent = "×";
    close.setAttribute("aria-label", "けす");
    close.addEventListener("click", () => Queue({ kind: kPageDismiss, text: String(message.id) }));
    line.append(text, close);
    shown.appendChild(line);
  }
  shown.hidden = list.length === 0;
}
