// SPDX-License-Identifier: GPL-2.0-or-later
// The picture: the program's 640 x 400 frame, shown at the largest size of its shape that
// fits the stage, in the screen's own pixels. The program scales the frame by area to that
// size (machine/picture_scale.h, as the window does) and hands over the rectangles that
// changed, so the canvas is shown pixel for pixel and never smoothed by the browser. Also
// PNGs of pictures, and the full screen.
import { Say } from "./message.js";

export const kWidth = 640;
export const kHeight = 400;

const $ = (id) => document.getElementById(id);

export const screen = $("screen");
// The picture is drawn through an OffscreenCanvas where the browser has one: its frames go
// to the screen on their own, without the page's layout, paint and compositing each time
// (the canvas element stays where it is, as its placeholder). Opaque, so that the browser
// composes it without blending.
const surface = screen.transferControlToOffscreen ? screen.transferControlToOffscreen() : screen;
const screenContext = surface.getContext("2d", { alpha: false });
let firstFrameMillis = null;
// The picture's size in the screen's pixels, and who is told when it changes.
let size = { width: 0, height: 0 };
let onResized = () => {};

// The largest size of the picture's shape within the stage, in the screen's pixels.
function Layout() {
  const stage = $("stage");
  const ratio = window.devicePixelRatio || 1;
  const room = {
    width: Math.floor(stage.clientWidth * ratio),
    height: Math.floor(stage.clientHeight * ratio),
  };
  if (!(room.width > 0 && room.height > 0)) return;
  const fits =
    room.width * kHeight >= room.height * kWidth
      ? {
          width: Math.max(1, Math.floor((room.height * kWidth) / kHeight)),
          height: room.height,
        }
      : {
          width: room.width,
          height: Math.max(1, Math.floor((room.width * kHeight) / kWidth)),
        };
  screen.style.width = `${fits.width / ratio}px`;
  screen.style.height = `${fits.height / ratio}px`;
  if (fits.width === size.width && fits.height === size.height) return;
  size = fits;
  onResized();
}

export function FollowWindowSize() {
  new ResizeObserver(Layout).observe($("stage"));
  window.addEventListener("resize", Layout);
  Layout();
}

// The size the program scales the picture to; `resized` is called when it changes.
export const PictureSize = () => size;
export function OnPictureResized(resized) {
  onResized = resized;
}

// The picture as the program scaled it (a view of its memory), of which the rectangle x, y,
// width, height changed. Until the program has scaled it to a new size, the browser
// stretches the last one.
export function Present(image, x, y, width, height) {
  if (firstFrameMillis === null) firstFrameMillis = performance.now();
  if (surface.width !== image.width || surface.height !== image.height) {
    surface.width = image.width;
    surface.height = image.height;
  }
  screenContext.putImageData(image, 0, 0, x, y, width, height);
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
