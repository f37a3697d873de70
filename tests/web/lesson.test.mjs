// SPDX-License-Identifier: GPL-2.0-or-later
// Nothing of a lesson is lost when the page goes: leaving while recording asks first, and
// every sample recorded before a reload (at any moment) is in the kept run after it.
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

test("twenty reloads at random moments of a recording lose no recorded sample", async () => {
  // Seeded: the moments are the same on every run, so a failing round comes back.
  const random = SeededRandom(564);
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim=heating`);
  page.on("dialog", (dialog) => dialog.accept());
  try {
    for (let round = 0; round < 20; ++round) {
      await FirstFrame(page);
      const before = await KeptSamples(page);
      await ClickCell(page, ...kStartCell);
      await WaitFor(async () => (await State(page)).SampleCount >= 1, "the first sample");
      await new Promise((ok) => setTimeout(ok, random() * 1500));
      const recorded = (await State(page)).SampleCount;
      await page.reload();
      await FirstFrame(page);
      const kept = await KeptSamples(page);
      const added = [...kept.keys()].filter((name) => !before.has(name));
      assert.equal(added.length, 1, `round ${round}: ${[...kept.keys()]}`);
      const samples = kept.get(added[0]);
      assert.ok(samples.length >= recorded, `round ${round}: ${samples.length} kept of ${recorded} recorded`);
      assert.deepEqual(
        samples,
        samples.map((_, i) => i),
      );
    }
  } finally {
    await page.close();
  }
});
