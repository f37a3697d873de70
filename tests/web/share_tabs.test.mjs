// SPDX-License-Identifier: GPL-2.0-or-later
// The class share's limits are on what an address does, not on how a browser pools its
// connections: forty tabs of one headless Chromium (one address, one pool) all join; and a
// page the share refuses while its address waits comes back by itself, after the wait the
// share names, instead of staying blank. Needs only the native build (build/default).
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { Launch, StartSharing, WaitFor } from "./support.mjs";

let browser, sharing, address;

before(async () => {
  sharing = await StartSharing({ "run.script": "wait 240000\n" }, ["--no-save"]);
  ({ address } = sharing);
  browser = await Launch();
});

after(async () => {
  sharing?.stop();
  await browser?.close();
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
