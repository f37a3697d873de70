// SPDX-License-Identifier: GPL-2.0-or-later
// The run a tab records is that tab's alone. From its スタート (the program asks first,
// MayStartRun) until the run is reset or another is opened, the tab holds the Web Lock
// kRunLock of the browser profile: another tab of the page finds it taken, refuses to start
// and says so; it may still look at the kept runs. The tab also holds kFileLock + the name
// of its run's file, which tells the other tabs which kept run they must not delete.
//
// The tab keeps in its session (sessionStorage, which a reload and a crash of the tab keep)
// the file of its run and whether it was being recorded: after a reload or a crash during a
// recording the page opens that run again, stopped, and says so, and the next スタート goes
// on in the same file.
import { Say } from "./message.js";
import { State } from "./program.js";
import { Request, Queue } from "./input.js";
import { kPageResumeRun, kPageState } from "./program_constants.js";
import { KeptRuns, TakeOthersRuns, kRunsDirectory } from "./runs.js";
import { AwayText } from "./lifecycle.js";

const kRunLock = "ondokei.run";
const kFileLock = "ondokei.run-file:";
const kSessionKey = "ondokei.run";

const kTexts = {
  inUse:
    "おんどけいは、べつのタブで記録に使われています。記録は、そのタブでとってください。このタブでは、のこした記録を見ることができます。",
  resumed: (samples) =>
    `ページがひらきなおされたので、とちゅうだった記録（${samples} 点）をもう一度ひらきました。スタートをおすと、この記録のつづきをとります。`,
  otherTabsRun: "べつのタブで使っている記録は消せません。",
};

let letRunGo = null; // lets kRunLock go, while this tab holds it
let fileHeld = ""; // the file named by the kFileLock this tab holds
let letFileGo = null;
let resumed = ""; // the run opened again after the reload, until a start
let pendingResume = null; // the file to open again once the main window is there

// Takes the lock `name` where no one holds it: resolves with what lets it go, or null.
// Without Web Locks every tab may record.
function Hold(name) {
  if (!navigator.locks) return Promise.resolve(() => {});
  return new Promise((resolve) => {
    navigator.locks
      .request(name, { ifAvailable: true }, (lock) => {
        if (!lock) {
          resolve(null);
          return undefined;
        }
        return new Promise((letGo) => resolve(letGo));
      })
      .catch(() => resolve(null));
  });
}

function Session() {
  try {
    return JSON.parse(sessionStorage.getItem(kSessionKey) || "null");
  } catch {
    return null;
  }
}

function KeepSession(session) {
  const text = session ? JSON.stringify(session) : null;
  if (sessionStorage.getItem(kSessionKey) === text) return;
  if (text) sessionStorage.setItem(kSessionKey, text);
  else sessionStorage.removeItem(kSessionKey);
}

// The program asks at every スタート while stopped.
export async function MayStartRun() {
  if (!letRunGo) {
    letRunGo = await Hold(kRunLock);
    if (!letRunGo) {
      Say(kTexts.inUse);
      return false;
    }
    // The runs another tab kept meanwhile: their names are taken.
    await TakeOthersRuns("").catch(() => {});
  }
  resumed = "";
  return true;
}

async function HoldFile(name) {
  fileHeld = name;
  letFileGo?.();
  letFileGo = null;
  const letGo = await Hold(kFileLock + name);
  if (fileHeld === name) letFileGo = letGo;
  else letGo?.();
}

// Told of each change of the program's run (runs.js's KeepNewSamples has stored it):
// `current` is its file, or "" when the run was reset or another was opened, which ends
// this tab's hold.
export function FollowRun(current) {
  const name = current.startsWith(`${kRunsDirectory}/`) ? current.slice(kRunsDirectory.length + 1) : "";
  if (!name) {
    letRunGo?.();
    letRunGo = null;
    fileHeld = "";
    letFileGo?.();
    letFileGo = null;
    resumed = "";
    KeepSession(null);
    return;
  }
  if (name !== fileHeld) HoldFile(name);
  // A sample was written: recording (or the run just opened again).
  KeepSession({ run: name, recording: true });
}

// When the page goes: whether its run is being recorded (or was, before the reload that
// opened it again, and was not started since).
export function NoteRecording() {
  const session = Session();
  if (!session) return;
  const state = State();
  const recording =
    (state?.["Pirun.Timer2.Enabled"] && state.RunFile.endsWith(`/${session.run}`)) || resumed === session.run;
  KeepSession({ ...session, recording });
}

// The kept runs of other tabs' current runs, which this tab must not delete.
export async function OthersRuns() {
  if (!navigator.locks) return new Set();
  const { held } = await navigator.locks.query();
  const names = held.filter((l) => l.name.startsWith(kFileLock)).map((l) => l.name.slice(kFileLock.length));
  return new Set(names.filter((n) => n !== fileHeld));
}

export const kOthersRunText = kTexts.otherTabsRun;

// At the start: the run this tab was recording before it reloaded (or crashed), to open
// again once the program shows its main window, where no other tab has taken the run on.
// Where there is none, what the browser's discarding of the tab cost is said at once.
export async function FindRunToResume() {
  const session = Session();
  if (session?.recording && KeptRuns().some((r) => r.name === session.run)) {
    letRunGo = await Hold(kRunLock);
    if (letRunGo) {
      pendingResume = session.run;
      return;
    }
  } else {
    KeepSession(null);
  }
  const away = AwayText();
  if (away) Say(away);
}

// After every frame: once the main window is there, the run found is opened again.
export function ResumeWhenShown() {
  if (!pendingResume) return;
  const state = State();
  if (!state?.["Pirun.Visible"] || state["MsgBox.Visible"] || state["InputBox.Visible"]) return;
  const name = pendingResume;
  pendingResume = null;
  Resume(name);
}

async function Resume(name) {
  const path = `${kRunsDirectory}/${name}`;
  Queue({ kind: kPageResumeRun, text: path });
  const state = await Request(kPageState, "resumed-run");
  if (state.RunFile !== path) {
    // Not taken (the file was not as the program writes it): the run is shown as a copy, or
    // not at all, and the tab holds nothing.
    if (state.RunFile === "") FollowRun("");
    return;
  }
  resumed = name;
  const away = AwayText();
  Say(`${away}${kTexts.resumed(state.SampleCount)}`);
}
