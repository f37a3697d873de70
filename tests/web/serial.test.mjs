// SPDX-License-Identifier: GPL-2.0-or-later
// The box on Web Serial, against a stand-in port: the handshake at 9600 8N1, readings,
// bytes nobody asked for, the cable pulled and put back; the first visit, which asks how
// to start before the program looks for a box; a browser without Web Serial; and the box
// chosen in the page whatever port number the settings say.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { OpenPage, RunNative, State, StateAfterInput, WaitFor, dataDir, SharedBrowser } from "./support.mjs";

describe("the box on Web Serial", () => {
  const shared = SharedBrowser();

  const OpenSerialPage = (standIn) => OpenPage(shared.browser, `${shared.server.origin}/ondokei.html`, { standIn });
  const box = (page) => page.evaluate(() => ({ ...window.standIn }));

  test("connects, reads, ignores stray bytes, and finds the box again after unplugging", async () => {
    const page = await OpenSerialPage({ value: 150, granted: true });
    try {
      await WaitFor(async () => {
        const s = await State(page);
        return s?.DeviceMissing === 0 && s.PortReply === 150;
      }, "the first readings");
      const first = await box(page);
      assert.deepEqual(first.opens[0], {
        baudRate: 9600,
        dataBits: 8,
        stopBits: 1,
        parity: "none",
        flowControl: "none",
      });
      assert.equal(first.handshakes, 1);

      // Bytes the line adds after the answers are no readings: taken, each later reading
      // would read them.
      await page.evaluate(() => {
        window.standIn.stray = [7, 7, 7];
      });
      await WaitFor(async () => {
        const s = await State(page);
        assert.equal(s.PortReply, 150);
        assert.equal(s.DeviceMissing, 0);
        return (await box(page)).strayAnswers >= 10;
      }, "ten answers with stray bytes behind them");
      await page.evaluate(() => {
        window.standIn.stray = [];
      });

      // The cable pulled: the box is missing; put back, it answers again, with a new value.
      await page.evaluate(() => window.standIn.unplug());
      await WaitFor(async () => (await State(page)).DeviceMissing === -1, "the box counted missing");
      assert.ok(
        page.messages.some((m) => m.includes("the box on COM1 stopped answering")),
        page.messages.join("\n"),
      );
      // The teacher reads it in the page's list, as the window shows it in its band.
      await WaitFor(
        () =>
          page.$eval("#host-messages", (m) => !m.hidden && m.textContent.startsWith("ぴるんから返事がなくなりました")),
        "the lost box in the status line",
      );
      await page.evaluate(() => {
        window.standIn.value = 160;
        window.standIn.plug();
      });
      await WaitFor(async () => {
        const t = await State(page);
        return t.DeviceMissing === 0 && t.PortReply === 160;
      }, "the box back");
      assert.ok(
        page.messages.some((m) => m.includes("the box on COM1 answers again")),
        page.messages.join("\n"),
      );
      // The lost box's fault leaves the list once the box is back.
      await WaitFor(
        () => page.$eval("#host-messages", (m) => !m.textContent.includes("ぴるんから返事がなくなりました")),
        "the lost box gone from the status line",
      );
      const shown = (await State(page)).HostMessages;
      const lost = shown.findIndex((m) => m.startsWith("ぴるんから返事がなくなりました"));
      assert.ok(lost >= 0 && shown[lost + 1].startsWith("ぴるんとまたつながりました"), shown.join("\n"));
      assert.equal((await box(page)).handshakes, 2);
    } finally {
      await page.close();
    }
  });

  // The welcome question, and the program not started under it.
  async function Welcome(page) {
    const text = await WaitFor(() => page.$eval("#welcome", (w) => !w.hidden && w.textContent), "the question");
    assert.equal(await page.evaluate(() => window.ondokeiState()), null, "the program started under the question");
    return text;
  }

  test("a first visit asks how to start before any port prompt, and connects once the box is chosen", async () => {
    const page = await OpenSerialPage({ value: 100, granted: false });
    try {
      assert.match(await Welcome(page), /ぴるんをつなぐ/);
      // The chooser cancelled: said so, and asked again.
      await page.evaluate(() => {
        window.standIn.refuse = true;
      });
      await page.click("#welcome-connect");
      await WaitFor(() => page.$eval("#welcome-text", (t) => t.textContent.includes("えらばれませんでした")), "told");
      assert.equal(await page.$eval("#welcome", (w) => w.hidden), false);
      // Chosen: the program starts on the box and reads it, with no port prompt and no OK.
      await page.evaluate(() => {
        window.standIn.refuse = false;
      });
      await page.click("#welcome-connect");
      await WaitFor(async () => {
        const s = await State(page);
        return s?.DeviceMissing === 0 && s.PortReply === 100;
      }, "the box chosen and read");
      assert.equal((await State(page))["InputBox.Visible"], false);
      assert.equal(await page.$eval("#welcome", (w) => w.hidden), true);
      // Enter goes to the program, never to the chooser again.
      const choosers = (await box(page)).choosers;
      await page.keyboard.press("Enter");
      await StateAfterInput(page);
      assert.equal((await box(page)).choosers, choosers);
    } finally {
      await page.close();
    }
  });

  test("the practice box can be chosen at the first visit, and is remembered", async () => {
    const page = await OpenSerialPage({ value: 100, granted: false });
    try {
      await Welcome(page);
      await page.click("#welcome-practice");
      await WaitFor(async () => (await State(page))?.DeviceMissing === 0, "the simulated box");
      assert.equal(await page.$eval("#box", (s) => s.value), "sim:room");
      await page.reload();
      await WaitFor(async () => (await State(page))?.DeviceMissing === 0, "the simulated box again");
      assert.equal(await page.$eval("#welcome", (w) => w.hidden), true);
    } finally {
      await page.close();
    }
  });

  test("a browser without Web Serial says so once and offers the practice box, with no port prompt", async () => {
    const page = await OpenSerialPage(null);
    try {
      const text = await Welcome(page);
      assert.match(text, /ぴるん（シリアルポート）を使えません/);
      assert.match(text, /Chromebook/);
      assert.equal(await page.$eval("#welcome-connect", (b) => b.hidden), true);
      assert.equal(await page.$eval("#message", (m) => m.hidden), true, "said twice");
      assert.equal(await page.$eval("#choose-port", (b) => b.hidden), true);
      await page.click("#welcome-practice");
      await WaitFor(async () => (await State(page))?.DeviceMissing === 0, "the simulated box");
      const state = await State(page);
      assert.equal(state["InputBox.Visible"], false);
      assert.equal(await page.$eval("#box", (s) => s.value), "sim:room");
    } finally {
      await page.close();
    }
  });

  test("the box chosen in the page is the box, whatever Port= the settings file says", async () => {
    const file = join(dataDir, "port2/ONDO.TXT");
    const settings = readFileSync(file);
    const native = RunNative(["--sim"], "wait 100\nstate s.json\n", { "ONDO.TXT": settings });
    const page = await OpenSerialPage({ value: 120, granted: true });
    try {
      assert.equal(native.status, 0, native.stderr);
      const nativePort = JSON.parse(native.read("s.json")).PortNumber;
      assert.equal(nativePort, 2);
      await WaitFor(async () => (await State(page))?.DeviceMissing === 0, "the box on COM1");
      const input = await page.$("#settings");
      await input.uploadFile(file);
      await WaitFor(() => page.$eval("#kept", (k) => k.textContent.includes("ONDO.TXT")), "the kept file");
      await page.reload();
      await WaitFor(async () => {
        const s = await State(page);
        return s?.DeviceMissing === 0 && s.PortReply === 120;
      }, "the box read with Port=2");
      const state = await State(page);
      assert.equal(state.PortNumber, nativePort);
      assert.equal(state["InputBox.Visible"], false);
    } finally {
      await page.close();
      native.cleanUp();
    }
  });
});
