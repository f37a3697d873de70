// SPDX-License-Identifier: GPL-2.0-or-later
// The page's figures for docs/performance.md: its first frame after loading, the CPU its
// renderer process takes while recording, side by side with the peer page (peer.html: a
// plain page with one chart canvas) in a second browser with the same flags and window,
// and the bytes a first visit transfers. Run, after scripts/test-web has built the page:
//   node bench/web/measure.mjs [SECONDS, default 60] [--long] [--after SECONDS] [--floor] [--hidden]
// --long records on from a kept run of 9 900 samples, so that the run reaches 10 001.
// --floor measures floor.html too, in a third browser: the page's wake-ups, frames and stored
// samples without its program, the lowest the page can cost with them.
// --after starts measuring that long after the recording started (default 2 s): the first
// minute includes the browser's compiling of the program's busiest functions for speed.
import { readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { ClickCell, FirstFrame, Launch, Serve, State, WaitFor, kStartCell } from "../../tests/web/support.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const afterAt = args.indexOf("--after");
const after = afterAt >= 0 ? Number(args[afterAt + 1]) : 2;
const seconds = Number(args.find((a, i) => /^\d+$/.test(a) && i !== afterAt + 1) || 60);
const long = args.includes("--long");
const floor = args.includes("--floor");
// --hidden measures the page recording in a hidden tab (another tab in front), with
// Chromium's own throttling of hidden tabs on in every browser.
const hidden = args.includes("--hidden");
const kWindow = { width: 1366, height: 768 };

// The CPU time, in seconds, of the renderer processes under the browser process `rootPid`,
// from /proc (in ticks of 1/100 s on Linux): `all` of them, and `pages`, those that run
// pages (all but the renderer of the browser's own WebUI, which each browser has).
function RendererCpuSeconds(rootPid) {
  const processes = new Map();
  for (const pid of readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      // (Chromium writes its processes' command lines as one text, split by spaces.)
      const command = readFileSync(`/proc/${pid}/cmdline`, "utf8").split(/[\0 ]/);
      processes.set(Number(pid), {
        parent: Number(fields[1]),
        cpu: (Number(fields[11]) + Number(fields[12])) / 100,
        renderer: command.includes("--type=renderer"),
        webui: command.includes("--top-chrome-webui"),
      });
    } catch {
      // The process has ended meanwhile.
    }
  }
  const ours = new Set([rootPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, p] of processes) {
      if (!ours.has(pid) && ours.has(p.parent)) {
        ours.add(pid);
        grew = true;
      }
    }
  }
  const cpu = { all: 0, pages: 0 };
  for (const pid of ours) {
    const p = processes.get(pid);
    if (!p?.renderer) continue;
    cpu.all += p.cpu;
    if (!p.webui) cpu.pages += p.cpu;
  }
  return cpu;
}

// A run's file of `rows` samples, a reading every half second.
function RunFile(rows) {
  const start = Date.now() - rows * 500;
  const lines = ["sample,time,seconds,celsius"];
  for (let i = 0; i < rows; ++i) {
    const t = new Date(start + i * 500);
    const local = new Date(t.getTime() - t.getTimezoneOffset() * 60000).toISOString().slice(0, 19);
    lines.push(`${i},${local},${(i / 2).toFixed(1)},${(20 + i / 1000).toFixed(2)}`);
  }
  return `${lines.join("\n")}\n`;
}

const server = await Serve({
  "/bench/peer.html": readFileSync(join(here, "peer.html")),
  "/bench/peer.js": readFileSync(join(here, "peer.js")),
  "/bench/stage.css": readFileSync(join(here, "stage.css")),
  "/bench/floor.html": readFileSync(join(here, "floor.html")),
  "/bench/floor.js": readFileSync(join(here, "floor.js")),
});
const launchArgs = [`--window-size=${kWindow.width},${kWindow.height}`];
const throttling = { throttled: hidden };
const browsers = await Promise.all([
  Launch(launchArgs, throttling),
  Launch(launchArgs, throttling),
  ...(floor ? [Launch(launchArgs, throttling)] : []),
]);
const [ours, theirs, lowest] = browsers;
const page = await ours.newPage();
const peer = await theirs.newPage();
const floorPage = floor ? await lowest.newPage() : null;
for (const p of [page, peer, floorPage]) await p?.setViewport(kWindow);

