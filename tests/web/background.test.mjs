// SPDX-License-Identifier: GPL-2.0-or-later
// A recording goes on in a hidden tab, with Chromium's own throttling of hidden tabs (not
// the flags that switch it off): two samples a second, half a second apart, and the counter
// and the clock right when the tab is in front again. Where the browser stops the tab
// anyway (a freeze, a discard), the page says so when it is back, with the time missed.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import {
  ClickCell,
  FirstFrame,
  Launch,
  OpenPage,
  Serve,
  SharedBrowser,
  State,
  WaitFor,
  kStartCell,
} from "./support.mjs";

const kHiddenSeconds = 150;

// The run's rows: [sample, time, seconds, celsius].
async function RunRows(page) {
  const file = (await State(page)).RunFile.split("/").pop();
  const run = (await page.evaluate(() => ondokeiPage.keptRuns())).find((r) => r.name === file);
  return run.text
    .trimEnd()
    .split("\n")
    .slice(1)
    .map((l) => l.split(","));
}

// The local time of a row's time, in milliseconds since the epoch.
const RowMillis = (time) => new Date(time).getTime();

const Message = (page) => page.$eval("#message", (m) => m.textContent);

const throttled = { browser: null, server: null };
before(async () => {
  throttled.browser = await Launch([], { throttled: true });
  throttled.server = await Serve();
});
after(async () => {
  await throttled.browser?.close();
  throttled.server?.close();
});

test("a hidden tab, throttled as Chromium throttles it, records two samples a second", async () => {
  const context = await throttled.browser.createBrowserContext();
  const page = await context.newPage();
  try {
    await page.goto(`${throttled.server.origin}/?sim=heating`);
    await FirstFrame(page);
    // What the page saw: its visibility changes, with the sample count then, and a plain
    // timer chain of the page's own, as the page's timers were before.
    await page.evaluate(() => {
      window.seen = [];
      document.addEventListener("visibilitychange", () =>
        window.seen.push({
          state: document.visibilityState,
          at: performance.now(),
          samples: window.ondokeiState().SampleCount,
        }),
      );
      window.chain = [];
      const tick = () => {
        window.chain.push(performance.now());
        setTimeout(tick, 250);
      };
      tick();
    });
    await ClickCell(page, ...kStartCell);
    await WaitFor(async () => (await State(page)).SampleCount >= 1, "the first sample");
    // Chromium throttles a hidden tab hardest (a timer a minute) once the page has been
    // there a minute: a minute of the lesson in front first.
    await WaitFor(async () => (await State(page)).SampleCount >= 130, "a minute of recording", 120000);
    const other = await context.newPage();
    await other.goto("about:blank");
    await other.bringToFront();
    await WaitFor(() => page.evaluate(() => document.visibilityState === "hidden"), "the tab hidden");
    await WaitFor(
      () => page.evaluate((s) => performance.now() - window.seen[0].at >= s * 1000, kHiddenSeconds),
      "the time hidden",
      (kHiddenSeconds + 60) * 1000,
    );
    // The throttling was on: the page's own timer chain ran at most twice in the last minute.
    const chainInLastMinute = await page.evaluate(
      () => window.chain.filter((t) => t > performance.now() - 60000).length,
    );
    assert.ok(chainInLastMinute <= 2, `the page's own timer ran ${chainInLastMinute} times in the last minute hidden`);
    await page.bringToFront();
    await WaitFor(() => page.evaluate(() => document.visibilityState === "visible"), "the tab in front");
    const [hidden, shown] = await page.evaluate(() => window.seen);
    const recorded = shown.samples - hidden.samples;
    const seconds = (shown.at - hidden.at) / 1000;
    assert.ok(recorded >= 0.99 * 2 * seconds, `${recorded} samples in ${seconds.toFixed(1)} s hidden`);
    await WaitFor(async () => (await RunRows(page)).length >= shown.samples, "the samples kept");
    const rows = await RunRows(page);
    for (let i = hidden.samples + 1; i < shown.samples; ++i) {
      const step = Number(rows[i][2]) - Number(rows[i - 1][2]);
      assert.ok(Math.abs(step - 0.5) <= 0.1 + 1e-9, `sample ${i}: ${step.toFixed(1)} s after the one before`);
    }
    // The counter shows the run's seconds, the run's last row the time now.
    const state = await State(page);
    const last = rows[rows.length - 1];
    const counter = Number(/\d+/.exec(state["Pirun.Label3.Caption"])[0]);
    assert.ok(Math.abs(counter - Number(last[2])) <= 1, `the counter says ${counter} s, the run ${last[2]} s`);
    const now = await page.evaluate(() => Date.now());
    assert.ok(Math.abs(now - RowMillis(last[1])) <= 3000, `the last sample's time ${last[1]}`);
    const first = RowMillis(rows[0][1]);
    assert.ok(Math.abs(Number(last[2]) - (RowMillis(last[1]) - first) / 1000) <= 2, "seconds against the clock");
    await other.close();
  } finally {
    await context.close();
  }
});

