// SPDX-License-Identifier: GPL-2.0-or-later
// The page's timers for the program's waits (its wake-ups, the box's answers): in front,
// the page's own timers; while the page is hidden, those of a dedicated worker
// (wake_worker.js), which the browser does not throttle as it throttles a hidden tab's
// (once a second at first, then once a minute), so that a run recorded in a background tab
// keeps its two samples a second. A timer waiting when the page is hidden or shown again is
// handed to the other kind with the time it has left; whichever of the two fires first
// runs it, once.

const pending = new Map(); // id: {due, callback, timeout}
let lastId = 0;
let worker;

function Worker_() {
  if (worker === undefined) {
    try {
      worker = new Worker(new URL("./wake_worker.js", import.meta.url), { type: "module" });
      worker.onmessage = ({ data }) => Fire(data);
      worker.onerror = () => {
        worker = null;
        for (const id of pending.keys()) Arm(id);
      };
    } catch (error) {
      console.error(`ondokei: no worker for the hidden page's timers: ${error}`);
      worker = null;
    }
  }
  return worker;
}

const Hidden = () => document.visibilityState === "hidden";

function Fire(id) {
  const timer = pending.get(id);
  if (!timer) return; // fired by the other kind, or cancelled
  pending.delete(id);
  clearTimeout(timer.timeout);
  timer.callback();
}

function Arm(id) {
  const timer = pending.get(id);
  const millis = Math.max(0, timer.due - performance.now());
  clearTimeout(timer.timeout);
  timer.timeout = 0;
  if (Hidden() && Worker_()) Worker_().postMessage({ id, millis });
  else timer.timeout = setTimeout(() => Fire(id), millis);
}

// Calls `callback` after `millis`; returns the timer, for Cancel.
export function After(millis, callback) {
  const id = ++lastId;
  pending.set(id, { due: performance.now() + millis, callback, timeout: 0 });
  Arm(id);
  return id;
}

export function Cancel(id) {
  const timer = pending.get(id);
  if (!timer) return;
  pending.delete(id);
  clearTimeout(timer.timeout);
}

document.addEventListener("visibilitychange", () => {
  for (const id of pending.keys()) Arm(id);
});
// A hidden page's first timer need not wait for the worker to start.
if (Hidden()) Worker_();
