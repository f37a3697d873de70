// SPDX-License-Identifier: GPL-2.0-or-later
// The class share in headless Chromium: the native program, headless on the real clock,
// shares its screen; pupils' pages watch it. Their 640 x 400 canvases hold the native
// screenshots pixel for pixel, a late joiner gets the picture at once, and the download is
// the kept run's file. Needs only the native build (build/default).
import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { dataDir, DecodePng, Launch, OpenPage, StartSharing, WaitFor } from "./support.mjs";

// The heater's run with the two threshold messages of data/ONDO.TXT (the first from 25
// degrees, some 16 s into the run). Each screenshot falls a quarter second after a sample,
// so the picture stands still around it; the viewers keep their last pictures to be
// looked at afterwards.
const kScript = `wait 6000
click Pirun.Start
wait 6250
screenshot recording.png
wait 10000
screenshot threshold.png
wait 1000
click Pirun.Start
wait 1000
screenshot whole.png
state whole.json
wait 30000
`;

let browser, sharing, dir, address;

before(async () => {
  sharing = await StartSharing({ "run.script": kScript, "ONDO.TXT": readFileSync(join(dataDir, "ONDO.TXT")) }, [
    "--save-dir=runs",
  ]);
  ({ dir, address } = sharing);
  browser = await Launch();
});

after(async () => {
  sharing?.stop();
  await browser?.close();
});

async function Viewer(viewport = { width: 1366, height: 768 }) {
  const page = await OpenPage(browser, `${address}?keep=40`, { viewport });
  await WaitFor(() => page.evaluate(() => window.ondokeiViewer?.messages > 0), "the first picture");
  return page;
}

const Screenshot = (name) =>
  WaitFor(() => existsSync(join(dir, name)) && DecodePng(readFileSync(join(dir, name))), name, 60000);

// Whether the viewer's canvas held the picture at some moment of its recent past.
function Held(page, picture) {
  return page.evaluate((rgb) => {
    const want = Uint8Array.from(atob(rgb), (c) => c.charCodeAt(0));
    return window.ondokeiViewer.history.some((seen) => {
      for (let i = 0, o = 0; i < want.length; i += 3, o += 4) {
        if (seen[o] !== want[i] || seen[o + 1] !== want[i + 1] || seen[o + 2] !== want[i + 2]) return false;
      }
      return true;
    });
  }, picture.rgb.toString("base64"));
}

// The viewer's first picture, as RGB.
async function Canvas(page) {
  const rgba = Buffer.from(
    await page.evaluate(() => {
      const data = window.ondokeiViewer.history[0];
      let text = "";
      for (let i = 0; i < data.length; i++) text += String.fromCharCode(data[i]);
      return btoa(text);
    }),
    "base64",
  );
  const rgb = Buffer.alloc(640 * 400 * 3);
  for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) rgba.copy(rgb, o, i, i + 3);
  return rgb;
}

test("three viewers hold the teacher's screen pixel for pixel, a late joiner gets it at once, and the run downloads as kept", async () => {
  const viewers = [
    await Viewer(),
    await Viewer({ width: 800, height: 1280 }),
    await Viewer({ width: 1024, height: 600 }),
  ];
  const state = () => JSON.parse(readFileSync(join(dir, "whole.json"), "utf8"));

  for (const name of ["recording.png", "threshold.png", "whole.png"]) {
    const shot = await Screenshot(name);
    for (const [i, page] of viewers.entries()) {
      await WaitFor(() => Held(page, shot), `viewer ${i + 1} to hold ${name}`, 10000);
    }
  }
  await WaitFor(() => existsSync(join(dir, "whole.json")), "the state file");
  assert.equal(state().ShareAddress, address);
  assert.equal(state().ShareViewers, 3);

  // A late joiner's first picture is the one the others hold at that moment.
  const late = await Viewer();
  const first = { rgb: await Canvas(late) };
  assert.ok(await Held(viewers[0], first), "the late joiner's first picture is not the others'");

  // The download: the kept run's file, byte for byte.
  const runFile = state().RunFile;
  const download = await late.evaluate(async () => {
    // eslint-disable-next-line n/no-unsupported-features/node-builtins -- the page's fetch
    const response = await fetch(`${location.pathname}/run.csv`);
    return {
      status: response.status,
      disposition: response.headers.get("Content-Disposition"),
      text: await response.text(),
    };
  });
  assert.equal(download.status, 200);
  assert.equal(download.text, readFileSync(join(dir, runFile), "utf8"));
  assert.match(download.disposition, new RegExp(runFile.split("/").pop().replace(".", "\\.")));

  // What a pupil sees: the page at two sizes (kept for looking at).
  for (const [name, viewport] of [
    ["viewer-1366x768.png", { width: 1366, height: 768 }],
    ["viewer-800x1280.png", { width: 800, height: 1280 }],
  ]) {
    await late.setViewport(viewport);
    // The page lays the picture out again after a resize; wait until it has, for this size.
    await WaitFor(
      () =>
        late.evaluate((width) => {
          const screen = document.getElementById("screen");
          return innerWidth === width && screen.width > 0 && screen.clientWidth <= width;
        }, viewport.width),
      `the picture laid out for ${viewport.width} px`,
      10000,
    );
    const out = process.env.ONDOKEI_SHARE_SHOTS;
    if (out) writeFileSync(join(out, name), await late.screenshot());
    const box = await late.$eval("#screen", (c) => ({ w: c.width, h: c.height, cw: c.clientWidth }));
    assert.ok(Math.abs(box.w / box.h - 1.6) < 0.01, `the picture keeps its shape: ${JSON.stringify(box)}`);
    assert.ok(box.cw <= viewport.width, "the picture fits the page");
  }

  for (const page of [...viewers, late]) await page.close();
});
