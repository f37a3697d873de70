// SPDX-License-Identifier: GPL-2.0-or-later
// The class share's viewer: the teacher's picture, live, read-only. The picture is kept as
// it comes in a 640 x 400 canvas (#picture) and shown in #screen at the device's size,
// scaled by area as the window does: each shown pixel the mix of the picture pixels under
// it, weighted by how much of it each covers.

const kWidth = 640;
const kHeight = 400;
const kRowsMessage = 1;
const kRetryMillis = 1000;

const code = location.pathname.split("/")[1];
const picture = document.getElementById("picture");
const pictureContext = picture.getContext("2d", { alpha: false, willReadFrequently: true });
const pixels = pictureContext.createImageData(kWidth, kHeight);
for (let i = 3; i < pixels.data.length; i += 4) pixels.data[i] = 255;
const screen = document.getElementById("screen");
const screenContext = screen.getContext("2d", { alpha: false });
const status = document.getElementById("status");

const kTexts = {
  connecting: "つないでいます…",
  live: "せんせいの がめんを みています",
  ended: "せんせいが みせるのを やめました。また はじまったら じぶんで つながります。",
  noRun: "まだ きろくが ありません",
  failed: "ほぞん できませんでした",
};

// For tests: how many pictures came, whether the share is open now, and with ?keep=N the
// last N pictures as the canvas held them (RGBA).
const viewer = {
  messages: 0,
  open: false,
  keep: Number(new URLSearchParams(location.search).get("keep")) || 0,
  history: [],
};
window.ondokeiViewer = viewer;

// ------------------------------------------------------------------ scaling by area

// For each of `output` pixels along an axis: the first of `input` pixels under it and the
// share of each of them, the shares adding up to 1.
function Taps(input, output) {
  const taps = [];
  for (let o = 0; o < output; o++) {
    const from = (o * input) / output;
    const to = ((o + 1) * input) / output;
    const first = Math.floor(from);
    const weights = [];
    for (let i = first; i < to && i < input; i++) {
      weights.push((Math.min(to, i + 1) - Math.max(from, i)) / (to - from));
    }
    taps.push({ first, weights });
  }
  return taps;
}

let shown = null; // {width, height, across, down, image, line}

function Layout() {
  const stage = document.getElementById("stage");
  const ratio = window.devicePixelRatio || 1;
  const fit = Math.min(stage.clientWidth / kWidth, stage.clientHeight / kHeight);
  if (!(fit > 0)) return;
  const width = Math.max(1, Math.floor(kWidth * fit * ratio));
  const height = Math.max(1, Math.floor(kHeight * fit * ratio));
  screen.style.width = `${width / ratio}px`;
  screen.style.height = `${height / ratio}px`;
  if (!shown || shown.width !== width || shown.height !== height) {
    screen.width = width;
    screen.height = height;
    shown = {
      width,
      height,
      across: Taps(kWidth, width),
      down: Taps(kHeight, height),
      image: screenContext.createImageData(width, height),
      rows: new Float32Array(kHeight * width * 3), // each picture row scaled across
    };
    for (let i = 3; i < shown.image.data.length; i += 4) shown.image.data[i] = 255;
    ScaleAcross(0, kHeight);
    ScaleDown(0, kHeight);
  }
}

// Picture rows [top, end) scaled across into shown.rows.
function ScaleAcross(top, end) {
  const { width, across, rows } = shown;
  const source = pixels.data;
  for (let y = top; y < end; y++) {
    let out = y * width * 3;
    const row = y * kWidth * 4;
    for (let x = 0; x < width; x++) {
      const { first, weights } = across[x];
      let r = 0,
        g = 0,
        b = 0;
      for (let k = 0; k < weights.length; k++) {
        const p = row + (first + k) * 4;
        const w = weights[k];
        r += source[p] * w;
        g += source[p + 1] * w;
        b += source[p + 2] * w;
      }
      rows[out++] = r;
      rows[out++] = g;
      rows[out++] = b;
    }
  }
}

