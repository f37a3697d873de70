// SPDX-License-Identifier: GPL-2.0-or-later
// The settings files loaded into the page (ONDO.TXT, KION.CSV, EKION.CSV): kept in the
// browser and read at the next start, until cleared.
import { Say } from "./message.js";
import { ClearSettings, KeepSetting, KeptSettingNames } from "./storage.js";
import { OpenRunFile } from "./runs.js";

const kSettingsNames = ["ONDO.TXT", "KION.CSV", "EKION.CSV"];
const $ = (id) => document.getElementById(id);

// The settings file `fileName` is taken as: its stem up to a space or a parenthesis, in
// any case, as a browser names a file downloaded twice ("ONDO (1).TXT"); or null.
function StemName(fileName) {
  const parts = /^([^ (.]+)[^.]*(\.[^.]*)$/.exec(fileName);
  const name = parts ? `${parts[1]}${parts[2]}`.toUpperCase() : null;
  return kSettingsNames.includes(name) ? name : null;
}

// As StemName, or the same name with ".txt" or ".csv" added, as an editor saves it where
// the system hides extensions ("ONDO.TXT.txt"), as the program takes it from a folder.
function SettingsName(fileName) {
  const added = /^(.+)\.(?:txt|csv)$/i.exec(fileName);
  return StemName(fileName) ?? (added ? StemName(added[1]) : null);
}

// Keeps the settings files of `files`; a run's CSV file among them opens.
export async function KeepSettingsFiles(files) {
  const taken = [];
  const refused = [];
  for (const file of files) {
    const name = SettingsName(file.name);
    if (!name && /\.csv$/i.test(file.name)) {
      await OpenRunFile(file);
      continue;
    }
    if (!name) {
      refused.push(file.name);
      continue;
    }
    await KeepSetting(name, new Uint8Array(await file.arrayBuffer()));
    taken.push(file.name === name ? name : `${file.name}（${name} として）`);
  }
  await ShowKept();
  if (refused.length) {
    Say(`${refused.join("、")} は設定ファイルではありません（ONDO.TXT、KION.CSV、EKION.CSV を読みます）。`);
  } else if (taken.length) {
    Say(`${taken.join("、")} をおぼえました。はじめからやり直すと使います。`, "やり直す", () => location.reload());
  }
}

// The toolbar's list of the kept files, and its button that clears them.
export async function ShowKept() {
  const names = await KeptSettingNames().catch(() => []);
  $("kept").textContent = names.length ? `（${names.join("・")}）` : "";
  $("clear-settings").hidden = names.length === 0;
}

export async function ForgetSettingsFiles() {
  await ClearSettings();
  await ShowKept();
  Say("設定ファイルを消しました。はじめからやり直すと、ふつうの設定になります。", "やり直す", () => location.reload());
}
