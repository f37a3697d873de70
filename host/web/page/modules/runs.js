// SPDX-License-Identifier: GPL-2.0-or-later
// The runs the program records, kept in the browser. The program writes each run into
// kRunsDirectory as it records it (the runs folder of the desktop), appending each sample;
// the program tells the page of every sample, and the page stores what was appended, as a
// piece of its own, so that a reload or a crash of the tab loses at most the sample being
// stored.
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
const keptBytes = new Map(); // a run's file name: how much of it is kept
let lastRun = ""; // the file name of the run recorded at the last KeepNewSamples
const decoder = new TextDecoder();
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
    keptBytes.set(name, text.length);
  }
  runsKept = true;
}

// Stores what the program appended to the run it records (told after each sample, and
// when the run ends or another is loaded; `current` is the path of the run's file, or ""
// before its first sample): only the file of the current run, and the one before it,
// once, when the run has ended or moved to a new file, are looked at.
export function KeepNewSamples(current) {
  if (!runsKept) return;
  const name = current.startsWith(`${kRunsDirectory}/`) ? current.slice(kRunsDirectory.length + 1) : "";
  let changed = name !== "" && KeepFile(name);
  if (lastRun !== name) {
    if (lastRun !== "" && KeepFile(lastRun)) changed = true;
    lastRun = name;
  }
  if (changed) Changed();
}

// Stores what the program appended to any of its runs (when the page goes).
export function KeepAllSamples() {
  if (!runsKept) return;
  let changed = false;
  for (const name of FS().readdir(kRunsDirectory)) {
    if (name.endsWith(".csv") && KeepFile(name)) changed = true;
  }
  if (changed) Changed();
}

// Stores what was appended to the run's file `name` since it was last kept; a file that
// became shorter (written anew) is stored anew. False when there was nothing to store.
function KeepFile(name) {
  const path = `${kRunsDirectory}/${name}`;
  let size;
  try {
    size = FS().stat(path).size;
  } catch {
    return false; // removed meanwhile
  }
  const kept = keptBytes.get(name) ?? 0;
  if (size === kept) return false;
  keptBytes.set(name, size);
  if (size < kept) {
    ReplaceRun(name, FS().readFile(path, { encoding: "utf8" })).catch(Complain);
    return true;
  }
  const bytes = new Uint8Array(size - kept);
  const stream = FS().open(path, "r");
  try {
    FS().read(stream, bytes, 0, bytes.length, kept);
  } finally {
    FS().close(stream);
  }
  KeepPiece(name, kept, decoder.decode(bytes)).catch(Complain);
  return true;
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
  keptBytes.delete(run.name);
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
    if (keptBytes.get(name) === text.length) continue;
    FS().writeFile(`${kRunsDirectory}/${name}`, text);
    keptBytes.set(name, text.length);
    came = true;
  }
  if (came) Changed();
  return came;
}
