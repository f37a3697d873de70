// SPDX-License-Identifier: GPL-2.0-or-later
// The site as a whole: small, installable, and working without a network once loaded.
import assert from "node:assert/strict";
import { copyFileSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import {
  ClickCell,
  FirstFrame,
  OpenPage,
  SharedBrowser,
  State,
  StateAfterInput,
  TempFolder,
  WaitFor,
  dataDir,
  kStartCell,
  siteDir,
} from "./support.mjs";

const shared = SharedBrowser();

function SiteFiles(dir = siteDir, prefix = "") {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? SiteFiles(path, `${prefix}${name}/`) : [`${prefix}${name}`];
  });
}

test("a first visit transfers under 640 kB, the service worker's copies included", async () => {
  const page = await OpenPage(shared.browser, "about:blank");
  try {
    const before = shared.server.bytes;
    await page.goto(`${shared.server.origin}/?sim`);
    await FirstFrame(page);
    const kept = await WaitFor(
      () =>
        page.evaluate(async () => {
          if ((await navigator.serviceWorker.ready).active?.state !== "activated") return null;
          const names = await caches.keys();
          return names.length === 1 && (await (await caches.open(names[0])).keys()).length;
        }),
      "the service worker",
    );
    assert.equal(kept, SiteFiles().filter((f) => !f.endsWith(".gz")).length);
    const transferred = shared.server.bytes - before;
    assert.ok(transferred < 640 * 1000, `${transferred} bytes`);
    // Uncompressed, every file of the site together stays under 2 MB (what the service
    // worker keeps).
    const site = SiteFiles()
      .filter((f) => !f.endsWith(".gz"))
      .reduce((sum, f) => sum + statSync(join(siteDir, f)).size, 0);
    assert.ok(site < 2 * 1024 * 1024, `${site} bytes in the site`);
  } finally {
    await page.close();
  }
});

test("the page installs as an app and starts without a network", async () => {
  const page = await OpenPage(shared.browser, `${shared.server.origin}/`);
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
    for (const file of SiteFiles().filter((f) => f !== "sw.js" && !f.endsWith(".gz"))) {
      assert.ok(cached.includes(`/${file}`), file);
    }

    // Served by nothing but the service worker: the simulated box starts and draws.
    const requests = shared.server.requests.length;
    await page.setOfflineMode(true);
    await page.goto(`${shared.server.origin}/?sim=cooling`);
    await FirstFrame(page);
    const state = await State(page);
    assert.equal(state.DeviceMissing, 0);
    assert.equal(shared.server.requests.length, requests);
  } finally {
    await page.close();
  }
});

