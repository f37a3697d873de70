// The site as a whole: small, installable, and working without a network once loaded.
import assert from "node:assert/strict";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import {
  ClickCell,
  FirstFrame,
  Launch,
  OpenPage,
  Serve,
  State,
  WaitFor,
  dataDir,
  kStartCell,
  siteDir,
} from "./support.mjs";

let browser, server;
before(async () => {
  browser = await Launch();
  server = await Serve();
});
after(async () => {
  await browser?.close();
  server?.close();
});

function SiteFiles(dir = siteDir, prefix = "") {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? SiteFiles(path, `${prefix}${name}/`) : [`${prefix}${name}`];
  });
}

test("the files a visit downloads stay under 2 MB together", async () => {
  const page = await browser.newPage();
  try {
    const bytes = new Map();
    page.on("response", async (response) => bytes.set(response.url(), (await response.buffer()).length));
    await page.goto(`${server.origin}/?sim`);
    await FirstFrame(page);
    await WaitFor(
      () => page.evaluate(async () => (await navigator.serviceWorker.ready).active?.state === "activated"),
      "the service worker",
    );
    const total = [...bytes.values()].reduce((a, b) => a + b, 0);
    assert.ok(bytes.size >= 4, [...bytes.keys()].join(" "));
    assert.ok(total < 2 * 1024 * 1024, `${total} bytes`);
    // Every file of the site together, too (what the service worker keeps).
    const site = SiteFiles().reduce((sum, f) => sum + statSync(join(siteDir, f)).size, 0);
    assert.ok(site < 2 * 1024 * 1024, `${site} bytes in the site`);
  } finally {
    await page.close();
  }
});

// The options' parser reports through exceptions, which the page catches there alone.
test("an option the program refuses ends the run with its message, not an abort", async () => {
  const page = await browser.newPage();
  try {
    const messages = [];
    page.on("console", (message) => messages.push(message.text()));
    await page.goto(`${server.origin}/?sim&sim-fault=`);
    const run = await WaitFor(() => page.evaluate(() => window.ondokeiRun?.done && window.ondokeiRun), "the end of the run");
    assert.equal(run.exitCode, 2);
    assert.ok(messages.some((m) => m.includes("--sim-fault") && m.includes("--help")), messages.join("\n"));
  } finally {
    await page.close();
  }
});

test("the page installs as an app and starts without a network", async () => {
  const page = await OpenPage(browser, `${server.origin}/`);
  try {
    const manifest = JSON.parse(readFileSync(join(siteDir, "manifest.webmanifest"), "utf8"));
    assert.equal(manifest.display, "standalone");
    for (const icon of manifest.icons) assert.ok(SiteFiles().includes(icon.src), icon.src);
    assert.ok(manifest.icons.some((i) => i.sizes === "512x512") && manifest.icons.some((i) => i.sizes === "192x192"));
    const cached = await WaitFor(
      () =>
        page.evaluate(async () => {
          await navigator.serviceWorker.ready;
          const names = await caches.keys();
          if (names.length !== 1) return null;
          return (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname);
        }),
      "the kept files",
    );
    for (const file of SiteFiles().filter((f) => f !== "sw.js")) assert.ok(cached.includes(`/${file}`), file);

    // Served by nothing but the service worker: the simulated box starts and draws.
    const requests = server.requests.length;
    await page.setOfflineMode(true);
    await page.goto(`${server.origin}/?sim=cooling`);
    await FirstFrame(page);
    const state = await State(page);
    assert.equal(state.DeviceMissing, 0);
    assert.equal(server.requests.length, requests);
  } finally {
    await page.close();
  }
});

test("after loading, recording makes no network request", async () => {
  const page = await OpenPage(browser, `${server.origin}/?sim=heating`);
  try {
    await FirstFrame(page);
    await page.evaluate(async () => await navigator.serviceWorker.ready);
    const requests = server.requests.length;
    await ClickCell(page, ...kStartCell);
    await WaitFor(async () => (await State(page)).SampleCount >= 4, "four samples");
    assert.equal(server.requests.length, requests, server.requests.slice(requests).join(" "));
    // The browser looks for a new version of the site when it likes; that fetch carries
    // nothing of the page and asks for the worker's script alone.
    assert.deepEqual(new Set(server.workerChecks), new Set(["/sw.js"]));
  } finally {
    await page.close();
  }
});

