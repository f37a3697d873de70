// SPDX-License-Identifier: GPL-2.0-or-later
// The page's script runs give the native headless run's screens, pixel for pixel, and its
// state files, for the same script.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import {
  DataUrlBytes,
  DecodePng,
  Launch,
  PictureDifference,
  RunNative,
  Serve,
  WaitFor,
  dataDir,
  sourceDir,
} from "./support.mjs";

const cases = [
  {
    name: "the demo",
    sim: "heating",
    script: readFileSync(join(sourceDir, "docs/demo.script")),
    files: {},
  },
  {
    name: "threshold messages",
    sim: "heating",
    script: readFileSync(join(dataDir, "threshold.script")),
    files: { "ONDO.TXT": readFileSync(join(dataDir, "ONDO.TXT")) },
  },
];

// The names a script writes its screenshots and states under.
function Outputs(script, command) {
  return script
    .toString("utf8")
    .split("\n")
    .map((line) => line.trim().split(/\s+/))
    .filter((words) => words[0] === command)
    .map((words) => words[1]);
}

describe("the page runs a script as the native headless run does", () => {
  let browser;
  before(async () => {
    browser = await Launch();
  });
  after(async () => {
    await browser?.close();
  });

  for (const c of cases) {
    test(c.name, async () => {
      const native = RunNative([`--sim=${c.sim}`], c.script, c.files);
      try {
        assert.equal(native.status, 0, native.stderr);
        const extra = { "/data/run.script": c.script };
        for (const [name, bytes] of Object.entries(c.files)) extra[`/data/${name}`] = bytes;
        const server = await Serve(extra);
        const page = await browser.newPage();
        try {
          const files = Object.keys(c.files)
            .map((name) => `&file=/data/${name}`)
            .join("");
          await page.goto(`${server.origin}/ondokei.html?sim=${c.sim}&script=/data/run.script${files}`);
          const run = await WaitFor(
            () => page.evaluate(() => window.ondokeiRun?.done && window.ondokeiRun),
            "the script run",
          );
          assert.equal(run.exitCode, native.status);

          const screenshots = Outputs(c.script, "screenshot");
          assert.ok(screenshots.length > 0);
          assert.deepEqual(Object.keys(run.screenshots).sort(), [...new Set(screenshots)].sort());
          for (const name of screenshots) {
            const ours = DecodePng(DataUrlBytes(run.screenshots[name]));
            const theirs = DecodePng(native.read(name));
            assert.equal(ours.width, 640);
            assert.equal(ours.height, 400);
            assert.equal(PictureDifference(ours, theirs), null, name);
          }
          // After the run, window.ondokeiState() holds the program's last state: that of a
          // script's last command, where that is a state, once the program has ended.
          const last = await page.evaluate(() => window.ondokeiState());
          assert.equal(last.Running, false);
          const lines = c.script.toString("utf8").trimEnd().split("\n");
          const final = lines[lines.length - 1].trim().split(/\s+/);
          if (final[0] === "state") assert.deepEqual(last, { ...JSON.parse(native.read(final[1])), Running: false });
          const states = Outputs(c.script, "state");
          assert.deepEqual(Object.keys(run.states).sort(), [...new Set(states)].sort());
          for (const name of states) {
            assert.deepEqual(run.states[name], JSON.parse(native.read(name)), name);
          }
        } finally {
          await page.close();
          server.close();
        }
      } finally {
        native.cleanUp();
      }
    });
  }
});
