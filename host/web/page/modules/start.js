// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the program (app/main/ondokei_web.cpp): starts it with the host options
// of the page's address, and offers the program what it calls (window.ondokeiPage: the
// picture, the input, the serial ports, the kept state and screenshots).
//
// The page's address sets the host options, as the command line does on the desktop:
//   ?sim or ?sim=SCENARIO   the simulated box (room, heating, cooling, ice)
//   &sim-fault=F            a fault of the simulated box (silent, wrong-id, slow=MS, unplug=S1-S2)
//   &script=URL             a headless run of the script on the virtual clock
//   &file=URL               (script runs, may repeat) a settings file to read, by its name
// Without ?sim the box chosen in the toolbar last time is used (kept in localStorage).
// When a script has ended, window.ondokeiRun is
//   {done: true, exitCode, screenshots: {NAME: "data:image/png;base64,..."}, states: {NAME: {...}}}.
import { HowToStart } from "./first_visit.js";
import { Answer, FollowTextFocus, ListenForInput, Queue, Request, TakeInput, WaitInput } from "./input.js";
import { Say, ShowHostMessages } from "./message.js";
import {
  Download,
  FirstFrameMillis,
  FollowWindowSize,
  OnPictureResized,
  PictureSize,
  PictureUrl,
  Present,
  ToggleFullScreen,
} from "./picture.js";
import { kPageResize, kPageScreenshot, kPageState } from "./program_constants.js";
import { FollowRecording, RecordingRun, ShowRuns } from "./run_list.js";
import { KeepRunPiece, KeptRuns, LoadRuns, RunText, kRunsDirectory } from "./runs.js";
import { Offer, State, Withdraw } from "./program.js";
import { serial } from "./serial.js";
import { KeptSettings } from "./storage.js";
import { After } from "./wake_timer.js";
import { FindRunToResume, FollowRun, MayStartRun, NoteRecording, ResumeWhenShown } from "./run_owner.js";
import { FollowLifecycle } from "./lifecycle.js";
import { ChosenBox, SetUpToolbar, ShowBox } from "./toolbar.js";

const kDataDirectory = "/ondokei";
const params = new URLSearchParams(location.search);
const Module = globalThis.Module;

// What a run hands back: the script's screenshots and states, and at the end its exit code.
const run = { done: false, exitCode: null, screenshots: {}, states: {} };
window.ondokeiRun = run;

async function Fetched(url) {
  const response = await fetch(url, { cache: "no-store" });
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

function Finished(exitCode) {
  run.exitCode = exitCode;
  run.done = true;
  if (!params.has("script")) Say("おんどけいを終わりました。", "もう一度始める", () => location.reload());
}

// A script run reads only the files its address names, as a headless run reads only the
// files of its folder. False when one cannot be fetched.
async function FetchScript(args) {
  try {
    for (const url of params.getAll("file")) {
      const name = new URL(url, location.href).pathname.split("/").pop();
      Module.FS.writeFile(`${kDataDirectory}/${name}`, await Fetched(url));
    }
    Module.FS.writeFile("/script", await Fetched(params.get("script")));
  } catch (error) {
    console.error(`ondokei: ${error.message}`);
    return false;
  }
  args.push("--headless", "--script", "/script");
  return true;
}

// The settings files and runs kept in the browser, into the program's folders.
async function TakeKept(args) {
  try {
    const kept = await KeptSettings();
    for (const [name, bytes] of Object.entries(kept)) Module.FS.writeFile(`${kDataDirectory}/${name}`, bytes);
  } catch (error) {
    console.error(`ondokei: the kept settings files cannot be read: ${error}`);
  }
  try {
    await LoadRuns();
    args.push(`--save-dir=${kRunsDirectory}`);
  } catch (error) {
    console.error(`ondokei: runs are not kept in this browser: ${error}`);
    args.push("--no-save");
  }
}

// Leaving the page while a run is being recorded asks first, as closing the window does.
function AskBeforeLeaving(event) {
  if (!RecordingRun()) return;
  event.preventDefault();
  event.returnValue = "";
}

async function Start() {
  let box = ChosenBox(params);
  const args = [];
  Module.FS.mkdirTree(kDataDirectory);
  if (params.has("script")) {
    if (!(await FetchScript(args))) {
      Finished(2);
      return;
    }
  } else {
    if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").catch(() => {});
    SetUpToolbar(box);
    const chosen = await HowToStart(box);
    if (chosen !== box) ShowBox(chosen, true);
    box = chosen;
    await TakeKept(args);
    ShowRuns();
    await FindRunToResume();
    FollowLifecycle();
    window.addEventListener("beforeunload", AskBeforeLeaving);
    window.addEventListener("pagehide", () => NoteRecording());
  }
  if (box.startsWith("sim:")) args.unshift(`--sim=${box.slice(4)}`);
  for (const fault of params.getAll("sim-fault")) args.push(`--sim-fault=${fault}`);
  ListenForInput();
  Module.callMain(args);
}

window.ondokeiPage = {
  // For the program (EM_JS in host/web/ and app/main/ondokei_web.cpp).
  present: Present,
  // After the pixels of a frame have been handed over.
  presented() {
    FollowTextFocus();
    FollowRecording();
    ResumeWhenShown();
  },
  keepRunPiece: KeepRunPiece,
  followRun: FollowRun,
  mayStartRun: MayStartRun,
  pictureSize: PictureSize,
  takeInput: TakeInput,
  waitInput: WaitInput,
  sleep: (millis, wake) => After(millis, wake),
  toggleFullScreen: ToggleFullScreen,
  showHostMessages: ShowHostMessages,
  keepPicture(name, rgb, width, height) {
    const url = PictureUrl(rgb, width, height);
    run.screenshots[name] = url;
    Answer(name, url);
    return true;
  },
  downloadPicture(name, rgb, width, height) {
    Download(name, PictureUrl(rgb, width, height));
    return true;
  },
  keepState(name, json) {
    const state = JSON.parse(json);
    run.states[name] = state;
    Answer(name, state);
  },
  finished: Finished,
  offerProgram: Offer,
  withdrawProgram: Withdraw,
  serial,
  // For tests and the curious: the state or the screen of the running program, when it
  // next waits for input.
  requestState: (name) => Request(kPageState, name),
  requestScreenshot: (name) => Request(kPageScreenshot, name),
  firstFrameMillis: FirstFrameMillis,
  keptRuns: () => KeptRuns().map((r) => ({ ...r, text: RunText(r) })),
};

// For tests: the running program's state, the same object as the state file (null before
// it has started, its last state after it has ended).
window.ondokeiState = State;

OnPictureResized(() => Queue({ kind: kPageResize }));
FollowWindowSize();
// The program's runtime (ondokei.js) may be ready before this module runs, or after.
if (Module.ready) Start();
else Module.onReady = Start;
