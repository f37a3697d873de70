// SPDX-License-Identifier: GPL-2.0-or-later
// The page shows the picture in the screen's own pixels, scaled by area as the window
// does: each shown pixel is the mix of the picture's pixels under it, weighted by how much
// of it each covers. Checked against that rule worked out here in floating point.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { DataUrlBytes, DecodePng, FirstFrame, Launch, OpenPage, Serve, WaitFor } from "./support.mjs";

const kWidth = 640;
const kHeight = 400;

// For each of `output` pixels along an axis: the input pixels under it and the share of
// it each covers.
function Coverage(input, output) {
  const taps = [];
  for (let o = 0; o < output; o++) {
    const from = (o * input) / output;
    const to = ((o + 1) * input) / output;
    const weights = [];
    for (let i = Math.floor(from); i < to && i < input; i++) {
      weights.push([i, (Math.min(to, i + 1) - Math.max(from, i)) / (to - from)]);
    }
    taps.push(weights);
  }
  return taps;
}

// The picture `rgb` (640 x 400) scaled by area to width x height, as unrounded channels.
function ScaledByArea(rgb, width, height) {
  const across = Coverage(kWidth, width);
  const down = Coverage(kHeight, height);
  const rows = new Float64Array(kHeight * width * 3);
  for (let y = 0; y < kHeight; y++) {
    for (let x = 0; x < width; x++) {
      for (const [i, w] of across[x]) {
        for (let c = 0; c < 3; c++) rows[(y * width + x) * 3 + c] += rgb[(y * kWidth + i) * 3 + c] * w;
      }
    }
  }
  const out = new Float64Array(height * width * 3);
  for (let y = 0; y < height; y++) {
    for (const [j, w] of down[y]) {
      for (let x = 0; x < width * 3; x++) out[y * width * 3 + x] += rows[j * width * 3 + x] * w;
    }
  }
  return out;
}

// The picture as the screen shows it: the canvas's size, where it lies and its size on the
// screen in device pixels; with `withPicture`, also a screenshot of the page and the
// program's picture it shows (a PNG data URL), taken before and after the screenshot, and
// again until the picture did not change meanwhile.
async function ShownCanvas(page, withPicture = false) {
  const Box = () =>
    page.evaluate(() => {
      const canvas = document.getElementById("screen");
      const box = canvas.getBoundingClientRect();
      const ratio = window.devicePixelRatio;
      return {
        width: canvas.width,
        height: canvas.height,
        at: [box.left * ratio, box.top * ratio],
        onScreen: [box.width * ratio, box.height * ratio],
      };
    });
  const Screenshot = async () => DecodePng(Buffer.from(await page.screenshot({ type: "png" })));
  let shot = null,
    picture = null;
  for (let n = 0; withPicture && !picture; n++) {
    const before = await page.evaluate((name) => ondokeiPage.requestScreenshot(name), `before-${n}`);
    shot = await Screenshot();
    const after = await page.evaluate((name) => ondokeiPage.requestScreenshot(name), `after-${n}`);
    if (after === before) picture = before;
  }
  return { ...(await Box()), shot, picture };
}

// The screen's RGB of the rectangle of `width` x `height` pixels from `left`, `top`.
function Cut(shot, left, top, width, height) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    const from = ((top + y) * shot.width + left) * 3;
    shot.rgb.copy(rgb, y * width * 3, from, from + width * 3);
  }
  return rgb;
}

