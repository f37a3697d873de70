// SPDX-License-Identifier: GPL-2.0-or-later
// The picture: the program's 640 x 400 frame, kept in a canvas of its own and shown on the
// page's canvas at the largest size that keeps its shape; screenshots as PNG; the full
// screen.
import { Say } from "./message.js";

export const kWidth = 640;
export const kHeight = 400;

const $ = (id) => document.getElementById(id);

export const screen = $("screen");
// The 640 x 400 picture itself.
export const frame = document.createElement("canvas");
frame.width = kWidth;
frame.height = kHeight;
const frameContext = frame.getContext("2d", { alpha: false });
// Opaque, so that the browser composes it without blending.
const screenContext = screen.getContext("2d", { alpha: false });
let firstFrameMillis = null;
let scale = 1;
// At scale 1 the frames go straight onto the page's canvas, and the picture's own canvas
// is brought up to date only when it is needed.
let frameBehind = false;

// The picture's canvas, up to date.
export function Picture() {
  if (frameBehind) {
    frameContext.drawImage(screen, 0, 0);
    frameBehind = false;
  }
  return frame;
}

// Draws the part x, y, width, height of the picture (all of it without arguments).
function Draw(x = 0, y = 0, width = kWidth, height = kHeight) {
  screenContext.imageSmoothingEnabled = false;
  screenContext.drawImage(frame, x, y, width, height, x * scale, y * scale, width * scale, height * scale);
}

// The largest size that keeps the picture's shape: scaled up by the largest whole factor
// that fits, with sharp pixels, then smoothly to the exact size (as the desktop does).
function Layout() {
  const stage = $("stage");
  const ratio = window.devicePixelRatio || 1;
  const fit = Math.min((stage.clientWidth * ratio) / kWidth, (stage.clientHeight * ratio) / kHeight);
  if (!(fit > 0)) return;
  Picture();
  scale = Math.max(1, Math.floor(fit));
  if (screen.width !== kWidth * scale) {
    screen.width = kWidth * scale;
    screen.height = kHeight * scale;
  }
  screen.style.width = `${(kWidth * fit) / ratio}px`;
  screen.style.height = `${(kHeight * fit) / ratio}px`;
  Draw();
}

export function FollowWindowSize() {
  new ResizeObserver(Layout).observe($("stage"));
  window.addEventListener("resize", Layout);
}

// The program's frame as RGBA (a view of its memory), of which `rows` rows from `top` changed.
export function Present(image, top, rows) {
  if (firstFrameMillis === null) firstFrameMillis = performance.now();
  if (scale === 1) {
    screenContext.putImageData(image, 0, 0, 0, top, kWidth, rows);
    frameBehind = true;
    return;
  }
  frameContext.putImageData(image, 0, 0, 0, top, kWidth, rows);
  Draw(0, top, kWidth, rows);
}

export const FirstFrameMillis = () => firstFrameMillis;

// A PNG of the picture `rgb` (width x height, 3 bytes a pixel) as a data URL.
export function PictureUrl(rgb, width, height) {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  const image = context.createImageData(width, height);
  const out = image.data;
  for (let i = 0, o = 0; i < rgb.length; i += 3, o += 4) {
    out[o] = rgb[i];
    out[o + 1] = rgb[i + 1];
    out[o + 2] = rgb[i + 2];
    out[o + 3] = 255;
  }
  context.putImageData(image, 0, 0);
  return canvas.toDataURL("image/png");
}

// Offers `url` as a download named `name`.
export function Download(name, url) {
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
}

// The name the window gives a screenshot: ondokei-YYYYMMDD-HHMMSS.png.
export function ScreenshotName() {
  const t = new Date();
  const two = (n) => String(n).padStart(2, "0");
  return (
    `ondokei-${t.getFullYear()}${two(t.getMonth() + 1)}${two(t.getDate())}-` +
    `${two(t.getHours())}${two(t.getMinutes())}${two(t.getSeconds())}.png`
  );
}

// Switches the picture to the full screen and back. False where the browser has none.
export function ToggleFullScreen() {
  const stage = $("stage");
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
    return true;
  }
  if (!stage.requestFullscreen) return false;
  stage.requestFullscreen().catch(() => Say("全画面にできませんでした。"));
  return true;
}
