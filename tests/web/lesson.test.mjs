// SPDX-License-Identifier: GPL-2.0-or-later
// Nothing of a lesson is lost when the page goes: leaving while recording asks first, every
// sample recorded before a reload (at any moment) or a crash of the tab is in the kept run
// after it, and the page opens that run again, stopped, for the next start to go on in it.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  ClickCell,
  FirstFrame,
  OpenPage,
  SeededRandom,
  State,
  WaitFor,
  kStartCell,
  SharedBrowser,
} from "./support.mjs";

const shared = SharedBrowser();

// Kept runs by name: the sample numbers of their lines.
async function KeptSamples(page) {
  const runs = await page.evaluate(() => ondokeiPage.keptRuns());
  return new Map(
    runs.map((r) => [
      r.name,
      r.text
        .trimEnd()
        .split("\n")
        .slice(1)
        .map((l) => Number(l.split(",")[0])),
    ]),
  );
}

test("leaving the page while a run is recorded asks first; stopped, it does not", async () => {
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim=heating`);
  const asked = [];
  page.on("dialog", (dialog) => {
    asked.push(dialog.type());
    dialog.dismiss();
  });
  try {
    await FirstFrame(page);
    await ClickCell(page, ...kStartCell);
    await WaitFor(async () => (await State(page)).SampleCount >= 1, "a sample");
    // Dismissed: the page stays and goes on recording.
    const staying = page.reload().catch(() => "stayed");
    await WaitFor(() => asked.length === 1, "the question");
    assert.equal(asked[0], "beforeunload");
    const count = (await State(page)).SampleCount;
    await WaitFor(async () => (await State(page)).SampleCount > count, "recording on");
    await ClickCell(page, ...kStartCell); // Stop
    await WaitFor(async () => !(await State(page))["Pirun.Timer2.Enabled"], "stopped");
    page.removeAllListeners("dialog");
    page.on("dialog", (dialog) => {
      asked.push(dialog.type());
      dialog.accept();
    });
    await page.reload();
    await FirstFrame(page);
    assert.equal(asked.length, 1);
    await staying;
  } finally {
    await page.close();
  }
});

test("twenty reloads at random moments of a recording lose no sample, and the run goes on", async () => {
  // Seeded: the moments are the same on every run, so a failing round comes back.
  const random = SeededRandom(564);
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim=heating`);
  page.on("dialog", (dialog) => dialog.accept());
  try {
    await FirstFrame(page);
    const before = await KeptSamples(page);
    let run = null;
    let kept = 0;
    for (let round = 0; round < 20; ++round) {
      if (run) {
        // Opened again, stopped, with every kept sample, and the page says so.
        await WaitFor(async () => (await State(page)).RunFile === `/runs/${run}`, `round ${round}: the run again`);
        const state = await State(page);
        assert.equal(state.SampleCount, kept, `round ${round}`);
        assert.equal(state["Pirun.Timer2.Enabled"], false);
        assert.match(await page.$eval("#message", (m) => m.textContent), /つづき/);
      }
      await ClickCell(page, ...kStartCell);
      await WaitFor(async () => (await State(page)).SampleCount > kept, "the next sample");
      await new Promise((ok) => setTimeout(ok, random() * 1500));
      const recorded = (await State(page)).SampleCount;
      await page.reload();
      await FirstFrame(page);
      const runs = await KeptSamples(page);
      const added = [...runs.keys()].filter((name) => !before.has(name));
      assert.equal(added.length, 1, `round ${round}: ${[...runs.keys()]}`);
      run ??= added[0];
      assert.equal(added[0], run, `round ${round}: the same run's file`);
      const samples = runs.get(run);
      assert.ok(samples.length >= recorded, `round ${round}: ${samples.length} kept of ${recorded} recorded`);
      assert.deepEqual(
        samples,
        samples.map((_, i) => i),
      );
      kept = samples.length;
    }
  } finally {
    await page.close();
  }
});

test("a crash of the tab while recording opens that run again, and a start goes on in its file", async () => {
  const first = await OpenPage(shared.browser, `${shared.server.origin}/?sim=heating`);
  try {
    await FirstFrame(first);
    await ClickCell(first, ...kStartCell);
    await WaitFor(async () => (await State(first)).SampleCount >= 4, "recording");
    const run = (await State(first)).RunFile;
    // The tab's renderer crashes; the teacher reloads the tab.
    const cdp = await first.createCDPSession();
    const crashed = new Promise((ok) => first.once("error", ok));
    cdp.send("Page.crash").catch(() => "crashed");
    await crashed;
    await cdp.send("Page.reload");
    const [page] = await first.browserContext().pages();
    await WaitFor(
      () => page.evaluate(() => window.ondokeiPage?.firstFrameMillis()).catch(() => null),
      "the page again",
    );
    await WaitFor(async () => (await State(page)).RunFile === run, "the run opened again");
    const shown = await State(page);
    assert.equal(shown["Pirun.Timer2.Enabled"], false);
    assert.ok(shown.SampleCount >= 3, `${shown.SampleCount} samples shown`);
    await ClickCell(page, ...kStartCell);
    await WaitFor(async () => (await State(page)).SampleCount >= shown.SampleCount + 3, "recording on");
    const runs = await KeptSamples(page);
    assert.equal(runs.size, 1, [...runs.keys()].join(" "));
    const samples = runs.get(run.split("/").pop());
    assert.ok(samples.length >= shown.SampleCount + 3);
    assert.deepEqual(
      samples,
      samples.map((_, i) => i),
    );
  } finally {
    await first.close();
  }
});

test("a reload while stopped, or after a reset, opens no run", async () => {
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim=heating`);
  page.on("dialog", (dialog) => dialog.accept());
  try {
    for (const stop of ["stopped", "reset"]) {
      await FirstFrame(page);
      await ClickCell(page, ...kStartCell);
      await WaitFor(async () => (await State(page)).SampleCount >= 2, "recording");
      await ClickCell(page, ...kStartCell);
      await WaitFor(async () => !(await State(page))["Pirun.Timer2.Enabled"], "stopped");
      if (stop === "reset") {
        await ClickCell(page, 70, 16);
        await WaitFor(async () => (await State(page))["MsgBox.Visible"], "the question");
        await page.keyboard.down("Alt");
        await page.keyboard.press("KeyY");
        await page.keyboard.up("Alt");
        await WaitFor(async () => (await State(page)).RunFile === "", "reset");
      }
      await page.reload();
      await FirstFrame(page);
      // Once the main window is there (a run to go on with would be asked for then), and the
      // program has taken what was asked for before, nothing is open.
      await WaitFor(async () => (await State(page))["Pirun.Visible"], "the main window");
      const state = await page.evaluate(() => ondokeiPage.requestState("after-reload"));
      assert.equal(state.SampleCount, 0, stop);
      assert.equal(state.RunFile, "", stop);
    }
  } finally {
    await page.close();
  }
});
