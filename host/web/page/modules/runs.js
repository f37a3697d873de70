// SPDX-License-Identifier: GPL-2.0-or-later
// The runs the program records, kept in the browser. The program writes each run into
// kRunsDirectory as it records it (the runs folder of the desktop), appending each sample;
// with every sample it hands the page what it appended, at its place in the file, and the
// page stores that as a piece of its own, so that a reload or a crash of the tab loses at
// most the sample being stored.
// At the start the pieces make the files again. The toolbar's 記録 lists the runs; a run's
// CSV file dropped onto the page opens as on the desktop.
import { Download } from "./picture.js";
import { Queue } from "./input.js";
import { kPageOpenRun } from "./program_constants.js";
import { KeepPiece, KeptPieces, ReplaceRun } from "./storage.js";

export const kRunsDirectory = "/runs";
const kOpenedDirectory = "/opened"; // runs dropped onto the page
const FS = () => globalThis.Module.FS;

let runsKept = false; // the kept runs are back in kRunsDirectory
const listeners = [];

// Calls `listener` whenever the kept runs change.
export function OnRunsChanged(listener) {
  listeners.push(listener);
}

function Changed() {
  for (const listener of listeners) listener();
}

// The runs that an earlier page kept (in the whole-folder store of the program's runtime),
// taken over once.
async function TakeOverFolderStore() {
  const kName = "/runs";
  if (!indexedDB.databases || !(await indexedDB.databases()).some((d) => d.name === kName)) return;
  const files = await new Promise((resolve) => {
    const request = indexedDB.open(kName);
    request.onerror = () => resolve([]);
    request.onsuccess = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains("FILE_DATA")) {
        db.close();
        resolve([]);
        return;
      }
      const all = db.transaction("FILE_DATA").objectStore("FILE_DATA").getAll();
      all.onsuccess = () => {
        db.close();
        resolve(all.result);
      };
      all.onerror = () => resolve([]);
    };
  });
  for (const file of files) {
    if (!file.contents || !file.path?.endsWith?.(".csv")) continue;
    await ReplaceRun(file.path.split("/").pop(), new TextDecoder().decode(file.contents));
  }
  indexedDB.deleteDatabase(kName);
}

// Puts the kept runs into kRunsDirectory, before the program starts.
export async function LoadRuns() {
  FS().mkdirTree(kRunsDirectory);
  try {
    await TakeOverFolderStore();
  } catch (error) {
    console.error(`ondokei: the runs kept before cannot be read: ${error}`);
  }
  const pieces = (await KeptPieces()).sort((a, b) => (a.run === b.run ? a.at - b.at : a.run < b.run ? -1 : 1));
  const texts = new Map();
  for (const piece of pieces) {
    const text = texts.get(piece.run) ?? "";
    // A piece that does not follow the kept text (a second writer) is left out.
    if (piece.at === text.length) texts.set(piece.run, text + piece.text);
  }
  for (const [name, text] of texts) {
    FS().writeFile(`${kRunsDirectory}/${name}`, text);
  }
  runsKept = true;
}

// Stores what the program appended to the file `name` of the run it records: `text`, at
// `at` in the file (0 for a file it wrote anew).
export function KeepRunPiece(name, at, text) {
  if (!runsKept) return;
  KeepPiece(name, at, text).catch(Complain);
  Changed();
}

function Complain(error) {
  console.error(`ondokei: the run cannot be kept in the browser: ${error}`);
}

// The kept runs, newest first: {name, path, samples, seconds, started}.
export function KeptRuns() {
  if (!runsKept) return [];
  const runs = [];
  for (const name of FS().readdir(kRunsDirectory)) {
    if (!name.endsWith(".csv")) continue;
    const path = `${kRunsDirectory}/${name}`;
    const lines = RunText({ path })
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

export function DownloadRun(run) {
  const blob = new Blob([FS().readFile(run.path)], { type: "text/csv" });
  const url = URL.createObjectURL(blob);
  Download(run.name, url);
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// As a file dropped onto the window: shown when the program is stopped.
export const OpenRun = (run) => Queue({ kind: kPageOpenRun, text: run.path });

export async function DeleteRun(run) {
  FS().unlink(run.path);
  await ReplaceRun(run.name);
  Changed();
}

// A run's file dropped onto the page (or chosen with the settings files) opens as on the
// desktop.
export async function OpenRunFile(file) {
  FS().mkdirTree(kOpenedDirectory);
  const path = `${kOpenedDirectory}/${file.name.replace(/[/\\]/g, "_")}`;
  FS().writeFile(path, new Uint8Array(await file.arrayBuffer()));
  Queue({ kind: kPageOpenRun, text: path });
}

// Takes in the runs that other tabs of the page kept since this one loaded them (or kept
// on with), all but `own`, this tab's current run: so that the list shows them and a new
// run's file is never given the name of one of them. True when one came in.
export async function TakeOthersRuns(own) {
  if (!runsKept) return false;
  const texts = new Map();
  const pieces = (await KeptPieces()).sort((a, b) => a.at - b.at);
  for (const piece of pieces) {
    if (piece.run === own) continue;
    const text = texts.get(piece.run) ?? "";
    if (piece.at === text.length) texts.set(piece.run, text + piece.text);
  }
  let came = false;
  for (const [name, text] of texts) {
    const path = `${kRunsDirectory}/${name}`;
    let size = -1;
    try {
      size = FS().stat(path).size;
    } catch {
      // not here yet
    }
    if (size === text.length) continue;
    FS().writeFile(path, text);
    came = true;
  }
  if (came) Changed();
  return came;
}
