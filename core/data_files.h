#pragma once
// The data files of start-up (ONDO.TXT, EKION.CSV, KION.CSV): looked up in a list of
// folders, read whole, and brought into the form their readers take, Shift-JIS with CR line
// ends, when they were written as today's editors write them: in UTF-8, or with lines that
// end in LF alone.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error_trap.h"
#include "platform/diagnostics.h"

namespace core {

// The folders a data file is looked up in, in order; the first that holds it wins.
using DataFolders = std::vector<std::filesystem::path>;

// What AdaptDataText found and changed.
struct TextForm {
  bool utf8 = false;                         // converted from UTF-8 (a byte-order mark dropped)
  bool lf_only = false;                      // its lines ended in LF alone, now in CR
  std::size_t unconvertible = 0;             // characters with no Shift-JIS form, now "?"
  std::size_t first_unconvertible_line = 0;  // the line of the first of them, from 1
};

// Brings `content`, the bytes of a data file, into the form the readers take, where it
// stands (it never grows):
// - The content ends at its first byte 26 (Ctrl-Z), as the readers take it anyway.
// - Content that starts with a UTF-8 byte-order mark, or that is UTF-8 throughout with at
//   least one character of three or four bytes (machine::IsUtf8Text), is converted to
//   Shift-JIS, the mark dropped; a character with no Shift-JIS form, and in a marked file
//   a byte that is not UTF-8, becomes "?".
// - Content that then holds no CR at all has each LF made a CR, which ends a line as CR LF
//   does. Content with a CR keeps its LFs: an LF not right after a CR stays in its line.
// A Shift-JIS file with CR LF line ends is left byte for byte as it is.
TextForm AdaptDataText(std::string& content);

// A data file and the words that name it on standard error.
struct DataFile {
  std::string_view name;     // "ONDO.TXT"
  std::string_view what;     // "settings"
  std::string_view instead;  // what the program does without it: "using the defaults"
};

// Looks `file` up in each of `folders` in turn (whatever the case of its name, the exact
// spelling first), reads the first that is there, and adapts it (AdaptDataText). Says on
// `diagnostics` what was read from where, as the path is spelt on disk, with any change of
// form: "settings from ./ONDO.TXT", "air sensor table from /home/t/.config/ondokei/KION.CSV
// (UTF-8, LF line ends)", and names the characters that had no Shift-JIS form. A file that
// is in none of the folders records 53 and says nothing. The first one found that is not
// read (a directory, a FIFO or a device, too large, no permission, a loop of symbolic
// links) records 75, is named on `diagnostics` with the reason and `instead` ("ONDO.TXT:
// not a regular file, using the defaults"), and ends the search. Both give nothing.
std::optional<std::string> ReadDataFile(ErrorTrap& trap, platform::Diagnostics& diagnostics,
                                        const DataFolders& folders, const DataFile& file);

}  // namespace core