// The shown rows that picture rows [top, end) reach, scaled down from shown.rows and drawn.
function ScaleDown(top, end) {
  const { width, height, down, rows, image } = shown;
  const first = Math.max(0, Math.floor((top * height) / kHeight) - 1);
  const last = Math.min(height, Math.ceil((end * height) / kHeight) + 1);
  const out = image.data;
  for (let y = first; y < last; y++) {
    const { first: from, weights } = down[y];
    let o = y * width * 4;
    for (let x = 0; x < width; x++, o += 4) {
      let r = 0,
        g = 0,
        b = 0;
      for (let k = 0; k < weights.length; k++) {
        const p = ((from + k) * width + x) * 3;
        const w = weights[k];
        r += rows[p] * w;
        g += rows[p + 1] * w;
        b += rows[p + 2] * w;
      }
      out[o] = Math.round(r);
      out[o + 1] = Math.round(g);
      out[o + 2] = Math.round(b);
    }
  }
  screenContext.putImageData(image, 0, 0, 0, first, width, last - first);
}

// ------------------------------------------------------------------ the pictures

// Applies a message of rows to the picture; returns the rows [top, end) it touched.
function ApplyRows(bytes) {
  if (bytes.length === 0 || bytes[0] !== kRowsMessage) return null;
  const data = pixels.data;
  let at = 1;
  let top = kHeight,
    end = 0;
  while (at + 4 <= bytes.length) {
    const first = bytes[at] | (bytes[at + 1] << 8);
    const count = bytes[at + 2] | (bytes[at + 3] << 8);
    at += 4;
    if (count === 0 || first + count > kHeight) return null;
    top = Math.min(top, first);
    end = Math.max(end, first + count);
    let pixel = first * kWidth;
    const stop = (first + count) * kWidth;
    while (pixel < stop && at + 4 <= bytes.length) {
      const run = bytes[at] + 1;
      const r = bytes[at + 1],
        g = bytes[at + 2],
        b = bytes[at + 3];
      at += 4;
      for (let i = 0; i < run && pixel < stop; i++, pixel++) {
        data[pixel * 4] = r;
        data[pixel * 4 + 1] = g;
        data[pixel * 4 + 2] = b;
      }
    }
  }
  return top < end ? [top, end] : null;
}

function Show(message) {
  const rows = ApplyRows(new Uint8Array(message));
  if (!rows) return;
  const [top, end] = rows;
  pictureContext.putImageData(pixels, 0, 0, 0, top, kWidth, end - top);
  if (shown) {
    ScaleAcross(top, end);
    ScaleDown(top, end);
  }
  viewer.messages++;
  if (viewer.keep > 0) {
    viewer.history.push(pictureContext.getImageData(0, 0, kWidth, kHeight).data);
    if (viewer.history.length > viewer.keep) viewer.history.shift();
  }
}

function Say(text) {
  status.textContent = text;
}

let wasOpen = false;
function Connect() {
  const socket = new WebSocket(`ws://${location.host}/${code}/live`);
  socket.binaryType = "arraybuffer";
  socket.onopen = () => {
    wasOpen = true;
    viewer.open = true;
    Say(kTexts.live);
  };
  socket.onmessage = (event) => {
    if (event.data instanceof ArrayBuffer) Show(event.data);
  };
  socket.onclose = () => {
    viewer.open = false;
    Say(wasOpen ? kTexts.ended : kTexts.connecting);
    // Refused (the share busy) or ended: again in a second or two, the tabs and devices that
    // were refused together spread over that time.
    setTimeout(Connect, kRetryMillis * (1 + Math.random()));
  };
}

// ------------------------------------------------------------------ the buttons

function Download(name, blob) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function Stamp() {
  const now = new Date();
  const two = (n) => String(n).padStart(2, "0");
  return (
    `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-` +
    `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`
  );
}

document.getElementById("run").addEventListener("click", async () => {
  try {
    const response = await fetch(`/${code}/run.csv`, { cache: "no-store" });
    if (response.status === 204) return Say(kTexts.noRun);
    if (!response.ok) return Say(kTexts.failed);
    const named = /filename="([^"]+)"/.exec(response.headers.get("Content-Disposition") || "");
    Download(named ? named[1] : `ondokei-${Stamp()}.csv`, await response.blob());
  } catch {
    Say(kTexts.failed);
  }
});

document.getElementById("save").addEventListener("click", () => {
  picture.toBlob((blob) => (blob ? Download(`ondokei-${Stamp()}.png`, blob) : Say(kTexts.failed)), "image/png");
});

window.addEventListener("resize", Layout);
Layout();
Connect();
