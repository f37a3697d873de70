// SPDX-License-Identifier: GPL-2.0-or-later
// When the browser stops the page anyway, a hidden tab frozen to save energy or memory, or
// discarded and loaded again when it is shown, the page says so once it is back, with the
// time it missed, where a run was being recorded (page lifecycle: freeze, resume,
// document.wasDiscarded).
import { Say } from "./message.js";
import { State } from "./program.js";

const kFrozenKey = "ondokei.frozen"; // {at: Date.now() at the freeze, recording}

const kTexts = {
  frozen: (time) =>
    `このタブは、ブラウザーに ${time} のあいだ止められていました。そのあいだの温度は記録されていません。`,
  discarded: (time) =>
    `このタブは、ブラウザーに ${time} のあいだ閉じられていました。そのあいだの温度は記録されていません。`,
};

// "3分12秒", "45秒".
export function Length(seconds) {
  const s = Math.round(seconds);
  return s >= 60 ? `${Math.floor(s / 60)}分${s % 60}秒` : `${s}秒`;
}

function Frozen() {
  try {
    return JSON.parse(sessionStorage.getItem(kFrozenKey) || "null");
  } catch {
    return null;
  }
}

function OnFreeze() {
  const state = State();
  const recording = Boolean(state?.["Pirun.Timer2.Enabled"] && state.RunFile);
  sessionStorage.setItem(kFrozenKey, JSON.stringify({ at: Date.now(), recording }));
}

function OnResume() {
  const frozen = Frozen();
  sessionStorage.removeItem(kFrozenKey);
  if (frozen?.recording) Say(kTexts.frozen(Length((Date.now() - frozen.at) / 1000)));
}

// What the page says first when the browser had discarded it during a recording, or "".
export function AwayText() {
  const frozen = Frozen();
  if (!document.wasDiscarded || !frozen?.recording) return "";
  sessionStorage.removeItem(kFrozenKey);
  return kTexts.discarded(Length((Date.now() - frozen.at) / 1000));
}

export function FollowLifecycle() {
  document.addEventListener("freeze", OnFreeze);
  document.addEventListener("resume", OnResume);
}
