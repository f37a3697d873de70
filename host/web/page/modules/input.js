// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard, the mouse and touch on the picture, queued for the program as it takes
// them (host/web/web_front_end.cpp), and what a test asks of the running program.
import { KeyName } from "./key_names.js";
import { kPageKey, kPageMouse, kPageText } from "./program_constants.js";
import { kHeight, kWidth, screen } from "./picture.js";
import { State, TextFocused } from "./program.js";
import { After, Cancel } from "./wake_timer.js";

const kCellWidth = 8;
const kCellHeight = 16;
const $ = (id) => document.getElementById(id);

// Queued for the program: {kind, repeat, col, row, text}.
const inputs = [];
let waiting = null; // the program's wait, while it waits
let timer = 0;
let waking = false; // the wait ends once the queuing code has run

export function Queue(input) {
  inputs.push(input);
  if (!waiting || waking) return;
  // What the same event queues next (a key and its text) is taken in the same turn.
  waking = true;
  queueMicrotask(Wake);
}

export function TakeInput() {
  return inputs.shift() || null;
}

// Calls `wake` when input comes, or after `millis`: at once when input is queued.
export function WaitInput(millis, wake) {
  if (inputs.length) {
    wake();
    return;
  }
  waiting = wake;
  timer = After(millis, Wake);
}

// Ends the program's wait.
function Wake() {
  waking = false;
  const waiter = waiting;
  if (!waiter) return;
  Cancel(timer);
  waiting = null;
  waiter();
}

export const QueueKey = (name) => Queue({ kind: kPageKey, text: name, repeat: false });

// The picture takes the keys on the stage, which shows no caret (a blinking caret would
// make the browser draw and compose the page twice a second); where the program takes
// text (a text box has the focus) the stage's text field takes them, for an input method
// and a touch screen's keyboard.
const KeyTarget = () => $(TextFocused() ? "keys" : "stage");

export const FocusPicture = () => KeyTarget().focus({ preventScroll: true });

let composing = false;

// After every frame: the key target follows the program's focus, while the picture has
// the keys.
export function FollowTextFocus() {
  const active = document.activeElement;
  if (composing || (active?.id !== "stage" && active?.id !== "keys")) return;
  const target = KeyTarget();
  if (active !== target) target.focus({ preventScroll: true });
}

// The page's own controls above the picture, in the order Tab visits them.
const PageControls = () =>
  [...document.querySelectorAll("#toolbar button, #toolbar select, #host-messages button")].filter(
    (c) => !c.disabled && c.offsetParent !== null,
  );

// Esc, when no box of the program is open, leaves the picture for the toolbar (a
// Chromebook has no F6); inside the picture Tab and Shift+Tab are the program's, as in
// the window.
function LeavePicture() {
  const to = PageControls()[0];
  if (to) to.focus();
}

// A box of the program (a message, the port's question) or its settings dialog is open:
// Esc is its.
function ProgramBoxOpen() {
  const state = State();
  return !state || state["MsgBox.Visible"] || state["InputBox.Visible"] || state["Fsettei.Visible"];
}

// Tab from the page's last control goes back into the picture.
function OnPageKeyDown(event) {
  if (event.key !== "Tab" || event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return;
  const controls = PageControls();
  if (controls.length === 0 || document.activeElement !== controls[controls.length - 1]) return;
  event.preventDefault();
  FocusPicture();
}

function OnKeyDown(event) {
  if (event.isComposing || event.keyCode === 229) return; // the input method has it
  if (event.key === "Escape" && !event.ctrlKey && !event.altKey && !event.metaKey && !ProgramBoxOpen()) {
    event.preventDefault();
    LeavePicture();
    return;
  }
  const name = KeyName(event);
  const command = event.ctrlKey || event.altKey || event.metaKey;
  const types = !command && [...event.key].length === 1;
  if (!name && !types) return;
  // Keys the browser would take for itself (F11, F12, Backspace, Alt chords) are the
  // program's; Ctrl chords are the browser's too, Meta chords the browser's alone.
  if (event.metaKey) return;
  if (!event.ctrlKey) event.preventDefault();
  if (name) Queue({ kind: kPageKey, text: name, repeat: event.repeat });
  if (types) Queue({ kind: kPageText, text: event.key });
}

function OnTyped(text) {
  if (text) Queue({ kind: kPageText, text });
  $("keys").value = "";
}

function OnMouseDown(event) {
  if (event.button !== 0) return;
  const rect = screen.getBoundingClientRect();
  const x = ((event.clientX - rect.left) * kWidth) / rect.width;
  const y = ((event.clientY - rect.top) * kHeight) / rect.height;
  event.preventDefault();
  FocusPicture();
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  Queue({ kind: kPageMouse, col: Math.floor(x / kCellWidth), row: Math.floor(y / kCellHeight) });
}

export function ListenForInput() {
  const keys = $("keys");
  const stage = $("stage");
  stage.addEventListener("keydown", OnKeyDown);
  document.getElementById("toolbar").addEventListener("keydown", OnPageKeyDown);
  keys.addEventListener("compositionstart", () => {
    composing = true;
  });
  keys.addEventListener("compositionend", (event) => {
    composing = false;
    OnTyped(event.data);
  });
  keys.addEventListener("input", (event) => {
    if (!event.isComposing) OnTyped(keys.value);
  });
  screen.addEventListener("mousedown", OnMouseDown);
  stage.addEventListener("mousedown", (event) => {
    if (event.target.closest("#welcome")) return;
    event.preventDefault();
    FocusPicture();
  });
  FocusPicture();
}

// What a test asks of a running page: the state file or the screen, by name, as a
// script's `state` and `screenshot` commands write them; answered when the program next
// waits for input.
const requests = new Map();
export function Request(kind, name) {
  return new Promise((resolve) => {
    requests.set(name, resolve);
    Queue({ kind, text: name });
  });
}

export function Answer(name, value) {
  const resolve = requests.get(name);
  requests.delete(name);
  if (resolve) resolve(value);
}
