// SPDX-License-Identifier: GPL-2.0-or-later
// The peer page's chart: a value every half second, the last 300 of them drawn.
"use strict";

const canvas = document.getElementById("chart");
const context = canvas.getContext("2d");
const values = [];
let t = 0;

function Draw() {
  values.push(20 + 10 * Math.sin(t / 20) + Math.random());
  if (values.length > 300) values.shift();
  t += 1;
  context.fillStyle = "#fff";
  context.fillRect(0, 0, 640, 400);
  context.strokeStyle = "#ccc";
  context.beginPath();
  for (let x = 0; x <= 640; x += 40) {
    context.moveTo(x + 0.5, 0);
    context.lineTo(x + 0.5, 400);
  }
  for (let y = 0; y <= 400; y += 40) {
    context.moveTo(0, y + 0.5);
    context.lineTo(640, y + 0.5);
  }
  context.stroke();
  context.strokeStyle = "#d00";
  context.beginPath();
  values.forEach((v, i) => context.lineTo((i * 640) / 300, 400 - v * 10));
  context.stroke();
  context.fillStyle = "#000";
  context.font = "16px sans-serif";
  context.fillText(`${values[values.length - 1].toFixed(1)} ℃`, 10, 24);
}

Draw();
setInterval(Draw, 500);
