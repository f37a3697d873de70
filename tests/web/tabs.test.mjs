// SPDX-License-Identifier: GPL-2.0-or-later
// One recording tab: the run a tab records (or has stopped, until it is reset) is that
// tab's; another tab of the page in the same browser refuses スタート and says why, lists
// that run without a delete, and never gives its own run the name of another tab's.
import assert from "node:assert/strict";
import { test } from "node:test";

import { ClickCell, FirstFrame, SharedBrowser, State, StateAfterInput, WaitFor, kStartCell } from "./support.mjs";

const shared = SharedBrowser();
const kResetCell = [70, 16];

const Message = (page) => page.$eval("#message", (m) => m.textContent);
const FileName = (state) => state.RunFile.split("/").pop();

async function Tab(context) {
  const page = await context.newPage();
  page.on("dialog", (dialog) => dialog.accept());
  await page.goto(`${shared.server.origin}/?sim=heating`);
  await FirstFrame(page);
  return page;
}

async function Press(page, cell) {
  await page.bringToFront();
  await ClickCell(page, ...cell);
}

// The list's row of the run `name` in `page`: whether its delete is enabled, once the list
// shows it.
async function DeleteEnabled(page, name) {
  if (await page.$eval("#runs", (r) => r.hidden)) await page.click("#show-runs");
  return WaitFor(
    () =>
      page.evaluate((name) => {
        for (const row of document.querySelectorAll("#run-list tr")) {
          if (
            row.cells[0].textContent !== name.replace(/^(\d{4})(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d).*/, "$1/$2/$3 $4:$5:$6")
          )
            continue;
          return { enabled: !row.querySelector("button:last-child").disabled };
        }
        return null;
      }, name),
    `the run ${name} in the list`,
  );
}

test("a second tab refuses to start while the first has a run, and may not delete it", async () => {
  const context = await shared.browser.createBrowserContext();
  try {
    const first = await Tab(context);
    const second = await Tab(context);
    await Press(first, kStartCell);
    await WaitFor(async () => (await State(first)).SampleCount >= 3, "the first tab recording");
    const run = FileName(await State(first));

    await Press(second, kStartCell);
    await WaitFor(async () => /べつのタブ/.test(await Message(second)), "the second tab's word");
    const refused = await StateAfterInput(second);
    assert.equal(refused["Pirun.Start.Caption"], "スタート");
    assert.equal(refused.SampleCount, 0);
    // It sees the first tab's run, but cannot delete it; nor once the first has stopped it.
    assert.deepEqual(await DeleteEnabled(second, run), { enabled: false });
    await Press(first, kStartCell); // Stop
    await WaitFor(async () => !(await State(first))["Pirun.Timer2.Enabled"], "the first tab stopped");
    await Press(second, kStartCell);
    const again = await StateAfterInput(second);
    assert.equal(again["Pirun.Start.Caption"], "スタート");
    assert.equal(again.SampleCount, 0);
    await second.click("#show-runs"); // closed and opened again: shown anew
    await second.click("#show-runs");
    assert.deepEqual(await DeleteEnabled(second, run), { enabled: false });

    // Reset, the run is no longer the first tab's: the second tab may record, and delete it.
    await Press(first, kResetCell);
    await WaitFor(async () => (await State(first))["MsgBox.Visible"], "the reset's question");
    await first.keyboard.down("Alt");
    await first.keyboard.press("KeyY");
    await first.keyboard.up("Alt");
    await WaitFor(async () => (await State(first)).RunFile === "", "the first tab's run reset");
    await Press(second, kStartCell);
    await WaitFor(async () => (await State(second)).SampleCount >= 2, "the second tab recording");
    assert.notEqual(FileName(await State(second)), run);
    assert.deepEqual(await DeleteEnabled(second, run), { enabled: true });
    // Now the first tab is the one refused.
    await Press(first, kStartCell);
    await WaitFor(async () => /べつのタブ/.test(await Message(first)), "the first tab's word");
    assert.equal((await StateAfterInput(first))["Pirun.Start.Caption"], "スタート");
  } finally {
    await context.close();
  }
});

test("a tab's new run never takes the name of a run another tab kept meanwhile", async () => {
  const context = await shared.browser.createBrowserContext();
  try {
    const page = await Tab(context);
    // Another tab kept runs under every name of the next two minutes after this one had
    // loaded its kept runs (as one that started and reset them would).
    const taken = await page.evaluate(async () => {
      const names = [];
      const pad = (n) => String(n).padStart(2, "0");
      for (let s = -5; s < 120; ++s) {
        const t = new Date(Date.now() + s * 1000);
        names.push(
          `${t.getFullYear()}${pad(t.getMonth() + 1)}${pad(t.getDate())}-${pad(t.getHours())}${pad(t.getMinutes())}${pad(t.getSeconds())}.csv`,
        );
      }
      const db = await new Promise((ok, fail) => {
        const request = indexedDB.open("ondokei");
        request.onsuccess = () => ok(request.result);
        request.onerror = () => fail(request.error);
      });
      await new Promise((ok, fail) => {
        const transaction = db.transaction("pieces", "readwrite");
        const pieces = transaction.objectStore("pieces");
        for (const run of names) {
          pieces.add({ run, at: 0, text: "sample,time,seconds,celsius\n0,2026-12-20T09:15:02,0.0,21.00\n" });
        }
        transaction.oncomplete = ok;
        transaction.onerror = () => fail(transaction.error);
      });
      return names;
    });
    await Press(page, kStartCell);
    await WaitFor(async () => (await State(page)).SampleCount >= 2, "recording");
    const own = FileName(await State(page));
    assert.ok(!taken.includes(own), `${own} is another tab's`);
    // Every run survives a reload whole: none was written over.
    await page.reload();
    await FirstFrame(page);
    const kept = await page.evaluate(() => ondokeiPage.keptRuns().map((r) => [r.name, r.samples]));
    const byName = new Map(kept);
    for (const name of taken) assert.equal(byName.get(name), 1, name);
    assert.ok(byName.get(own) >= 2);
  } finally {
    await context.close();
  }
});
