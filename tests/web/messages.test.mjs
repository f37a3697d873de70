// SPDX-License-Identifier: GPL-2.0-or-later
// The program's messages on the page: the list under the toolbar holds what the program
// says stands, as the window's strip does: the faults first, until they are taken away;
// the notes after them, until they fade; and the picture stays where it is meanwhile.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

import { FirstFrame, OpenPage, SharedBrowser, State, WaitFor } from "./support.mjs";

const shared = SharedBrowser();

// The list as shown: each line's look and text, and which lines the list's box shows.
const Listed = (page) =>
  page.$eval("#host-messages", (list) => {
    const box = list.getBoundingClientRect();
    return {
      hidden: list.hidden,
      lines: [...list.querySelectorAll("li")].map((li) => {
        const r = li.getBoundingClientRect();
        return {
          fault: li.classList.contains("fault"),
          text: li.querySelector("span").textContent,
          seen: r.bottom > box.top + 1 && r.top < box.bottom - 1,
        };
      }),
    };
  });

// Where the picture is at every frame the browser draws from now on, kept in the page.
const WatchThePicture = (page) =>
  page.evaluate(() => {
    window.pictureBoxes = new Set();
    const look = () => {
      const r = document.getElementById("screen").getBoundingClientRect();
      window.pictureBoxes.add(`${r.left} ${r.top} ${r.width} ${r.height}`);
      requestAnimationFrame(look);
    };
    look();
  });

for (const viewport of [
  { width: 1366, height: 768 },
  { width: 800, height: 1280 },
]) {
  test(`at ${viewport.width} x ${viewport.height} faults stand until taken away, notes fade after them, and the picture stays`, async () => {
    const dir = mkdtempSync(join(tmpdir(), "ondokei-faults-"));
    const file = join(dir, "ONDO.TXT");
    // Three keys the program does not know: three faults that stand.
    writeFileSync(file, "Maxx=60\r\nMnn=3\r\nFoo=1\r\n");
    const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim=heating`, { viewport });
    try {
      await FirstFrame(page);
      await (await page.$("#settings")).uploadFile(file);
      await WaitFor(() => page.$eval("#kept", (k) => k.textContent.includes("ONDO.TXT")), "the kept file");
      await page.reload();
      await FirstFrame(page);
      // The canvas takes its size once the first frame is on the screen; from then on the
      // picture must not move.
      await WaitFor(
        () =>
          page.$eval("#screen", (c) => {
            const r = c.getBoundingClientRect();
            return r.width > 0 && Math.abs(r.width - c.width) < 1;
          }),
        "the canvas at its size",
      );
      await WatchThePicture(page);

      // The three faults, the one about the last line first, then the notes.
      const first = await WaitFor(async () => {
        const listed = await Listed(page);
        return listed.lines.filter((l) => l.fault).length === 3 && listed.lines.some((l) => !l.fault) && listed;
      }, "the faults and the box's note");
      assert.deepEqual(
        first.lines.map((l) => l.fault),
        [true, true, true, ...first.lines.slice(3).map(() => false)],
      );
      assert.match(first.lines[0].text, /3 行目「Foo=1」/);
      assert.match(first.lines[2].text, /1 行目「Maxx=60」/);
      // The list shows its first lines: faults, never a note over them.
      assert.ok(first.lines[0].seen);
      for (const line of first.lines) if (line.seen) assert.ok(line.fault, `a note seen among faults: ${line.text}`);
      const faults = first.lines.slice(0, 3).map((l) => l.text);
      assert.deepEqual((await State(page)).HostMessagesShown.slice(0, 3), faults);

      // The notes fade; the faults stay.
      const faded = await WaitFor(async () => {
        const listed = await Listed(page);
        return listed.lines.every((l) => l.fault) && listed;
      }, "the notes faded");
      assert.deepEqual(
        faded.lines.map((l) => l.text),
        faults,
      );

      // A new note (a screenshot's name) comes after the faults and hides none of them.
      await page.focus("#keys");
      await page.keyboard.press("F12");
      const noted = await WaitFor(async () => {
        const listed = await Listed(page);
        return listed.lines.length === 4 && listed;
      }, "the screenshot's note");
      assert.deepEqual(
        noted.lines.map((l) => [l.fault, l.fault ? l.text : ""]),
        [...faults.map((t) => [true, t]), [false, ""]],
      );
      assert.match(noted.lines[3].text, /画面を ondokei-\d{8}-\d{6}\.png/);
      assert.ok(noted.lines[0].seen);
      for (const line of noted.lines) if (line.seen) assert.ok(line.fault, `a note seen among faults: ${line.text}`);

      // The × of a fault takes it away, the other faults stay.
      await page.click("#host-messages li:first-child button");
      const dismissed = await WaitFor(async () => {
        const listed = await Listed(page);
        return !listed.lines.some((l) => l.text === faults[0]) && listed;
      }, "the first fault taken away");
      assert.deepEqual(
        dismissed.lines.filter((l) => l.fault).map((l) => l.text),
        faults.slice(1),
      );
      // And the rest, until nothing stands: the list keeps its room, the picture its place.
      await WaitFor(async () => {
        const listed = await Listed(page);
        if (listed.lines.length === 0) return true;
        await page.click("#host-messages li:first-child button");
        return false;
      }, "every message gone");
      assert.equal((await Listed(page)).hidden, true);
      const boxes = await page.evaluate(() => [...window.pictureBoxes]);
      assert.equal(boxes.length, 1, `the picture was at ${boxes.join(", ")}`);
    } finally {
      await page.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
}
