// The box on Web Serial, against a stand-in port: the handshake at 9600 8N1, readings,
// bytes nobody asked for, the cable pulled and put back; the input box that asks for the
// box until one is chosen; and a browser without Web Serial.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { Launch, OpenPage, Serve, State, WaitFor } from "./support.mjs";

describe("the box on Web Serial", () => {
  let browser, server;
  before(async () => {
    browser = await Launch();
    server = await Serve();
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });

  const OpenSerialPage = (standIn) => OpenPage(browser, `${server.origin}/ondokei.html`, { standIn });
  const box = (page) => page.evaluate(() => ({ ...window.standIn }));

  test("connects, reads, ignores stray bytes, and finds the box again after unplugging", async () => {
    const page = await OpenSerialPage({ value: 150, granted: true });
    try {
      await WaitFor(async () => {
        const s = await State(page);
        return s.DeviceMissing === 0 && s.PortReply === 150;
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
      assert.equal((await box(page)).handshakes, 2);
    } finally {
      await page.close();
    }
  });

  test("asks for the box until the user chooses one", async () => {
    const page = await OpenSerialPage({ value: 100, granted: false });
    try {
      await WaitFor(async () => (await State(page))["InputBox.Visible"] === true, "the port input box");
      // The toolbar's button: the browser's port chooser grants the box.
      await page.click("#choose-port");
      await page.focus("#keys");
      await page.keyboard.press("Enter");
      await WaitFor(async () => {
        const s = await State(page);
        return s.DeviceMissing === 0 && s.PortReply === 100 && !s["InputBox.Visible"];
      }, "the box chosen and read");
    } finally {
      await page.close();
    }
  });

  test("a browser without Web Serial is told so and offered the simulated box", async () => {
    const page = await OpenSerialPage(null);
    try {
      const message = await WaitFor(() => page.$eval("#message", (m) => !m.hidden && m.textContent), "the message");
      assert.match(message, /ぴるん（シリアルポート）を使えません/);
      assert.match(message, /れんしゅう用の箱で始める/);
      assert.equal(await page.$eval("#choose-port", (b) => b.hidden), true);
      await Promise.all([page.waitForNavigation(), page.click("#message button")]);
      await WaitFor(async () => (await State(page)).DeviceMissing === 0, "the simulated box");
      assert.equal(await page.$eval("#box", (s) => s.value), "sim:room");
    } finally {
      await page.close();
    }
  });
});