const bytesBefore = server.bytes;
await page.goto(`${server.origin}/?sim=heating`);
const firstFrame = await FirstFrame(page);
await page.evaluate(async () => await navigator.serviceWorker.ready);
await new Promise((ok) => setTimeout(ok, 2000));
const transferred = server.bytes - bytesBefore;
const PageRequests = () => server.requests.filter((r) => !r.startsWith("/bench/")).length;
const requestsAtLoad = PageRequests();

if (long) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#settings-button")]);
  const file = join(tmpdir(), `ondokei-9900-${process.pid}.csv`);
  writeFileSync(file, RunFile(9900));
  await chooser.accept([file]);
  await WaitFor(async () => (await State(page)).SampleCount === 9900, "the run of 9 900 samples opened");
  rmSync(file);
}
await ClickCell(page, ...kStartCell);
await WaitFor(async () => (await State(page))["Pirun.Timer2.Enabled"], "recording");
await peer.goto(`${server.origin}/bench/peer.html`);
await floorPage?.goto(`${server.origin}/bench/floor.html`);
if (hidden) {
  const front = await ours.newPage();
  await front.goto("about:blank");
  await front.bringToFront();
  await WaitFor(() => page.evaluate(() => document.visibilityState === "hidden"), "the page hidden");
}
await new Promise((ok) => setTimeout(ok, after * 1000));

// (The state is asked for outside the measured time: the page writes it as JSON.)
const samples0 = (await State(page)).SampleCount;
const m0 = await page.metrics();
const Cpu = () => browsers.map((b) => RendererCpuSeconds(b.process().pid));
const c0 = Cpu();
await new Promise((ok) => setTimeout(ok, seconds * 1000));
const m1 = await page.metrics();
const c1 = Cpu();
const samples1 = (await State(page)).SampleCount;

const percent = (a, b) => ((100 * (b - a)) / seconds).toFixed(2);
const pageCpu = percent(c0[0].all, c1[0].all);
const peerCpu = percent(c0[1].all, c1[1].all);
const pageOwn = percent(c0[0].pages, c1[0].pages);
const peerOwn = percent(c0[1].pages, c1[1].pages);
console.log(
  `window ${kWindow.width} x ${kWindow.height}, ${seconds} s from ${after} s after the recording started${long ? ", from a kept run of 9 900 samples" : ""}${hidden ? ", the page in a hidden tab" : ""}`,
);
console.log(`first frame: ${firstFrame.toFixed(0)} ms after navigation start`);
console.log(
  `recording (samples ${samples0} to ${samples1}): renderer process ${pageCpu} % of a core, page main thread ${percent(m0.TaskDuration, m1.TaskDuration)} %`,
);
console.log(`peer page: renderer process ${peerCpu} % of a core`);
console.log(`ratio: ${(pageCpu / peerCpu).toFixed(2)}`);
console.log(
  `the pages' renderer processes alone (without the browser's WebUI renderer): ${pageOwn} % against ${peerOwn} %, ratio ${(pageOwn / peerOwn).toFixed(2)}`,
);
if (floor) {
  const floorCpu = percent(c0[2].all, c1[2].all);
  const floorOwn = percent(c0[2].pages, c1[2].pages);
  console.log(
    `the page's wake-ups without its program (floor.html): ${floorCpu} % of a core, ratio ${(floorCpu / peerCpu).toFixed(2)}; its renderer alone ${floorOwn} %, ratio ${(floorOwn / peerOwn).toFixed(2)}`,
  );
}
console.log(`first visit transferred: ${transferred} bytes (bodies, service worker's fetches included)`);
console.log(`the page's requests after loading: ${PageRequests() - requestsAtLoad}`);
await Promise.all(browsers.map((b) => b.close()));
server.close();
