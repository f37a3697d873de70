// SPDX-License-Identifier: GPL-2.0-or-later
// The toolbar's list of the kept runs (記録): each with its start, length and samples, to
// download, open or delete. The run being recorded cannot be deleted; deleting another
// asks first.
import { Say } from "./message.js";
import { State } from "./program.js";
import { DeleteRun, DownloadRun, KeptRuns, OnRunsChanged, OpenRun, TakeOthersRuns } from "./runs.js";
import { Length } from "./lifecycle.js";
import { OthersRuns, kOthersRunText } from "./run_owner.js";

const $ = (id) => document.getElementById(id);
let showSoon = null;

// The file name of the run being recorded, or null.
export function RecordingRun() {
  const state = State();
  if (!state?.["Pirun.Timer2.Enabled"] || !state.RunFile) return null;
  return state.RunFile.split("/").pop();
}

function AddButton(cell, label, onClick) {
  const b = document.createElement("button");
  b.type = "button";
  b.textContent = label;
  b.addEventListener("click", onClick);
  cell.appendChild(b);
  return b;
}

async function AskAndDelete(run) {
  const what = `${run.started} からの記録（${Length(run.seconds)}、${run.samples} 点）`;
  if (RecordingRun() === run.name || (await OthersRuns()).has(run.name)) return; // started meanwhile
  if (!window.confirm(`${what}を消しますか？ 消した記録はもどせません。`)) return;
  await DeleteRun(run);
  Say(`${what}を消しました。`);
}

export function ShowRuns() {
  if ($("runs").hidden) return;
  const list = $("run-list");
  list.textContent = "";
  const runs = KeptRuns();
  const recording = RecordingRun();
  const removes = new Map(); // a run's name: its delete button
  $("no-runs").hidden = runs.length > 0;
  $("run-table").hidden = runs.length === 0;
  for (const run of runs) {
    const row = list.insertRow();
    for (const text of [run.started, Length(run.seconds), `${run.samples}`]) row.insertCell().textContent = text;
    const actions = row.insertCell();
    AddButton(actions, "ダウンロード", () => DownloadRun(run));
    AddButton(actions, "ひらく", () => OpenRun(run));
    const remove = AddButton(actions, "けす", () => AskAndDelete(run));
    if (run.name === recording) {
      remove.disabled = true;
      remove.title = "いま記録している記録は消せません。ストップしてから消してください。";
      row.classList.add("recording");
    }
    removes.set(run.name, remove);
  }
  DisableOthersRuns(removes);
}

// The delete buttons of the runs that other tabs of the page record (or have stopped and
// not reset): disabled.
async function DisableOthersRuns(removes) {
  for (const name of await OthersRuns().catch(() => [])) {
    const remove = removes.get(name);
    if (!remove) continue;
    remove.disabled = true;
    remove.title = kOthersRunText;
  }
}

// Shows the list again within a second of a change, while it is open.
function ShowSoon() {
  if (showSoon || $("runs").hidden) return;
  showSoon = setTimeout(() => {
    showSoon = null;
    ShowRuns();
  }, 1000);
}

// After every frame: the list follows the recording (its delete buttons) while it is open.
export const FollowRecording = () => ShowSoon();

export function SetUpRunList() {
  OnRunsChanged(ShowSoon);
  $("show-runs").addEventListener("click", () => {
    const runs = $("runs");
    runs.hidden = !runs.hidden;
    $("show-runs").setAttribute("aria-expanded", String(!runs.hidden));
    ShowRuns();
    // What the other tabs of the page kept since: shown as it comes in.
    if (!runs.hidden) TakeOthersRuns(State()?.RunFile?.split("/").pop() ?? "").catch(() => {});
  });
}