const shared = SharedBrowser();

test("a tab the browser froze says, when it is back, how long it missed", async () => {
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim=heating`);
  try {
    await FirstFrame(page);
    await ClickCell(page, ...kStartCell);
    await WaitFor(async () => (await State(page)).SampleCount >= 2, "recording");
    const cdp = await page.createCDPSession();
    await cdp.send("Page.setWebLifecycleState", { state: "frozen" });
    const frozenAt = Date.now();
    await WaitFor(() => Date.now() - frozenAt >= 3000, "three seconds frozen");
    await cdp.send("Page.setWebLifecycleState", { state: "active" });
    const said = await WaitFor(async () => {
      const text = await Message(page);
      return /止められていました/.test(text) && text;
    }, "the page's word");
    const missed = Number(/(\d+)秒/.exec(said)[1]);
    assert.ok(missed >= 3 && missed <= (Date.now() - frozenAt) / 1000 + 1, said);
  } finally {
    await page.close();
  }
});

test("a tab that was frozen while stopped says nothing of it", async () => {
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim=heating`);
  try {
    await FirstFrame(page);
    // (Listened for after the page's own listener, so it hears the resume after the page.)
    await page.evaluate(() => document.addEventListener("resume", () => (window.resumed = true)));
    const cdp = await page.createCDPSession();
    await cdp.send("Page.setWebLifecycleState", { state: "frozen" });
    await cdp.send("Page.setWebLifecycleState", { state: "active" });
    await WaitFor(() => page.evaluate(() => window.resumed), "the page resumed");
    assert.doesNotMatch(await Message(page), /止められて/);
  } finally {
    await page.close();
  }
});

test("a tab the browser discarded during a recording says, when loaded again, how long it missed", async () => {
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim=heating`);
  page.on("dialog", (dialog) => dialog.accept());
  try {
    await FirstFrame(page);
    await ClickCell(page, ...kStartCell);
    await WaitFor(async () => (await State(page)).SampleCount >= 2, "recording");
    // The browser freezes the tab, then drops it; shown again, it loads the page anew and
    // tells it so (document.wasDiscarded).
    await page.evaluate(() => document.dispatchEvent(new Event("freeze")));
    const frozenAt = Date.now();
    await page.evaluateOnNewDocument(() =>
      Object.defineProperty(Document.prototype, "wasDiscarded", { get: () => true }),
    );
    await WaitFor(() => Date.now() - frozenAt >= 2000, "two seconds away");
    await page.reload();
    await FirstFrame(page);
    const said = await WaitFor(async () => {
      const text = await Message(page);
      return /閉じられていました/.test(text) && text;
    }, "the page's word");
    const missed = Number(/(\d+)秒/.exec(said)[1]);
    assert.ok(missed >= 2 && missed <= (Date.now() - frozenAt) / 1000 + 1, said);
    assert.match(said, /つづき/); // and the run is open again
  } finally {
    await page.close();
  }
});
