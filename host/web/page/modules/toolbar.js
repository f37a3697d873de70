// SPDX-License-Identifier: GPL-2.0-or-later
// The toolbar: which box, the settings files, the kept runs, a screenshot, the full screen;
// and files dropped onto the page.
import { Say } from "./message.js";
import { Download, ScreenshotName, ToggleFullScreen, frame } from "./picture.js";
import { ShowRuns } from "./runs.js";
import { ForgetSettingsFiles, KeepSettingsFiles, ShowKept } from "./settings_files.js";

const kBoxKey = "ondokei.box";
const $ = (id) => document.getElementById(id);

// Which box: ?sim in the address, else the toolbar's last choice, else the box on Web Serial.
export function ChosenBox(params) {
  if (params.has("sim")) return `sim:${params.get("sim") || "room"}`;
  return localStorage.getItem(kBoxKey) || "serial";
}

function StartOver(box) {
  localStorage.setItem(kBoxKey, box);
  const address = new URL(location.href);
  address.search = "";
  location.href = address.href;
}

function SetUpBoxChoice(box) {
  const select = $("box");
  if (![...select.options].some((o) => o.value === box)) select.add(new Option(box, box));
  select.value = box;
  select.addEventListener("change", async () => {
    if (select.value === "serial" && navigator.serial) {
      try {
        if ((await navigator.serial.getPorts()).length === 0) await navigator.serial.requestPort();
      } catch {
        // Not chosen: the program asks for the box.
      }
    }
    StartOver(select.value);
  });
  const choose = $("choose-port");
  choose.hidden = box !== "serial" || !navigator.serial;
  choose.addEventListener("click", async () => {
    try {
      await navigator.serial.requestPort();
      Say("ぴるんをえらびました。画面の「OK」をおすと、つながります。");
    } catch {
      // The chooser was cancelled.
    }
  });
  if (box === "serial" && !navigator.serial) {
    Say(
      "このブラウザーでは、ぴるん（シリアルポート）を使えません。Chrome か Edge で開いてください。" +
        "れんしゅう用の箱なら、このまま使えます。",
      "れんしゅう用の箱で始める",
      () => StartOver("sim:room"),
    );
  }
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
  $("settings").addEventListener("change", (event) => KeepSettingsFiles([...event.target.files]));
  $("clear-settings").addEventListener("click", ForgetSettingsFiles);
  $("screenshot").addEventListener("click", () => Download(ScreenshotName(), frame.toDataURL("image/png")));
  $("full-screen").addEventListener("click", () => ToggleFullScreen());
  $("show-runs").addEventListener("click", () => {
    const runs = $("runs");
    runs.hidden = !runs.hidden;
    $("show-runs").setAttribute("aria-expanded", String(!runs.hidden));
    ShowRuns();
  });
  TakeDroppedFiles();
  ShowKept();
}
