// SPDX-License-Identifier: GPL-2.0-or-later
// What the browser tests share: the built page served on the loopback, headless Chromium
// (Debian's, no browser download), and the native program for comparison.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { inflateSync } from "node:zlib";
import { after, before } from "node:test";
import puppeteer from "puppeteer-core";

import { InstallStandInSerial, RemoveSerial } from "./stand_in_serial.mjs";

// (Node.js 18 has no import.meta.dirname.)
export const testsDir = dirname(fileURLToPath(import.meta.url));
export const dataDir = join(testsDir, "data");
export const sourceDir = resolve(testsDir, "../..");
export const siteDir = process.env.ONDOKEI_WEB_SITE || join(sourceDir, "build/web/page");
export const nativeProgram = process.env.ONDOKEI_NATIVE || join(sourceDir, "build/default/app/ondokei");
export const chromiumPath = process.env.ONDOKEI_CHROMIUM || "/usr/bin/chromium";

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};

// Serves the site at / and `extra` (a map of path to bytes, for scripts and settings
// files) beside it, on 127.0.0.1 at a free port, as a static web server does: a file's
// FILE.gz where the browser takes gzip, and "not modified" to a browser that has the file
// already. Counts the requests it answers: those of the page in `requests`, and apart from
// them, in `workerChecks`, the browser's own fetches of the service worker's script (marked
// by the header every browser sends with them), which it makes on its own timetable to look
// for a new version of the site; and in `bytes` the bodies it sent.
export async function Serve(extra = {}) {
  const server = createServer((request, response) => {
    if (request.headers["service-worker"] === "script") server.workerChecks.push(request.url);
    else server.requests.push(request.url);
    const send = (status, headers, body = "") => {
      response.writeHead(status, headers);
      server.bytes += body.length;
      response.end(body);
    };
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    if (Object.hasOwn(extra, path)) {
      send(
        200,
        {
          "content-type": kTypes[extname(path)] || "text/plain; charset=utf-8",
        },
        extra[path],
      );
      return;
    }
    const file = normalize(join(siteDir, path === "/" ? "index.html" : path));
    if (!file.startsWith(siteDir) || !existsSync(file)) {
      send(404, {});
      return;
    }
    const modified = statSync(file).mtime.toUTCString();
    const headers = {
      "last-modified": modified,
      "cache-control": "no-cache",
      vary: "accept-encoding",
    };
    if (request.headers["if-modified-since"] === modified) {
      send(304, headers);
      return;
    }
    headers["content-type"] = kTypes[extname(file)] || "application/octet-stream";
    const gzip = /\bgzip\b/.test(request.headers["accept-encoding"] || "") && existsSync(`${file}.gz`);
    if (gzip) headers["content-encoding"] = "gzip";
    send(200, headers, readFileSync(gzip ? `${file}.gz` : file));
  });
  server.requests = [];
  server.workerChecks = [];
  server.bytes = 0;
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  server.origin = `http://127.0.0.1:${server.address().port}`;
  return server;
}

// A fresh folder under the system's temporary folder, the one way a browser test gets
// one: `path`, and `remove()`, which takes it away with its content.
export function TempFolder(prefix = "ondokei-test-") {
  const path = mkdtempSync(join(tmpdir(), prefix));
  return { path, remove: () => rmSync(path, { recursive: true, force: true }) };
}

// Numbers in [0, 1) from `seed` (mulberry32): the same sequence on every run, so that what
// a failing run did comes back when it runs again.
export function SeededRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The flags puppeteer adds by default that switch off Chromium's throttling of hidden tabs.
export const kThrottlingFlags = [
  "--disable-background-timer-throttling",
  "--disable-renderer-backgrounding",
  "--disable-backgrounding-occluded-windows",
];