describe("the page scales the picture by area", () => {
  let browser, server;
  before(async () => {
    browser = await Launch();
    server = await Serve();
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });

  const cases = [
    { name: "a 1366 x 768 laptop", viewport: { width: 1366, height: 768 } },
    {
      name: "an upright tablet, two device pixels a point",
      viewport: { width: 800, height: 1280, deviceScaleFactor: 2 },
    },
    {
      name: "a small window, the picture shown smaller",
      viewport: { width: 560, height: 420 },
    },
    {
      // The picture is drawn on the canvas itself where the browser has no OffscreenCanvas.
      name: "a browser without OffscreenCanvas",
      viewport: { width: 1366, height: 768 },
      before: () => delete HTMLCanvasElement.prototype.transferControlToOffscreen,
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const page = await OpenPage(browser, `${server.origin}/?sim=heating`, {
        viewport: c.viewport,
        before: c.before,
      });
      try {
        await FirstFrame(page);
        if (c.before) {
          // The canvas was not handed to an OffscreenCanvas: the page draws on it itself.
          assert.ok(await page.evaluate(() => document.getElementById("screen").getContext("2d") !== null));
        }
        const shown = await ShownCanvas(page, true);
        const picture = DecodePng(DataUrlBytes(shown.picture));
        // One canvas pixel for each pixel of the screen.
        assert.ok(
          Math.abs(shown.onScreen[0] - shown.width) < 1 && Math.abs(shown.onScreen[1] - shown.height) < 1,
          JSON.stringify(shown.onScreen),
        );
        assert.ok(shown.width !== kWidth, "the canvas has the picture's size on the screen");
        const want = ScaledByArea(picture.rgb, shown.width, shown.height);
        // Enlarged, the weights are kept in 1/256 and each of two blends drops its fraction:
        // at most 2.5 below the exact mix and 1 above it. Shown smaller, the exact mix rounded.
        const smaller = shown.width < kWidth;
        const [below, above] = smaller ? [0.5, 0.5] : [2.5, 1];
        // Where a box starts between two device pixels, the browser puts the canvas on one
        // of them: the screen is read at each, and the better one counts.
        const OffTheMix = (left, top) => {
          const rgb = Cut(shown.shot, left, top, shown.width, shown.height);
          let wrong = 0,
            first = null;
          for (let i = 0; i < rgb.length; i++) {
            const diff = rgb[i] - want[i];
            if (diff >= -below - 1e-9 && diff <= above + 1e-9) continue;
            wrong++;
            first ??= `(${((i / 3) % shown.width) | 0}, ${Math.floor(i / 3 / shown.width)}): ${diff.toFixed(2)}`;
          }
          return { wrong, first };
        };
        const [x, y] = shown.at;
        const candidates = [...new Set([Math.floor(x), Math.ceil(x)])].flatMap((left) =>
          [...new Set([Math.floor(y), Math.ceil(y)])]
            .filter((top) => left + shown.width <= shown.shot.width && top + shown.height <= shown.shot.height)
            .map((top) => OffTheMix(left, top)),
        );
        const { wrong, first } = candidates.reduce((a, b) => (b.wrong < a.wrong ? b : a));
        assert.equal(wrong, 0, `channels off the mix, the first at ${first}`);
      } finally {
        await page.close();
      }
    });
  }

  test("a message coming or going leaves the picture where it is", async () => {
    const page = await OpenPage(browser, `${server.origin}/?sim=heating`, {
      viewport: { width: 1366, height: 768 },
    });
    try {
      await FirstFrame(page);
      const Where = () =>
        page.evaluate(() => {
          const box = document.getElementById("screen").getBoundingClientRect();
          const message = document.getElementById("host-messages");
          return { box: [box.left, box.top, box.width, box.height], said: !message.hidden && message.textContent };
        });
      const said = await WaitFor(async () => {
        const where = await Where();
        return where.said && where;
      }, "the note that the box answers");
      // The note fades after a few seconds.
      const gone = await WaitFor(async () => {
        const where = await Where();
        return !where.said && where;
      }, "the note gone");
      assert.deepEqual(gone.box, said.box);
    } finally {
      await page.close();
    }
  });

  test("a new size is shown at once, scaled anew", async () => {
    const page = await OpenPage(browser, `${server.origin}/?sim=heating`, {
      viewport: { width: 1366, height: 768 },
    });
    try {
      await FirstFrame(page);
      // The canvas element takes the picture's size once the first frame has reached the
      // screen.
      const before = await WaitFor(async () => {
        const s = await ShownCanvas(page);
        return Math.abs(s.onScreen[0] - s.width) < 1 && s;
      }, "the canvas at its size");
      await page.setViewport({ width: 1000, height: 700 });
      const after = await WaitFor(async () => {
        const s = await ShownCanvas(page);
        return s.width !== before.width && Math.abs(s.onScreen[0] - s.width) < 1 && s;
      }, "the canvas at the new size");
      assert.ok(Math.abs(after.onScreen[1] - after.height) < 1);
      assert.ok(after.width < before.width);
    } finally {
      await page.close();
    }
  });
});
