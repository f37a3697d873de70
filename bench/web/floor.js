// SPDX-License-Identifier: GPL-2.0-or-later
// The page's wake-ups without its program (floor.html).
"use strict";

const kTickMillis = 1000 / 56.4;
const canvas = document.getElementById("picture");
const ratio = window.devicePixelRatio || 1;
// The picture's size in the page: the largest 16:10 below the toolbar and status line.
const height = Math.floor((window.innerHeight - 76) * ratio);
const width = Math.floor((height * 640) / 400);
canvas.style.width = `${width / ratio}px`;
canvas.style.height = `${height / ratio}px`;
const surface = canvas.transferControlToOffscreen();
surface.width = width;
surface.height = height;
const context = surface.getContext("2d", { alpha: false });
const image = new ImageData(width, height);
let store = null;
const opening = indexedDB.open("floor", 1);
opening.onupgradeneeded = () => opening.result.createObjectStore("samples", { autoIncrement: true });
opening.onsuccess = () => {
  store = opening.result;
};

// Calls `tick` every `ticks` ticks, on deadlines counted from the start as the program's
// timers count them.
function Every(ticks, tick) {
  const start = performance.now();
  let next = 1;
  const wait = () =>
    setTimeout(
      () => {
        tick(next);
        next += 1;
        wait();
      },
      Math.max(0, start + next * ticks * kTickMillis - performance.now()),
    );
  wait();
}

Every(11, (n) => {
  if (n % 15 === 0) context.putImageData(image, 0, 0, (n * 7) % (width - 60), 40, 60, 30);
});
Every(28, (n) => {
  context.putImageData(image, 0, 0, (n * 3) % (width - 8), height / 2, 8, height / 2);
  if (store) {
    const line = `${n},2026-12-21T10:00:00,${n / 2},25.40\n`;
    store.transaction("samples", "readwrite").objectStore("samples").add(line);
  }
});
