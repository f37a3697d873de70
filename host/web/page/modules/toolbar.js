// SPDX-License-Identifier: GPL-2.0-or-later
// The toolbar: which box, the settings files, the kept runs, a screenshot, the full screen;
// and files dropped onto the page.
import { FocusPicture, QueueKey } from "./input.js";
import { Say } from "./message.js";
import { ToggleFullScreen } from "./picture.js";
import { State } from "./program.js";
import { RequestPort } from "./serial.js";
import { SetUpRunList } from "./run_list.js";
import { ForgetSettingsFiles, KeepSettingsFiles, ShowKept } from "./settings_files.js";

const kBoxKey = "ondokei.box";
const $ = (id) => document.getElementById(id);

// Which box: ?sim in the address, else the toolbar's last choice, else the box on Web Serial.
export function ChosenBox(params) {
  if (params.has("sim")) return `sim:${params.get("sim") || "room"}`;
  return localStorage.getItem(kBoxKey) || "serial";
}

// Remembers `box` for the next visit and shows it in the toolbar.
export function ShowBox(box, remember) {
  if (remember) localStorage.setItem(kBoxKey, box);
  const select = $("box");
  if (![...select.options].some((o) => o.value === box)) select.add(new Option(box, box));
  select.value = box;
  $("choose-port").hidden = box !== "serial" || !navigator.serial;
}

function StartOver(box) {
  localStorage.setItem(kBoxKey, box);
  const address = new URL(location.href);
  address.search = "";
  location.href = address.href;
}

// The browser's port chooser; once a box is chosen, the program connects to it: an open
// port prompt of the program is answered as it stands.
async function ChoosePort() {
  try {
    await RequestPort();
  } catch {
    Say("ぴるんはえらばれませんでした。", "もう一度えらぶ", ChoosePort);
    return;
  }
  Say("ぴるんをえらびました。つなぎます。");
  FocusPicture();
  if (State()?.["InputBox.Visible"]) QueueKey("Enter");
}

function SetUpBoxChoice(box) {
  ShowBox(box, false);
  const select = $("box");
  select.addEventListener("change", async () => {
    if (select.value === "serial" && navigator.serial) {
      try {
        if ((await navigator.serial.getPorts()).length === 0) await RequestPort();
      } catch {
        // Not chosen: the page asks how to start.
      }
    }
    StartOver(select.value);
  });
  $("choose-port").addEventListener("click", ChoosePort);
}

function TakeDroppedFiles() {
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    document.body.classList.add("dropping");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    document.body.classList.remove("dropping");
    KeepSettingsFiles([...event.dataTransfer.files]);
  });
}

export function SetUpToolbar(box) {
  SetUpBoxChoice(box);
  $("settings-button").addEventListener("click", () => $("settings").click());
  $("settings").addEventListener("change", (event) => {
    KeepSettingsFiles([...event.target.files]);
    event.target.value = "";
  });
  $("clear-settings").addEventListener("click", ForgetSettingsFiles);
  // As F12 in the picture: the program saves the screen (a download) and names it.
  $("screenshot").addEventListener("click", () => QueueKey("F12"));
  $("full-screen").addEventListener("click", () => ToggleFullScreen());
  SetUpRunList();
  TakeDroppedFiles();
  ShowKept();
}
