// SPDX-License-Identifier: GPL-2.0-or-later
// The class share's limits are on what an address does, not on how a browser pools its
// connections: forty tabs of one headless Chromium (one address, one pool) all join; and a
// page the share refuses while its address waits comes back by itself, after the wait the
// share names, instead of staying blank. Needs only the native build (build/default).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { Launch, nativeProgram, TempFolder, WaitFor } from "./support.mjs";

let browser, program, folder, dir, address;
const stderr = [];

before(async () => {
  folder = TempFolder("ondokei-share-tabs-");
  dir = folder.path;
  writeFileSync(join(dir, "run.script"), "wait 240000\n");
  program = spawn(
    nativeProgram,
    ["--headless", "--real-clock", "--sim=heating", "--share=127.0.0.1:0", "--no-save", "--script", "run.script"],
    { cwd: dir },
  );
  program.stderr.on("data", (chunk) => stderr.push(chunk.toString()));
  address = await WaitFor(
    () => /sharing the screen with the class at (http:\/\/\S+)/.exec(stderr.join(""))?.[1],
    "the share's address",
    20000,
  );
  browser = await Launch();
});

after(async () => {
  program?.kill();
  await browser?.close();
  folder?.remove();
});

// A tab of the browser's own (its default context: every tab shares its connections).
async function Tab(url) {
  const page = await browser.newPage();
  page.statuses = [];
  page.on("response", (response) => page.statuses.push(response.status()));
  await page.goto(url);
  return page;
}

const Joined = (page) => page.evaluate(() => window.ondokeiViewer?.open === true && window.ondokeiViewer.messages > 0);

test("forty tabs of one browser all join", async () => {
  const tabs = await Promise.all(Array.from({ length: 40 }, () => Tab(address)));
  await WaitFor(async () => (await Promise.all(tabs.map(Joined))).every(Boolean), "all forty tabs to join", 60000);
  for (const tab of tabs)
    assert.ok(!tab.statuses.some((status) => status === 429 || status >= 500), "a tab was refused");
  for (const tab of tabs) await tab.close();
});

test("a page refused while its address waits for a wrong code loads by itself after the wait", async () => {
  // Two wrong codes from this address (the browser's): it waits two seconds.
  const wrong = `${new URL(address).origin}/abcdefgh`;
  // eslint-disable-next-line n/no-unsupported-features/node-builtins -- Node 18's fetch is enough here
  assert.equal((await fetch(wrong)).status, 404);
  await WaitFor(
    // eslint-disable-next-line n/no-unsupported-features/node-builtins -- as above
    async () => (await fetch(wrong)).status === 404,
    "the first wrong code's wait to pass",
    10000,
  );
  const tab = await Tab(address);
  await WaitFor(
    // The refused page reloads itself: a look during the reload sees nothing yet.
    () => Joined(tab).catch(() => false),
    "the refused tab to join after its wait",
    30000,
  );
  assert.ok(tab.statuses.includes(429), `the tab was never refused: ${tab.statuses}`);
  await tab.close();
});
