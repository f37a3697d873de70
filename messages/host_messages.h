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

namespace messages {

// How a message is shown.
enum class Tone {
  kLog,     // on standard error only
  kInform,  // also on the screen, for about six seconds
  kFault,   // also on the screen, until its cause is gone or the teacher clicks it away
};

// What a message is about: a newer message about the same subject takes the place of the
// one shown before it (saving works again ends "saving failed"). kNone stands alone.
enum class Subject { kNone, kBox, kIdentity, kSaving, kRunFile, kScreenshot, kShare };

struct MessageKind {
  Tone tone;
  Subject subject;
  std::string_view english;
  std::string_view japanese;  // UTF-8; unused for kLog
};

// A value with an English form, for standard error, and a Japanese one, for the teacher
// (the practice box's name, a reason in the teacher's words).
std::string TwoForms(std::string_view english, std::string_view japanese);

enum class Language { kEnglish, kJapanese };

// The pattern with {1}..{9} replaced by `values` (a missing value by nothing), each value
// in its form for `language`.
std::string FillIn(std::string_view pattern, const std::vector<std::string>& values,
                   Language language = Language::kEnglish);

namespace says {

using enum Tone;
using enum Subject;

// A line for the logs alone: {1} is the whole line.
inline constexpr MessageKind kLogLine{kLog, kNone, "{1}", ""};

// The ports: {1} "COM1", {2} the device.
inline constexpr MessageKind kPortMissing{
    kFault, kBox, "{1} ({2}) cannot be used: the device is missing",
    "{1}（{2}"
    "）が見つかりません。ぴるんのケーブルがこのパソコンにつながっているか確かめてください。ぴるんが"
    "なくても、メニューの「おんどけい（れんしゅう）」なら使えます。"};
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
    "から返事がありません。ぴるんの電源が入っていて、このポートにつながっているか確かめてください"
    "。ぴるんがなくても、メニューの「おんどけい（れんしゅう）」なら使えます。"};
// {1} "the box on COM1 (/dev/ttyS0)", {2} as for kBoxSilent.
inline constexpr MessageKind kBoxStopped{
    kFault, kBox,
    "{1} stopped answering: nothing answers on {2}: is the box switched on and plugged into "
    "this port?",
    "ぴるんから返事がなくなりました（{2}"
    "）。ぴるんの電源が入っていて、ケーブルがつながっているか確かめてください。"};
// Started with a kept run to show: no port prompt. {1} where the box was looked for.
inline constexpr MessageKind kNoBoxForRun{
    kInform, kBox, "no box on {1}: the run is shown without one; a box plugged in later connects",
    "ぴるんがつながっていないので、記録だけを表示します（{1}"
    "）。ぴるんをつなぐと、そのままつながります。"};
// The port prompt was cancelled: {1} where the box was looked for.
inline constexpr MessageKind kStartedWithoutBox{
    kFault, kBox,
    "started without the box ({1} was not usable and the port prompt was cancelled); kept runs "
    "can be opened, and a box plugged in later connects",
    "ぴるんをつながずに始めました（{1}）。記録を開いて見ることはできます。ぴるんをつなぐと、その"
    "ままつながります。"};
inline constexpr MessageKind kBoxAnswers{kInform, kBox, "{1} answers",
                                         "ぴるんとつながりました（{2}）。"};
inline constexpr MessageKind kBoxAnswersAgain{kInform, kBox, "{1} answers again",
                                              "ぴるんとまたつながりました（{2}）。"};
// A run is recorded from a port whose device did not identify itself as the box: {1} where.
// It stands until the run ends or the box identifies itself.
inline constexpr MessageKind kReadingsUnidentified{
    kFault, kIdentity,
    "the device on {1} did not identify itself as the box: the recorded values may not be "
    "temperatures",
    "{1} の機械は、ぴるんだと名乗りませんでした。記録している値は温度ではないかもしれません。"
    "ぴるんがつながっているか確かめてください。"};
// The line to the box: {1} and {2} as for kBoxStopped.
inline constexpr MessageKind kLineUnreliable{
    kFault, kBox,
    "the line to {1} is unreliable: bytes come that answer no command, so readings wait until "
    "it is quiet",
    "ぴるんとの通信が乱れています（{2}"
    "）。落ち着くまで測った値を使いません。ケーブルとぴるんを確かめてく"
    "ださい。"};
inline constexpr MessageKind kLineQuietAgain{kInform, kBox, "the line to {1} is quiet again",
                                             "ぴるんとの通信が元にもどりました（{2}）。"};

// The settings and table files: {1} the file's name, {2} where it was read, {3} what it is,
// {4} how it was read (" (UTF-8, LF line ends)" or nothing).
inline constexpr MessageKind kSettingsRead{kInform, kNone, "{3} from {2}{4}",
                                           "{1} を読みました（{2}）。"};
// A file saved with an extension added ("ONDO.TXT.txt"): {1} to {4} as for kSettingsRead,
// {5} the name it is read as ("ONDO.TXT").
inline constexpr MessageKind kSettingsReadAs{kInform, kNone, "{3} from {2}{4}, read as {5}",
                                             "{1} を {5} として読みました（{2}）。"};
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

// A sensor table file (KION.CSV, EKION.CSV): {1} the file's name, {2} its path, {3} the line
// of the first value that is not a plain number, {4} that value as written, {5} what it
// was read as, {6} how many such values there are.
inline constexpr MessageKind kTableOddValues{
    kFault, kNone,
    "{2} line {3}: \"{4}\" is not a plain number; it is read as {5} ({6} such values in the file)",
    "{1} の {3} 行目の「{4}」は数になっていないので、{5} として読みました（このような値が {6} "
    "個あります）。表の値を確かめてください。"};
// {3} how many values the file holds, fewer than the 256 a table needs.
inline constexpr MessageKind kTableShort{
    kFault, kNone, "{2}: only {3} of the 256 values; the others keep the built-in table's values",
    "{1} には値が {3} 個しかありません（256 個いります）。足りない分は、もとの表の値のままです"
    "。"};
// A data file in UTF-32: {1} the file's name, {2} its path, {3} what the program does instead.
inline constexpr MessageKind kSettingsUtf32{
    kFault, kNone, "{2}: the file is in UTF-32, which is not read; {3}",
    "{1} は UTF-32 で保存されているので読めません。UTF-8 か Shift-JIS で保存し直してください。"};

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
// {6} the known setting one edit away ("Max", or "Max か Min"), {7} the same in English
// ("Max", "Max or Min").
inline constexpr MessageKind kSettingsUnknownKeyNear{
    kFault, kNone,
    "{2} line {3}: \"{4}\" is not a setting ondokei knows (did you mean {7}?); the line is not "
    "read",
    "{1} の {3} 行目「{4}」は ondokei の設定にありません。{6} "
    "のことですか。この行は読みませんでした。"};
inline constexpr MessageKind kSettingsUnknownKeyNearAsRule{
    kFault, kNone,
    "{2} line {3}: \"{4}\" is not a setting ondokei knows (did you mean {7}?); it is read as a "
    "message rule, with the next line as its message",
    "{1} の {3} 行目「{4}」は ondokei の設定にありません。{6} "
    "のことですか。設定にないので、お知らせの決まりとして読み、次の行をその文にしました。"};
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
// Kion and Zidou: {6} what the value read means, {7} the same in English.
inline constexpr MessageKind kSettingsKionNotANumber{
    kFault, kNone, "{2} line {3}: \"{4}\": the value is not a whole number; it is read as {5}, {7}",
    "{1} の {3} 行目「{4}」：値が整数ではないので、{5} として読みました。Kion={5} "
    "は{6}を使うという意味です。きおんセンサーは Kion=-1、えきおんセンサーは Kion=0 と書きます。"};
inline constexpr MessageKind kSettingsZidouNotANumber{
    kFault, kNone, "{2} line {3}: \"{4}\": the value is not a whole number; it is read as {5}, {7}",
    "{1} の {3} 行目「{4}」：値が整数ではないので、{5} として読みました。Zidou={5} "
    "は{6}という意味です。じどうでつけるときは Zidou=-1、Max と Min "
    "で決めるときは Zidou=0 と書きます。"};
// A value the program changes or takes as another: {5} what it is taken as.
inline constexpr MessageKind kSettingsScaleBound{
    kFault, kNone,
    "{2} line {3}: \"{4}\": the scale goes from -30 to 120 degrees; it is read as {5}",
    "{1} の {3} 行目「{4}」：めもりは -30 度から 120 度までなので、{5} として読みました。"};
// {5} the scale's top as taken, {8} its bottom; {6} and {7} the other of the two lines.
inline constexpr MessageKind kSettingsScaleOrdered{
    kFault, kNone,
    "{2} line {3}: \"{4}\" and line {6}: \"{7}\": Max is not above Min; the scale is read as "
    "Min={8}, Max={5}",
    "{1} の {3} 行目「{4}」と {6} 行目「{7}」：Max が Min "
    "より大きくないので、めもりを Min={8}、Max={5} にしました。"};
// The other bound is its default.
inline constexpr MessageKind kSettingsScaleOrderedOneLine{
    kFault, kNone,
    "{2} line {3}: \"{4}\": Max is not above Min; the scale is read as Min={8}, Max={5}",
    "{1} の {3} 行目「{4}」：Max が Min より大きくないので、めもりを Min={8}、Max={5} "
    "にしました。"};
inline constexpr MessageKind kSettingsColour{
    kFault, kNone, "{2} line {3}: \"{4}\": colours are 0 to 15; it is read as colour {5}",
    "{1} の {3} 行目「{4}」：色の番号は 0 から 15 までなので、{5} として読みました。"};
inline constexpr MessageKind kSettingsPort{
    kFault, kNone, "{2} line {3}: \"{4}\": the port is 1 to 4; COM{5} is used",
    "{1} の {3} 行目「{4}」：ポートの番号は 1 から 4 までなので、COM{5} を使います。"};
inline constexpr MessageKind kSettingsKionOther{
    kFault, kNone,
    "{2} line {3}: \"{4}\": Kion is -1 (the air sensor) or 0 (the liquid sensor); {5} is read as "
    "the liquid sensor",
    "{1} の {3} 行目「{4}」：Kion は -1（きおんセンサー）か 0（えきおんセンサー）です。{5} "
    "は 0 と同じえきおんセンサーとして読みました。"};
inline constexpr MessageKind kSettingsZidouOther{
    kFault, kNone,
    "{2} line {3}: \"{4}\": Zidou is -1 (the automatic scale) or 0 (a fixed scale from Min to "
    "Max); {5} is read as the fixed scale",
    "{1} の {3} 行目「{4}」：Zidou は -1（めもりをじどうでつける）か 0（めもりを Max と Min "
    "で決める）です。{5} は 0 と同じ、Max と Min で決めためもりとして読みました。"};
// A message rule: {5} what the rule's number is taken as.
inline constexpr MessageKind kSettingsRuleThreshold{
    kFault, kNone,
    "{2} line {3}: \"{4}\": a rule's temperature is -327.68 to 327.67 degrees; it is read as {5}",
    "{1} の {3} 行目「{4}」：お知らせの温度は -327.68 度から 327.67 度までなので、{5} "
    "度として読みました。"};
inline constexpr MessageKind kSettingsRuleTime{
    kFault, kNone,
    "{2} line {3}: \"{4}\": a message is shown for at most 32767 seconds; it is read as {5}",
    "{1} の {3} 行目「{4}」：お知らせを出す秒数は 32767 秒までなので、{5} 秒として読みました。"};
inline constexpr MessageKind kSettingsRuleColour{
    kFault, kNone,
    "{2} line {3}: \"{4}\": the message's colour after C is 0 to 15; it is read as colour {5}",
    "{1} の {3} 行目「{4}」：C のあとの色の番号は 0 から 15 までなので、{5} として読みました。"};
// {5} the rule's place in the file (31 or more).
inline constexpr MessageKind kSettingsRuleOverLimit{
    kFault, kNone,
    "{2} line {3}: \"{4}\" is message rule {5}; there are at most 30, so it takes the place of "
    "the 30th",
    "{1} の {3} 行目「{4}」は {5} 個目のお知らせの決まりです。決まりは 30 "
    "個までなので、30 個目の決まりをこの決まりでおきかえました。"};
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
// A sync of the run's file took over a second: {1} the runs folder.
inline constexpr MessageKind kDiskSlow{
    kInform, kNone,
    "the disk of {1} is slow: a sync took over a second; the run is kept in memory until it is "
    "written",
    "記録を保存するディスクが遅くなっています（{1}"
    "）。記録は消えません。書き込めるまで、このパソコンの"
    "メモリーに残しておきます。"};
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
// The file's last row was torn (a write that stopped part way): {3} its number.
inline constexpr MessageKind kRunShownTornRow{
    kInform, kRunFile,
    "showing the run {1} ({2} samples; its last row, row {3}, was cut off and is left out); a "
    "start goes on with it in a new file",
    "記録 {1} を表示しています（{2} 個）。最後の {3} "
    "行目は途中で切れていたので、入れていません。"};
// The run that was being kept when the program last ended without its quit (a crash, a
// power cut), shown again at the start: {1} its file, {2} how many samples.
inline constexpr MessageKind kRunResumedAfterEnd{
    kInform, kRunFile,
    "the run {1} was being kept when ondokei last ended without quitting: it is shown again ({2} "
    "samples), and a start goes on in the same file",
    "おんどけいが記録のとちゅうで終わっていました。その記録を表示しています（{2} 個）。「スタート"
    "」を押すと、同じ記録に続けます（{1}）。"};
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

// The menu entry's "runs folder" action could not open it: {1} the folder, {2} why.
inline constexpr MessageKind kRunsFolderNotShown{
    kFault, kNone, "cannot show the runs folder {1}: {2}",
    "記録のフォルダーを開けませんでした（ファイルを見るプログラムが見つかりません）。記録は次の"
    "フォルダーにあります。\n\n{1}\n\nこの場所はコピーしてあります。この画面を閉じる前に、ファイル"
    "を見るプログラムの場所の欄に貼り付けてください（Ctrl+"
    "V）。\n\nクリックするか、キーを押すと閉じま"
    "す。"};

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
// Once a minute at most: {1} how many connections and requests the share refused, {2} from
// where ("127.0.0.2 (40), 127.0.0.3 (12) and 18 more").
inline constexpr MessageKind kShareRefused{
    kFault, kShare, "the share refused {1} connections or requests, from {2}",
    "生徒のタブレットやパソコンなどからの接続を {1} 回ことわりました。同じところからの接続が多すぎ"
    "るか、まちがったコードが続いています（{2}）。"};
// Once a minute at most: {1} how many requests had a wrong join code, {2} from where.
inline constexpr MessageKind kShareWrongCodes{kLog, kNone,
                                              "{1} requests with a wrong join code, from {2}", ""};

}  // namespace says
}  // namespace messages