// Headless Chromium with a fresh profile, and `extra` flags; --no-sandbox only where it
// must (as root). With `throttled`, hidden tabs are throttled as in the browser a teacher
// uses (puppeteer's flags that switch that off are left out).
export async function Launch(extra = [], { throttled = false } = {}) {
  const profile = TempFolder("ondokei-chromium-");
  const args = [
    "--headless=new",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${profile.path}`,
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  args.push(...extra);
  const browser = await puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    args,
    ...(throttled ? { ignoreDefaultArgs: kThrottlingFlags } : {}),
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    profile.remove();
  };
  return browser;
}

// One browser and one server for the tests of a file (or of a describe block): started
// before them and closed after them; the fields are there while the tests run.
export function SharedBrowser() {
  const shared = { browser: null, server: null };
  before(async () => {
    shared.browser = await Launch();
    shared.server = await Serve();
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.close();
  });
  return shared;
}

// A page at `url` in a fresh browser context (nothing kept, no box chosen); closing the
// page closes the context. `standIn` puts the stand-in Web Serial port in (its options,
// see stand_in_serial.mjs), `standIn: null` takes Web Serial away, and without it the
// browser's own stays; `before` runs in the page before its own script (to take a feature
// of the browser away). The page's console lines gather in page.messages.
export async function OpenPage(browser, url, { standIn, viewport, before } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const close = page.close.bind(page);
  page.close = async () => {
    await close();
    await context.close();
  };
  page.messages = [];
  page.on("console", (message) => page.messages.push(message.text()));
  if (viewport) await page.setViewport(viewport);
  if (standIn) await page.evaluateOnNewDocument(InstallStandInSerial, standIn);
  else if (standIn === null) await page.evaluateOnNewDocument(RemoveSerial);
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url);
  return page;
}

// Waits for the program's first frame on the page.
export const FirstFrame = (page) =>
  WaitFor(() => page.evaluate(() => ondokeiPage.firstFrameMillis()), "the first frame");

// The running program's state, as a script's `state` writes it (null before it started).
export const State = (page) => page.evaluate(() => window.ondokeiState());
// The same, once the program has taken every input queued before.
let states = 0;
export const StateAfterInput = (page) => page.evaluate((name) => ondokeiPage.requestState(name), `state-${++states}`);

// The middle of the text cell (col, row) of the picture, wherever the page shows it.
export async function CellPoint(page, col, row) {
  const rect = await page.$eval("#screen", (c) => {
    const r = c.getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  return {
    x: rect.x + ((col + 0.5) * 8 * rect.w) / 640,
    y: rect.y + ((row + 0.5) * 16 * rect.h) / 400,
  };
}

// Clicks the text cell (col, row) of the picture.
export async function ClickCell(page, col, row) {
  const { x, y } = await CellPoint(page, col, row);
  await page.mouse.click(x, y);
}

// The main window's Start (and Stop) button: its text cell.
export const kStartCell = [70, 19];

// Polls `condition` (an async function) until it gives a true value or the deadline passes.
export async function WaitFor(condition, what, millis = 60000) {
  const deadline = Date.now() + millis;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((ok) => setTimeout(ok, 50));
  }
}

// Runs the native program headless in a fresh folder holding `files` (name to bytes), and
// returns what the script wrote there.
export function RunNative(args, script, files = {}) {
  const folder = TempFolder("ondokei-native-");
  const dir = folder.path;
  try {
    for (const [name, bytes] of Object.entries(files)) writeFile(join(dir, name), bytes);
    writeFile(join(dir, "run.script"), script);
    const result = spawnSync(nativeProgram, [...args, "--headless", "--script", "run.script"], {
      cwd: dir,
      encoding: "utf8",
    });
    return {
      status: result.status,
      stderr: result.stderr,
      dir,
      read: (name) => readFileSync(join(dir, name)),
      cleanUp: folder.remove,
    };
  } catch (error) {
    folder.remove();
    throw error;
  }
}

function writeFile(path, bytes) {
  writeFileSync(path, bytes);
}

// Decodes an 8-bit RGB or RGBA PNG (as libpng and the canvas write them) into
// {width, height, rgb}, with alpha, where there is one, required to be opaque.
export function DecodePng(bytes) {
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (!signature.every((b, i) => bytes[i] === b)) throw new Error("not a PNG");
  let width = 0,
    height = 0,
    channels = 0;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8);
      if (depth !== 8 || interlace !== 0 || (colour !== 2 && colour !== 6)) {
        throw new Error(`PNG not 8-bit RGB(A): depth ${depth}, colour type ${colour}`);
      }
      channels = colour === 2 ? 3 : 4;
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c,
          pa = Math.abs(p - a),
          pb = Math.abs(p - b),
          pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = (line[x] + predictor) & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, o = 0; i < pixels.length; i += channels, o += 3) {
    if (channels === 4 && pixels[i + 3] !== 255) throw new Error("PNG not opaque");
    rgb[o] = pixels[i];
    rgb[o + 1] = pixels[i + 1];
    rgb[o + 2] = pixels[i + 2];
  }
  return { width, height, rgb };
}

export function DataUrlBytes(url) {
  const prefix = "data:image/png;base64,";
  if (!url.startsWith(prefix)) throw new Error(`not a PNG data URL: ${url.slice(0, 40)}`);
  return Buffer.from(url.slice(prefix.length), "base64");
}

// Where two pictures differ: nothing, or the count and the first pixel.
export function PictureDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) return `${a.width}x${a.height} against ${b.width}x${b.height}`;
  let count = 0,
    first = null;
  for (let i = 0; i < a.rgb.length; i += 3) {
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) {
      if (!first) first = `(${(i / 3) % a.width}, ${Math.floor(i / 3 / a.width)})`;
      ++count;
    }
  }
  return count ? `${count} pixels differ, the first at ${first}` : null;
}

// The native program sharing its screen on the loopback: headless on the real clock with
// the simulated box, in a fresh folder holding `files` (name to content; "run.script" is
// its script), with `args` besides. Gives the folder and the share's address; `stop()`
// ends the program and removes the folder.
export async function StartSharing(files, args = []) {
  const folder = TempFolder("ondokei-share-");
  for (const [name, content] of Object.entries(files)) writeFileSync(join(folder.path, name), content);
  const program = spawn(
    nativeProgram,
    ["--headless", "--real-clock", "--sim=heating", "--share=127.0.0.1:0", ...args, "--script", "run.script"],
    { cwd: folder.path },
  );
  const stderr = [];
  program.stderr.on("data", (chunk) => stderr.push(chunk.toString()));
  const stop = () => {
    program.kill();
    folder.remove();
  };
  try {
    const address = await WaitFor(
      () => /sharing the screen with the class at (http:\/\/\S+)/.exec(stderr.join(""))?.[1],
      "the share's address",
      20000,
    );
    return { dir: folder.path, address, stop };
  } catch (error) {
    stop();
    throw error;
  }
}
