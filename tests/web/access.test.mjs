// SPDX-License-Identifier: GPL-2.0-or-later
// The page by keyboard, touch and assistive tools: Tab moves inside the picture, Esc leaves
// it for the toolbar and Tab comes back, the settings-file control is a named button, focus is always visible,
// and the picture takes the keys without a caret: a tap on it brings up the on-screen
// keyboard only for a text box. Every key the program has a name for, the page sends.
import assert from "node:assert/strict";
import { test } from "node:test";
import { _keyDefinitions } from "puppeteer-core/internal/common/USKeyboardLayout.js";

import { CellPoint, FirstFrame, OpenPage, StateAfterInput, WaitFor, SharedBrowser } from "./support.mjs";

const shared = SharedBrowser();

// The focused element, and whether the page shows where it is.
const Focus = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    const stage = getComputedStyle(document.getElementById("stage"));
    const picture = element.id === "stage" || element.id === "keys";
    const shown = picture ? stage.boxShadow !== "none" : style.outlineStyle !== "none";
    // An editable element blinks a caret, and brings up a touch screen's keyboard.
    return {
      id: element.id,
      tag: element.tagName,
      shown,
      editable: element.matches("textarea, input, [contenteditable]"),
    };
  });

test("Tab moves inside the picture; Esc leaves it for the toolbar, whose last Tab comes back", async () => {
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim`);
  try {
    await FirstFrame(page);
    assert.deepEqual(await Focus(page), {
      id: "stage",
      tag: "MAIN",
      shown: true,
      editable: false,
    });
    // Tab and Shift+Tab are the program's: the picture keeps the keys.
    for (const key of ["Tab", "Tab", "Shift+Tab"]) {
      if (key === "Shift+Tab") await page.keyboard.down("Shift");
      await page.keyboard.press("Tab");
      if (key === "Shift+Tab") await page.keyboard.up("Shift");
      assert.equal((await Focus(page)).id, "stage", key);
    }
    // Esc, with no box of the program open, goes to the toolbar; Tab walks it, and from its
    // last control comes back into the picture.
    await page.keyboard.press("Escape");
    const seen = [];
    for (let i = 0; i < 40; ++i) {
      const focus = await Focus(page);
      assert.ok(focus.shown, `focus not shown on ${focus.tag}#${focus.id}`);
      seen.push(focus.id);
      if (focus.id === "stage") break;
      await page.keyboard.press("Tab");
    }
    assert.equal(seen[0], "box", seen.join(" "));
    assert.ok(seen.includes("settings-button") && seen.includes("full-screen"), seen.join(" "));
    assert.equal(seen[seen.length - 1], "stage", `never back to the picture: ${seen.join(" ")}`);
  } finally {
    await page.close();
  }
});

test("in the settings dialog Esc is the program's and cancels it", async () => {
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim`);
  try {
    await FirstFrame(page);
    // Shift+Tab from スタート reaches せってい (リセット is hidden while nothing is recorded);
    // Enter opens the dialog.
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    await page.keyboard.press("Enter");
    await WaitFor(async () => (await StateAfterInput(page))["Fsettei.Visible"], "the settings dialog");
    await page.keyboard.press("Escape");
    const after = await StateAfterInput(page);
    assert.equal(after["Fsettei.Visible"], false);
    assert.equal(after["Pirun.Visible"], true);
    assert.equal((await Focus(page)).id, "stage");
  } finally {
    await page.close();
  }
});

test("the settings-file control is a button named in the accessibility tree, and opens the file chooser", async () => {
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim`);
  try {
    await FirstFrame(page);
    const tree = await page.accessibility.snapshot({ interestingOnly: true });
    const buttons = [];
    const walk = (node) => {
      if (node.role === "button") buttons.push(node.name);
      for (const child of node.children || []) walk(child);
    };
    walk(tree);
    assert.ok(buttons.includes("設定ファイル"), buttons.join(", "));
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#settings-button")]);
    assert.equal(chooser.isMultiple(), true);
    await chooser.cancel();
    // By keyboard too (headless Chromium opens no chooser for a synthetic key: the
    // file field's click shows that it would).
    await page.evaluate(() => {
      window.chooserAsked = 0;
      document.getElementById("settings").addEventListener("click", () => ++window.chooserAsked);
    });
    await page.focus("#settings-button");
    await page.keyboard.press("Enter");
    assert.equal(await page.evaluate(() => window.chooserAsked), 1);
  } finally {
    await page.close();
  }
});

test("a tap on the picture brings up the on-screen keyboard only where a text box has the focus", async () => {
  const page = await OpenPage(shared.browser, `${shared.server.origin}/?sim`, {
    viewport: { width: 800, height: 1280, hasTouch: true, isMobile: true },
  });
  const tap = async (col, row) => {
    const { x, y } = await CellPoint(page, col, row);
    await page.touchscreen.tap(x, y);
    await StateAfterInput(page);
  };
  try {
    await FirstFrame(page);
    await tap(30, 10); // the chart
    assert.deepEqual(await Focus(page), {
      id: "stage",
      tag: "MAIN",
      shown: true,
      editable: false,
    });
    await tap(71, 13); // せってい: the settings dialog
    await WaitFor(async () => (await StateAfterInput(page))["Fsettei.Visible"], "the settings dialog");
    await tap(47, 7); // its highest value's text box
    await WaitFor(async () => (await Focus(page)).editable, "the text field for the text box");
    // Typed text goes into the program's text box.
    await page.keyboard.type("35");
    await WaitFor(async () => (await StateAfterInput(page))["Fsettei.Text1.Text"].endsWith("35"), "the typed text");
  } finally {
    await page.close();
  }
});

// The program's key names come into the page from machine/key_names.h; the keys that the
// browser names otherwise the page maps itself. A name on either side that the other
// lacks leaves a key the page cannot send.
test("the page sends every key the program names, from a key of the keyboard", async () => {
  const page = await OpenPage(shared.browser, `${shared.server.origin}/modules/key_names.js`);
  try {
    const keys = Object.values(_keyDefinitions).map(({ key, code }) => ({
      key,
      code: code ?? "",
    }));
    // (The modules are the page's, imported in the page.)
    const modules = ["/modules/program_constants.js", "/modules/key_names.js"];
    const { names, sent, mapped } = await page.evaluate(
      async (keys, [constants, keyNames]) => {
        const { kKeyNames } = await import(constants);
        const { KeyName, kBrowserNames } = await import(keyNames);
        return {
          names: kKeyNames,
          sent: keys.map((key) => KeyName(key)),
          mapped: [...kBrowserNames.values()],
        };
      },
      keys,
      modules,
    );
    assert.ok(names.includes("Enter") && names.includes("F12"), names.join(" "));
    assert.deepEqual(
      names.filter((name) => !sent.includes(name)),
      [],
      "named by the program, sent by no key",
    );
    assert.deepEqual(
      mapped.filter((name) => !names.includes(name)),
      [],
      "mapped to by the page, not named by the program",
    );
  } finally {
    await page.close();
  }
});
