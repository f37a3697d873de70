// SPDX-License-Identifier: GPL-2.0-or-later
// The runs the program records, kept in the browser: the program writes each run into
// kRunsDirectory as it records it (the runs folder of the desktop); that folder lives in
// IndexedDB. A frame follows every sample, so a frame asks for the folder to be stored, at
// most every five seconds, and leaving the page stores it at once. The toolbar's 記録
// lists them; a run's CSV file dropped onto the page opens as on the desktop.
import { Download } from "./picture.js";
import { Queue } from "./input.js";
import { kPageOpenRun } from "./program_constants.js";

export const kRunsDirectory = "/runs";
const kOpenedDirectory = "/opened"; // runs dropped onto the page
const $ = (id) => document.getElementById(id);
const FS = () => globalThis.Module.FS;

let keepTimer = null;
let runsKept = false; // kRunsDirectory is mounted and read back

export function KeepRunsSoon() {
  if (!runsKept || keepTimer) return;
  keepTimer = setTimeout(() => {
    keepTimer = null;
    KeepRuns();
  }, 5000);
}

export function KeepRuns() {
  return new Promise((resolve) => {
    FS().syncfs(false, (error) => {
      if (error) console.error(`ondokei: the runs cannot be kept in the browser: ${error}`);
      ShowRuns();
      resolve();
    });
  });
}

export async function MountRuns() {
  FS().mkdirTree(kRunsDirectory);
  FS().mount(FS().filesystems.IDBFS, {}, kRunsDirectory);
  await new Promise((resolve) =>
    FS().syncfs(true, (error) => {
      if (error) console.error(`ondokei: the kept runs cannot be read: ${error}`);
      resolve();
    }),
  );
  runsKept = true;
  window.addEventListener("pagehide", () => KeepRuns());
}

// The kept runs, newest first: {name, path, samples, seconds, started}.
export function KeptRuns() {
  const runs = [];
  for (const name of FS().readdir(kRunsDirectory)) {
    if (!name.endsWith(".csv")) continue;
    const path = `${kRunsDirectory}/${name}`;
    const lines = FS()
      .readFile(path, { encoding: "utf8" })
      .split("\n")
      .filter((l) => l);
    const last = lines.length > 1 ? lines[lines.length - 1].split(",") : null;
    const m = /^(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})/.exec(name);
    runs.push({
      name,
      path,
      samples: Math.max(0, lines.length - 1),
      seconds: last ? Number(last[2]) : 0,
      started: m ? `${m[1]}/${m[2]}/${m[3]} ${m[4]}:${m[5]}:${m[6]}` : name,
    });
  }
  return runs.sort((a, b) => (a.name < b.name ? 1 : -1));
}

export const RunText = (run) => FS().readFile(run.path, { encoding: "utf8" });

function Length(seconds) {
  const s = Math.round(seconds);
  return s >= 60 ? `${Math.floor(s / 60)}分${s % 60}秒` : `${s}秒`;
}

function AddButton(cell, label, onClick) {
  const b = document.createElement("button");
  b.type = "button";
  b.textContent = label;
  b.addEventListener("click", onClick);
  cell.appendChild(b);
}

export function ShowRuns() {
  if (!runsKept) return;
  const list = $("run-list");
  list.textContent = "";
  const runs = KeptRuns();
  $("no-runs").hidden = runs.length > 0;
  for (const run of runs) {
    const row = list.insertRow();
    for (const text of [run.started, Length(run.seconds), `${run.samples}`]) row.insertCell().textContent = text;
    const actions = row.insertCell();
    AddButton(actions, "ダウンロード", () => {
      const blob = new Blob([FS().readFile(run.path)], { type: "text/csv" });
      const url = URL.createObjectURL(blob);
      Download(run.name, url);
      setTimeout(() => URL.revokeObjectURL(url), 10000);
    });
    // As a file dropped onto the window: shown when the program is stopped.
    AddButton(actions, "ひらく", () => Queue({ kind: kPageOpenRun, text: run.path }));
    AddButton(actions, "けす", async () => {
      FS().unlink(run.path);
      await KeepRuns();
    });
  }
}

// A run's file dropped onto the page (or chosen with the settings files) opens as on the
// desktop.
export async function OpenRunFile(file) {
  FS().mkdirTree(kOpenedDirectory);
  const path = `${kOpenedDirectory}/${file.name.replace(/[/\\]/g, "_")}`;
  FS().writeFile(path, new Uint8Array(await file.arrayBuffer()));
  Queue({ kind: kPageOpenRun, text: path });
}