test("settings files loaded into the page are read at the next start, until cleared", async () => {
  const page = await OpenPage(browser, `${server.origin}/?sim`);
  const rules = async () => await State(page);
  try {
    assert.equal((await rules()).RuleCount, 0);
    const input = await page.$("#settings");
    await input.uploadFile(join(dataDir, "ONDO.TXT"));
    await WaitFor(() => page.$eval("#kept", (k) => k.textContent.includes("ONDO.TXT")), "the kept file listed");
    await page.reload();
    const kept = await rules();
    assert.equal(kept.RuleCount, 2);
    assert.equal(kept.RuleText[1], "あたたかくなってきたよ。");
    await page.click("#clear-settings");
    await WaitFor(() => page.$eval("#kept", (k) => k.textContent === ""), "the kept files cleared");
    await page.reload();
    assert.equal((await rules()).RuleCount, 0);
  } finally {
    await page.close();
  }
});

test("F12 offers the screen as a PNG download, named as the window names it", async () => {
  const page = await OpenPage(browser, `${server.origin}/?sim=ice`);
  try {
    await FirstFrame(page);
    await page.evaluate(() => {
      window.downloads = [];
      const offer = ondokeiPage.downloadPicture;
      ondokeiPage.downloadPicture = (name, rgb, width, height) => {
        window.downloads.push(name);
        return offer(name, rgb, width, height);
      };
    });
    await page.focus("#keys");
    await page.keyboard.press("F12");
    const names = await WaitFor(() => page.evaluate(() => window.downloads.length && window.downloads), "the download");
    assert.match(names[0], /^ondokei-\d{8}-\d{6}\.png$/);
  } finally {
    await page.close();
  }
});

test("a run is kept in the browser as it is recorded: listed, downloaded as CSV, opened, deleted", async () => {
  const page = await OpenPage(browser, `${server.origin}/?sim=heating`);
  try {
    await FirstFrame(page);
    await ClickCell(page, ...kStartCell); // Start
    await WaitFor(async () => (await State(page)).SampleCount >= 6, "six samples");
    await ClickCell(page, ...kStartCell); // Stop
    const recorded = (await State(page)).SampleCount;
    // Kept within seconds of the samples, without asking; still there after a reload.
    await WaitFor(() => page.evaluate(() => ondokeiPage.keptRuns().length === 1), "the run in the list");
    await page.evaluate(() => ondokeiPage.keepRuns());
    await page.reload();
    await FirstFrame(page);
    const [run] = await page.evaluate(() => ondokeiPage.keptRuns());
    assert.match(run.name, /^\d{8}-\d{6}\.csv$/);
    const lines = run.text.trimEnd().split("\n");
    assert.equal(lines[0], "sample,time,seconds,celsius");
    assert.equal(lines.length - 1, recorded);
    assert.match(lines[1], /^0,\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d,0\.0,\d+\.\d\d$/);

    await page.click("#show-runs");
    const cells = await page.$$eval("#run-list tr td", (tds) => tds.map((td) => td.textContent));
    assert.equal(cells[2], String(recorded));
    // Open: the program shows the kept run, stopped.
    await page.$$eval("#run-list button", (buttons) => buttons.find((b) => b.textContent === "ひらく").click());
    await WaitFor(async () => (await State(page)).SampleCount === recorded, "the run opened");
    // Delete: gone from the list and from the browser.
    await page.$$eval("#run-list button", (buttons) => buttons.find((b) => b.textContent === "けす").click());
    await WaitFor(() => page.$eval("#no-runs", (p) => !p.hidden), "the empty list");
    await page.reload();
    await FirstFrame(page);
    assert.equal((await page.evaluate(() => ondokeiPage.keptRuns())).length, 0);
  } finally {
    await page.close();
  }
});
