// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Every kind of message the host has for the teacher, one row each: how it is shown, what
// it is about, the English line standard error keeps and the teacher's Japanese (plain
// polite Japanese, shown by the front ends at the screen's resolution, never in the
// 640 x 400 picture). {1}, {2}, ... stand for the message's values in the order the place
// that says it gives them. Adding a kind of message is adding its row here.
//
//   diagnostics.Tell(says::kScreenshotSaved, {name});

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a message is shown.
enum class Tone {
  kLog,     // on standard error only
  kInform,  // also on the screen, for about six seconds
  kFault,   // also on the screen, until its cause is gone or the teacher clicks it away
};

// What a message is about: a newer message about the same subject takes the place of the
// one shown before it (saving works again ends "saving failed"). kNone stands alone.
enum class Subject { kNone, kBox, kSaving, kRunFile, kScreenshot, kShare };

struct MessageKind {
  Tone tone;
  Subject subject;
  std::string_view english;
  std::string_view japanese;  // UTF-8; unused for kLog
};

// The pattern with {1}..{9} replaced by `values` (a missing value by nothing).
std::string FillIn(std::string_view pattern, const std::vector<std::string>& values);

namespace says {

using enum Tone;
using enum Subject;

// A line for the logs alone: {1} is the whole line.
inline constexpr MessageKind kLogLine{kLog, kNone, "{1}", ""};

// The ports: {1} "COM1", {2} the device.
inline constexpr MessageKind kPortMissing{
    kFault, kBox, "{1} ({2}) cannot be used: the device is missing",
    "{1}（{2}）が見つかりません。箱のケーブルがこのパソコンにつながっているか確かめてください。"};
inline constexpr MessageKind kPortBusy{
    kFault, kBox, "{1} ({2}) cannot be used: the device is busy: another program is using it",
    "{1}（{2}"
    "）はほかのプログラムが使っています。そのプログラムを終わらせてから、もう一度ためしてください"
    "。"};
inline constexpr MessageKind kPortNoPermission{
    kFault, kBox,
    "{1} ({2}) cannot be used: no permission; add yourself to the dialout group: sudo adduser "
    "$USER dialout, then log in again",
    "{1}（{2}）を使う権限がありません。学校のIT担当の方に「このユーザーを dialout "
    "グループに入れてください（sudo adduser ユーザー名 "
    "dialout）」と伝えて、そのあとログインし直してください。"};
inline constexpr MessageKind kPortNotSerial{
    kFault, kBox, "{1} ({2}) cannot be used: it is no serial device",
    "{1}（{2}）はシリアルポートではありません。別のポート番号をためしてください。"};
// {3} the system's reason.
inline constexpr MessageKind kPortFailed{kFault, kBox, "{1} ({2}) cannot be used: {3}",
                                         "{1}（{2}）が使えません（{3}）。"};
// The box: {1} where it was looked for (the device, or "COM1" for a port of the program's).
inline constexpr MessageKind kBoxSilent{
    kFault, kBox, "nothing answers on {1}: is the box switched on and plugged into this port?",
    "{1} "
    "から返事がありません。箱の電源が入っていて、このポートにつながっているか確かめてください。"};
// {1} "the box on COM1 (/dev/ttyS0)", {2} as for kBoxSilent.
inline constexpr MessageKind kBoxStopped{
    kFault, kBox,
    "{1} stopped answering: nothing answers on {2}: is the box switched on and plugged into "
    "this port?",
    "箱から返事がなくなりました（{2}"
    "）。箱の電源が入っていて、ケーブルがつながっているか確かめてください。"};
// Started with a kept run to show: no port prompt. {1} where the box was looked for.
inline constexpr MessageKind kNoBoxForRun{
    kInform, kBox, "no box on {1}: the run is shown without one; a box plugged in later connects",
    "箱がつながっていないので、記録だけを表示します（{1}）。箱をつなぐと、そのままつながります。"};
inline constexpr MessageKind kBoxAnswers{kInform, kBox, "{1} answers",
                                         "箱とつながりました（{2}）。"};
inline constexpr MessageKind kBoxAnswersAgain{kInform, kBox, "{1} answers again",
                                              "箱とまたつながりました（{2}）。"};
// The line to the box: {1} and {2} as for kBoxStopped.
inline constexpr MessageKind kLineUnreliable{
    kFault, kBox,
    "the line to {1} is unreliable: bytes come that answer no command, so readings wait until "
    "it is quiet",
    "箱との通信が乱れています（{2}）。落ち着くまで測った値を使いません。ケーブルと箱を確かめてく"
    "ださい。"};
inline constexpr MessageKind kLineQuietAgain{kInform, kBox, "the line to {1} is quiet again",
                                             "箱との通信が元にもどりました（{2}）。"};

// The settings and table files: {1} the file's name, {2} where it was read, {3} what it is,
// {4} how it was read (" (UTF-8, LF line ends)" or nothing).
inline constexpr MessageKind kSettingsRead{kInform, kNone, "{3} from {2}{4}",
                                           "{1} を読みました（{2}）。"};
// {1} the file's name, {2} its path, {3} the reason, {4} what the program does instead.
inline constexpr MessageKind kSettingsRefused{kFault, kNone, "{2}: {3}, {4}",
                                              "{1} を読めませんでした（{3}）。"};
// {1} the file, {2} how many bytes, {3} the first one's line, {4} " byte that is" or
// " bytes that are".
inline constexpr MessageKind kSettingsStrayBytes{
    kFault, kNone, "{1}: {2}{4} not UTF-8 read as \"?\", the first on line {3}",
    "{1} の {3} 行目などに、読めないバイトが {2} 個あります。「?」として読みました。"};
// {1} the folder, {2} the reason.
inline constexpr MessageKind kSettingsFolderRefused{
    kFault, kNone, "{1}: the folder {2}, its files are not used",
    "フォルダー {1} を読めません（{2}）。その中の設定ファイルは使いません。"};
// {1} the file, {2} how many characters, {3} the first one's line, {4} " character" or
// " characters".
inline constexpr MessageKind kSettingsUnconvertible{
    kFault, kNone, "{1}: {2}{4} with no Shift-JIS form read as \"?\", the first on line {3}",
    "{1} の {3} 行目などに、使えない文字が {2} 個あります。「?」として読みました。"};

// A line of ONDO.TXT not read as its writer plainly meant: {1} the file's name, {2} its
// path, {3} the line's number, {4} the line as written, {5} what the setting was read as.
inline constexpr MessageKind kSettingsUnknownKey{
    kFault, kNone, "{2} line {3}: \"{4}\" is not a setting ondokei knows; the line is not read",
    "{1} の {3} 行目「{4}」は ondokei "
    "の設定にありません。この行は読みませんでした。キーの名前を確かめてください。"};
inline constexpr MessageKind kSettingsUnknownKeyAsRule{
    kFault, kNone,
    "{2} line {3}: \"{4}\" is not a setting ondokei knows; it is read as a message rule, with "
    "the next line as its message",
    "{1} の {3} "
    "行目「{4}"
    "」は設定にないので、お知らせの決まりとして読み、次の行をその文にしました。説明の行は「'"
    "」で始めてください。"};
inline constexpr MessageKind kSettingsSpacedKey{
    kFault, kNone,
    "{2} line {3}: \"{4}\": write the setting without blanks around \"=\"; it is read as {5}",
    "{1} の {3} 行目「{4}」：「=」の前後に空白を入れないでください。{5} として読みました。"};
inline constexpr MessageKind kSettingsSpacedKeyIgnored{
    kFault, kNone,
    "{2} line {3}: \"{4}\": write the setting without blanks around \"=\"; the line is not read",
    "{1} の {3} 行目「{4}」：「=」の前後に空白を入れないでください。この行は読みませんでした。"};
inline constexpr MessageKind kSettingsNotANumber{
    kFault, kNone, "{2} line {3}: \"{4}\": the value is not a whole number; it is read as {5}",
    "{1} の {3} 行目「{4}」：値が整数ではないので、{5} として読みました。"};
inline constexpr MessageKind kSettingsRuleWithoutMessage{
    kFault, kNone, "{2} line {3}: \"{4}\": a message rule without a message line after it",
    "{1} の {3} 行目「{4}」はお知らせの決まりですが、次の行にお知らせの文がありません。"};
inline constexpr MessageKind kSettingsMessageIsASetting{
    kFault, kNone,
    "{2} line {3}: the message rule's next line \"{4}\" is a setting; it is taken as the rule's "
    "message, not as a setting",
    "{1} の {3} "
    "行目のお知らせの決まりの次の行「{4}"
    "」は設定ですが、お知らせの文として読みました。決まりのすぐ次の行にお知らせの文を書いてください"
    "。"};
inline constexpr MessageKind kSettingsStrayText{
    kFault, kNone,
    "{2} line {3}: \"{4}\" is neither a setting nor a message rule and is not read (a message "
    "goes on the line right after its rule)",
    "{1} の {3} "
    "行目「{4}"
    "」は設定でもお知らせの決まりでもないので、読みませんでした。お知らせの文は決まりの行のすぐ次に"
    "書きます。"};
inline constexpr MessageKind kSettingsFullWidth{
    kInform, kNone,
    "{2} line {3}: \"{4}\" has full-width letters or digits; it is read as the setting, {5}",
    "{1} の {3} 行目「{4}」は全角で書かれていたので、半角として読みました（{5}）。"};

// Kept runs: {1} the file.
inline constexpr MessageKind kRunsKeptIn{kLog, kNone, "runs are kept in {1}", ""};
inline constexpr MessageKind kRunSavedIn{kInform, kSaving, "the run is saved in {1}",
                                         "この記録は {1} に保存しています。"};
// {1} what went wrong, naming the file.
inline constexpr MessageKind kSaveFailed{
    kFault, kSaving, "{1}; the run goes on in memory",
    "保存× 記録を保存できません（{1}）。記録は続けていますが、終わると消えます。"};
// {1} the file that was changed, {2} the new file.
inline constexpr MessageKind kRunFileChanged{
    kInform, kSaving,
    "the run's file {1} was changed by another program; it is left as it is, and the whole run "
    "goes on in {2}",
    "記録のファイル {1} がほかのプログラムで変えられました。そのファイルはそのままにして、記録を"
    "全部 {2} に保存しています。"};
inline constexpr MessageKind kSavedAgain{kInform, kSaving, "the run is saved again, in {1}",
                                         "また保存できるようになりました（{1}）。"};
// {1} the file, {2} why not (naming the row where a row is wrong).
inline constexpr MessageKind kRunRefused{kFault, kRunFile, "cannot open the run {1}: {2}",
                                         "記録 {1} を開けません（{2}）。"};
// {3} the wrong row's number (the header is row 1).
inline constexpr MessageKind kRunRowRefused{
    kFault, kRunFile, "cannot open the run {1}: {2}",
    "記録 {1} を開けません。{3} 行目が記録として読めません（{2}）。"};
inline constexpr MessageKind kRunRefusedRecording{
    kFault, kRunFile,
    "cannot open the run {1}: not while measuring or while a box or the settings are open",
    "記録 {1} "
    "は開きませんでした。測定を止めて、開いている画面を閉じてから、もう一度ためしてください。"};
// {2} how many samples of the current run are in no file, {3} why ("saving failed", "runs
// are not kept").
inline constexpr MessageKind kRunRefusedUnsaved{
    kFault, kRunFile,
    "cannot open the run {1}: the current run has {2} samples that are not saved ({3}); reset "
    "the run first to let them go",
    "記録 {1} は開きませんでした。いまの記録の {2} "
    "個のデータが保存されていないからです。消してもよいときは「リセット」を押してから開いてくださ"
    "い。"};
// {2} how many samples.
inline constexpr MessageKind kRunShown{
    kInform, kRunFile, "showing the run {1} ({2} samples); a start goes on with it in a new file",
    "記録 {1} を表示しています（{2} 個）。"};
// The same for the run that was being recorded before the program was started again (the
// page says it in its own words).
inline constexpr MessageKind kRunResumed{
    kLog, kRunFile, "showing the run {1} ({2} samples) again; a start goes on in the same file",
    ""};

// Screenshots: {1} the file's name.
inline constexpr MessageKind kScreenshotSaved{kInform, kScreenshot, "screenshot saved as {1}",
                                              "画面を {1} に保存しました。"};
// {1} what went wrong, naming the file.
inline constexpr MessageKind kScreenshotFailed{kFault, kScreenshot, "{1}",
                                               "画面を保存できませんでした（{1}）。"};

// The class share: {1} the address shown with its QR code (http://HOST:PORT/CODE).
inline constexpr MessageKind kShareStarted{
    kInform, kShare, "sharing the screen with the class at {1}",
    "クラスに見せています。生徒は QR コードを読み取るか、{1} を開いてください。"};
// {1} another address of this computer that reaches the share.
inline constexpr MessageKind kShareAlsoAt{kLog, kNone, "the share is also at {1}", ""};
inline constexpr MessageKind kShareStopped{kInform, kShare, "the class share has ended",
                                           "クラスに見せるのをやめました。"};
// {1} why, naming the address.
inline constexpr MessageKind kShareFailed{kFault, kShare, "cannot share the screen: {1}",
                                          "クラスに見せられません（{1}）。"};

}  // namespace says
}  // namespace platform
