// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The settings file ONDO.TXT: colours, sensor kind, scale, serial port and the rules of the
// threshold messages, read once at start-up over the defaults.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_files.h"
#include "core/error_trap.h"
#include "core/state.h"
#include "machine/line_printer.h"
#include "messages/diagnostics.h"

namespace core {

// The number at the start of `text`: an optional minus sign, then digits, ending at the
// first character that does not continue it ("12-3" is 12, "--5" and "" are 0). A number
// beyond 16 bits saturates to -32768 or 32767.
int16_t ParseNumber(std::string_view text);

// A line as the settings reader compares it: the ASCII and full-width blanks at its start
// removed (a tab is not a blank), then a-z and the full-width a-z upper-cased, character
// by character, so that the trail byte of a two-byte character is never changed.
std::string NormaliseLine(std::string_view line);

// Stores the eighteen defaults in their order and sets ErrorCode to 0. The rule slots and
// RuleCount are not touched.
void SetDefaultSettings(State& state);

// A line of a settings file that was not read as its writer plainly meant, or was read in
// a way the writer should know of. What the reader does with the line is unchanged by it.
struct SettingsNote {
  enum class Kind {
    kUnknownKey,          // "Maxx=60": no such setting (read as a rule when it starts U, D, T, C)
    kSpacedKey,           // "Max = 60", "Max= 60": blanks around "=" (ignored, or read as 0)
    kNotANumber,          // "Zidou=yes", "Max=60.5": read as `value`
    kRuleWithoutMessage,  // a rule line at the end of the file
    kMessageIsASetting,   // a rule line followed by a setting, taken as its message
    kStrayText,           // neither a setting, a rule nor a rule's message: not read
    kFullWidth,           // "Ｍａｘ＝６０": a setting in full-width letters, read as `value`
    // A value changed, or taken as another, by the reader or by the program that uses it:
    kScaleBound,     // "Max=200": the scale's bound brought into -30..120, to `value`
    kScaleOrdered,   // Max not above Min at the end: put in order, to Max `value`, Min
                     // `other_value`; `line` the first of their lines, `other_line` the other
    kColour,         // "OndokeiBack=21": drawn in colour `value` (0..15)
    kPort,           // "Port=7": the box is looked for on COM`value`
    kFlagValue,      // "Kion=5", "Zidou=2": neither -1 nor 0, so taken as 0 is
    kRuleThreshold,  // "U400": the threshold beyond 16 bits of hundredths, saturated to `value`
    kRuleTime,       // "U30T99999": the display time beyond 16 bits, saturated to `value`
    kRuleColour,     // "U30T10C20": the message drawn on colour `value` (0..15)
    kRuleOverLimit,  // the 31st rule line and later (`value`), each put into slot 30
  };
  Kind kind = Kind::kStrayText;
  int line = 0;               // from 1; for kMessageIsASetting the rule's line
  std::string text;           // the line as written (Shift-JIS), cut to kSettingsNoteTextMax bytes
  bool applied = false;       // the setting was set, to `value`
  int16_t value = 0;          // what the setting was read as
  bool read_as_rule = false;  // kUnknownKey: the line was taken as a rule
  std::string_view key{};     // the setting's name as documented ("Zidou"), where one was read
  std::vector<std::string_view> near{};  // kUnknownKey: the settings one edit away ("Max")
  int other_line = 0;                    // kScaleOrdered: the other line, 0 for a default
  std::string other_text{};              // kScaleOrdered: that line as written
  int16_t other_value = 0;               // kScaleOrdered: ScaleMin as put in order
};
inline constexpr std::size_t kSettingsNoteTextMax = 60;

// Says `note` of the settings file `file` on `diagnostics`, as its kind of message with the
// file, the line's number, the line and the value read.
void TellSettingsNote(messages::Diagnostics& diagnostics, const SettingsNote& note,
                      const std::filesystem::path& file);

// Applies the lines of a settings file's content: setting lines, comments and rule lines,
// each rule line taking the next line as its text; every rule's threshold is printed on a
// line of its own, and a rule line with no line after it records platform::kInputPastEnd. A line
// ends at a CR, an LF right after it belonging to the line end; any other LF stays in the
// line; NUL bytes are dropped; the content ends at its first byte 26 (Ctrl-Z), as a
// sensor-table file does. Numbers beyond 16 bits, a threshold's hundredths included,
// saturate to -32768..32767 and record nothing. At the end a scale whose ScaleMax is not
// above its ScaleMin is brought into order as the settings dialog does: the two are
// exchanged when ScaleMax is the lower, then ScaleMax is raised to ScaleMin + 10 when they
// lie closer. A scale whose top is above its bottom stands as written, even one degree wide.
// The lines are split and normalised inside `content`, which is taken for that: move it in,
// and a file of any size costs no copy beyond the message texts kept.
// A setting typed with the input method on (its letters, digits, "＝", "－" and "．" in
// full-width forms) is read as if typed in ASCII; rule lines and messages never are.
// Returns the notes on lines that were not read as their writer plainly meant, and on every
// value changed or taken as another (a bound of the scale brought into -30..120, a colour
// taken modulo 16, a port outside 1..4, a sensor kind or scale mode that is neither -1 nor
// 0, a rule's number beyond 16 bits, the rule lines past the 30th, the scale put in order),
// each with its line. A key one edit away from known ones (EditDistance) names them.
std::vector<SettingsNote> ApplySettingsText(State& state, machine::LinePrinter& printer,
                                            std::string content, ErrorTrap& trap);

// Gives every setting its default, then applies ONDO.TXT from the first of `folders` that
// holds it (found whatever the case of its name, the exact spelling first, and adapted as
// AdaptDataText says) if it can be read, printing the progress lines. Where it was read
// from is said on `diagnostics`, and so is each note of ApplySettingsText. A file that
// cannot be read leaves its error number in ErrorCode; one that exists but is not read is
// named on `diagnostics`.
void ReadSettings(State& state, machine::LinePrinter& printer, messages::Diagnostics& diagnostics,
                  const DataFolders& folders);

}  // namespace core
