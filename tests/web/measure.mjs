// The page's figures for docs/performance.md: its first frame after loading, the CPU it
// takes while recording (the simulated box, 56.4 Hz timers on the real clock), and the
// bytes it downloads. Run: node tests/web/measure.mjs [SECONDS, default 60] (after
// scripts/test-web has built).
import { readdirSync, readFileSync } from "node:fs";
import { Launch, Serve, WaitFor } from "./support.mjs";

// The CPU time, in seconds, of Chromium and every process under it, and of its renderer
// processes alone (those that run pages), from /proc (whose times count in ticks of 1/100 s
// on Linux).
function ChromiumCpuSeconds(rootPid) {
  const processes = new Map();
  for (const pid of readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const renderer = readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer");
      processes.set(Number(pid), {
        parent: Number(fields[1]),
        cpu: (Number(fields[11]) + Number(fields[12])) / 100,
        renderer,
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
  let total = 0,
    renderer = 0;
  for (const pid of ours) {
    const p = processes.get(pid);
    total += p?.cpu || 0;
    if (p?.renderer) renderer += p.cpu;
  }
  return { total, renderer };
}

const server = await Serve();
const browser = await Launch();
const page = await browser.newPage();
await page.setViewport({ width: 1280, height: 900 });
const bytes = new Map();
page.on("response", async (response) => {
  try {
    bytes.set(response.url(), (await response.buffer()).length);
  } catch {
    // A response without a body (a redirect).
  }
});
const started = Date.now();
await page.goto(`${server.origin}/?sim=heating`);
const firstFrame = await WaitFor(() => page.evaluate(() => ondokeiPage.firstFrameMillis()), "the first frame");
const loaded = Date.now() - started;
await new Promise((ok) => setTimeout(ok, 2000));
const requestsAtLoad = server.requests.length;

// Start: the Start button's text cell (column 70, row 19) on the canvas.
const rect = await page.$eval("#screen", (c) => {
  const r = c.getBoundingClientRect();
  return { x: r.left, y: r.top, w: r.width, h: r.height };
});
await page.mouse.click(rect.x + (70.5 * 8 * rect.w) / 640, rect.y + (19.5 * 16 * rect.h) / 400);
await WaitFor(
  async () => (await page.evaluate(() => ondokeiPage.requestState("started")))["Pirun.Start.Caption"] === "ストップ",
  "recording",
);
await new Promise((ok) => setTimeout(ok, 2000));

const seconds = Number(process.argv[2] || 60);
const m0 = await page.metrics();
const c0 = ChromiumCpuSeconds(browser.process().pid);
await new Promise((ok) => setTimeout(ok, seconds * 1000));
const m1 = await page.metrics();
const c1 = ChromiumCpuSeconds(browser.process().pid);
const state = await page.evaluate(() => ondokeiPage.requestState("end"));

const total = [...bytes.values()].reduce((a, b) => a + b, 0);
console.log(`first frame: ${firstFrame.toFixed(0)} ms after navigation start (goto took ${loaded} ms)`);
console.log(
  `recording ${seconds} s (${state.SampleCount} samples): page main thread ${((100 * (m1.TaskDuration - m0.TaskDuration)) / seconds).toFixed(2)} % of a core, ` +
    `script ${((100 * (m1.ScriptDuration - m0.ScriptDuration)) / seconds).toFixed(2)} %; renderer process ${((100 * (c1.renderer - c0.renderer)) / seconds).toFixed(2)} %; all of Chromium ${((100 * (c1.total - c0.total)) / seconds).toFixed(2)} %`,
);
console.log(`downloaded: ${total} bytes in ${bytes.size} files`);
for (const [url, n] of bytes) console.log(`  ${n}\t${url.replace(server.origin, "")}`);
console.log(`requests after loading: ${server.requests.length - requestsAtLoad}`);
await browser.close();
server.close();
