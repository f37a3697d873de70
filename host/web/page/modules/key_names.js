// SPDX-License-Identifier: GPL-2.0-or-later
// The program's name for a key that the browser reports: the names the program reads
// (machine/key_names.h, written into program_constants.js by the build).
import { kKeyNames } from "./program_constants.js";

// The browser's names (KeyboardEvent.key) for the keys that the program names otherwise;
// the other named keys the browser names as the program does.
export const kBrowserNames = new Map([
  [" ", "Space"],
  ["Escape", "Esc"],
  ["ArrowLeft", "Left"],
  ["ArrowRight", "Right"],
  ["ArrowUp", "Up"],
  ["ArrowDown", "Down"],
]);

const kProgramNames = new Set(kKeyNames);

// The key's name without its modifiers, or null for a key the program has no name for.
// Letters and digits are named by the key's place (KeyboardEvent.code), so that Shift and
// the keyboard's layout leave their names alone.
function PlainName({ key, code }) {
  const name = kBrowserNames.get(key) ?? key;
  if (kProgramNames.has(name)) return name;
  const letter = /^Key([A-Z])$/.exec(code) || /^Digit([0-9])$/.exec(code);
  return letter ? letter[1].toLowerCase() : null;
}

// The name of the key of a keydown event, "Ctrl+Alt+Shift+x" style, or null.
export function KeyName(event) {
  const name = PlainName(event);
  if (!name) return null;
  return (event.ctrlKey ? "Ctrl+" : "") + (event.altKey ? "Alt+" : "") + (event.shiftKey ? "Shift+" : "") + name;
}