test("after loading, recording makes no network request", async () => {
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim=heating`);
  try {
    await FirstFrame(page);
    await page.evaluate(async () => await navigator.serviceWorker.ready);
    const requests = shared.server.requests.length;
    await ClickCell(page, ...kStartCell);
    await WaitFor(async () => (await State(page)).SampleCount >= 4, "four samples");
    assert.equal(shared.server.requests.length, requests, shared.server.requests.slice(requests).join(" "));
    // The browser looks for a new version of the site when it likes; that fetch carries
    // nothing of the page and asks for the worker's script alone.
    assert.deepEqual(new Set(shared.server.workerChecks), new Set(["/sw.js"]));
  } finally {
    await page.close();
  }
});

test("settings files loaded into the page are read at the next start, until cleared", async () => {
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim`);
  const rules = () => StateAfterInput(page);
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
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim=ice`);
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

// The kept runs' list, as the toolbar's 記録 shows it: its rows' cells and buttons.
const RunList = (page) =>
  page.$$eval("#run-list tr", (rows) =>
    rows.map((row) => ({
      cells: [...row.cells].slice(0, 3).map((td) => td.textContent),
      remove: (({ disabled, title }) => ({ disabled, title }))([...row.querySelectorAll("button")].pop()),
    })),
  );
const ClickInList = (page, label, index = 0) =>
  page.$$eval(
    "#run-list tr",
    (rows, label, index) => [...rows[index].querySelectorAll("button")].find((b) => b.textContent === label).click(),
    label,
    index,
  );

test("a run is kept as it is recorded: listed, opened, never deleted while recorded, deleted only when confirmed", async () => {
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim=heating`);
  const dialogs = [];
  try {
    await FirstFrame(page);
    await page.click("#show-runs");
    // An empty list says so, with no empty table.
    assert.equal(await page.$eval("#run-table", (t) => t.hidden), true);
    assert.equal(await page.$eval("#no-runs", (p) => !p.hidden && p.textContent.length > 0), true);

    await ClickCell(page, ...kStartCell); // Start
    await WaitFor(async () => (await State(page)).SampleCount >= 6, "six samples");
    // The run being recorded: its delete button disabled, saying why.
    const [recording] = await WaitFor(async () => {
      const list = await RunList(page);
      return list.length === 1 && list[0].remove.disabled && list;
    }, "the recorded run listed, not deletable");
    assert.match(recording.remove.title, /消せません/);
    assert.equal(await page.$eval("#run-table", (t) => t.hidden), false);

    await ClickCell(page, ...kStartCell); // Stop
    const recorded = (await StateAfterInput(page)).SampleCount;
    await WaitFor(async () => !(await RunList(page))[0].remove.disabled, "deletable once stopped");
    // Kept without asking: there after a reload.
    await page.reload();
    await FirstFrame(page);
    const [run] = await page.evaluate(() => ondokeiPage.keptRuns());
    assert.match(run.name, /^\d{8}-\d{6}\.csv$/);
    const lines = run.text.trimEnd().split("\n");
    assert.equal(lines[0], "sample,time,seconds,celsius");
    assert.equal(lines.length - 1, recorded);
    assert.match(lines[1], /^0,\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d,0\.0,\d+\.\d\d$/);

    await page.click("#show-runs");
    const [row] = await RunList(page);
    assert.equal(row.cells[2], String(recorded));
    // Open: the program shows the kept run, stopped.
    await ClickInList(page, "ひらく");
    await WaitFor(async () => (await State(page)).SampleCount === recorded, "the run opened");
    // Delete asks first, naming the run's start and length; cancelled, nothing goes.
    page.on("dialog", (dialog) => {
      dialogs.push(dialog.message());
      if (dialogs.length === 1) dialog.dismiss();
      else dialog.accept();
    });
    await ClickInList(page, "けす");
    await WaitFor(() => dialogs.length === 1, "the question");
    assert.ok(dialogs[0].includes(row.cells[0]) && dialogs[0].includes(row.cells[1]), dialogs[0]);
    assert.equal((await RunList(page)).length, 1);
    await ClickInList(page, "けす");
    await WaitFor(() => page.$eval("#no-runs", (p) => !p.hidden), "the empty list");
    await page.reload();
    await FirstFrame(page);
    assert.equal((await page.evaluate(() => ondokeiPage.keptRuns())).length, 0);
  } finally {
    await page.close();
  }
});

// Saved twice by the browser ("ondo (1).txt"), or by an editor that adds ".txt" where the
// system hides extensions ("ONDO.TXT.txt"): taken as ONDO.TXT, and said so.
for (const [saved, said] of [
  ["ondo (1).txt", /ondo \(1\)\.txt（ONDO\.TXT として） ?をおぼえました/],
  ["ONDO.TXT.txt", /ONDO\.TXT\.txt（ONDO\.TXT として） ?をおぼえました/],
]) {
  test(`a settings file saved as "${saved}" is taken as ONDO.TXT, and said so`, async () => {
    const folder = TempFolder("ondokei-names-");
    const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim`);
    try {
      const copy = join(folder.path, saved);
      copyFileSync(join(dataDir, "ONDO.TXT"), copy);
      await FirstFrame(page);
      // The program's own note stands in its list, not in the page's status line.
      await WaitFor(
        () => page.$eval("#host-messages", (m) => m.textContent.startsWith("ぴるんとつながりました")),
        "the box's note",
      );
      await (await page.$("#settings")).uploadFile(copy);
      const message = await WaitFor(
        () =>
          page.$eval(
            "#message",
            (m) => !m.hidden && !m.textContent.startsWith("ぴるんとつながりました") && m.textContent,
          ),
        "the message",
      );
      assert.match(message, said);
      assert.equal(await page.$eval("#kept", (k) => k.textContent), "（ONDO.TXT）");
      await page.reload();
      assert.equal((await StateAfterInput(page)).RuleCount, 2);
    } finally {
      await page.close();
      folder.remove();
    }
  });
}

test("window.ondokeiState() is the running program's state, as the state file has it", async () => {
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim=cooling`);
  try {
    await FirstFrame(page);
    const [live, asked] = await page.evaluate(async () => [window.ondokeiState(), await ondokeiPage.requestState("x")]);
    assert.ok(live.Clock <= asked.Clock);
    assert.deepEqual({ ...live, Clock: 0 }, { ...asked, Clock: 0 });
    assert.equal(live.DeviceMissing, 0);
  } finally {
    await page.close();
  }
});
