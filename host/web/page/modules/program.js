// SPDX-License-Identifier: GPL-2.0-or-later
// The running program, as app/main/ondokei_web.cpp offers it to the page: its state at any
// time between two of its waits, and whether typed text has a place in it. Its last state
// stays when it has ended.

let program = null;
let lastState = null;

export function Offer(offered) {
  program = offered;
}

export function Withdraw(json) {
  program = null;
  lastState = JSON.parse(json);
}

// The state, the same object as the state file; null before the program has started.
export const State = () => (program ? JSON.parse(program.state()) : lastState);

export const Running = () => program !== null;

// An input box is open, or a text box of the program has the focus.
export const TextFocused = () => (program ? program.textFocused() : false);
