// SPDX-License-Identifier: GPL-2.0-or-later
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
#include "messages/diagnostics.h"

namespace core {

// The folders a data file is looked up in, in order; the first that holds it wins.
using DataFolders = std::vector<std::filesystem::path>;

// What AdaptDataText found and changed.
struct TextForm {
  bool utf8 = false;              // converted from UTF-8 (a byte-order mark dropped)
  bool utf16 = false;             // converted from UTF-16 with its mark, by way of UTF-8
  bool sjis_after_mark = false;   // Shift-JIS behind a UTF-8 byte-order mark, the mark dropped
  bool lf_only = false;           // its lines ended in LF alone, now in CR
  std::size_t unconvertible = 0;  // characters with no Shift-JIS form, now "?"
  std::size_t first_unconvertible_line = 0;  // the line of the first of them, from 1
  std::size_t stray_bytes = 0;               // bytes of a UTF-8 text that are not UTF-8
  std::size_t first_stray_line = 0;          // the line of the first of them, from 1
};

// Brings `content`, the bytes of a data file, into the form the readers take, where it
// stands (it never grows; UTF-16 alone is first copied as UTF-8):
// - UTF-16 with its byte-order mark (Notepad's "Unicode") is made UTF-8 first.
// - The content ends at its first byte 26 (Ctrl-Z), as the readers take it anyway.
// - Content whose well-formed UTF-8 characters of three or four bytes outnumber its bytes
//   that are not UTF-8, or that starts with a UTF-8 byte-order mark and has fewer such
//   bytes than UTF-8 characters of two or more bytes (or none), is converted to Shift-JIS,
//   the mark dropped; a character with no Shift-JIS form, and a malformed sequence,
//   becomes "?". Shift-JIS behind a byte-order mark stays Shift-JIS, the mark dropped.
// - Content that then holds no CR at all has each LF made a CR, which ends a line as CR LF
//   does. Content with a CR keeps its LFs: an LF not right after a CR stays in its line.
// A Shift-JIS file with CR LF line ends is left byte for byte as it is.
TextForm AdaptDataText(std::string& content);

// `folders` without those that are there but cannot be looked in (no permission to read or
// search them), each of which is named once on `diagnostics`: "/home/t/.config/ondokei:
// the folder cannot be read (Permission denied), its files are not used". A folder that is
// not there stays: its files are simply not found.
DataFolders ReadableFolders(const DataFolders& folders, messages::Diagnostics& diagnostics);

// A data file and the words that name it on standard error.
struct DataFile {
  std::string_view name;     // "ONDO.TXT"
  std::string_view what;     // "settings"
  std::string_view instead;  // what the program does without it: "using the defaults"
};

// Looks `file` up in each of `folders` in turn (whatever the case of its name, the exact
// spelling first; in a folder without it, the name with an extension added, as
// platform::FindFileWithAddedExtension finds it, and then said so: "settings from
// ./ONDO.TXT.txt, read as ONDO.TXT"), reads the first that is there, and adapts it
// (AdaptDataText). Says on
// `diagnostics` what was read from where, as the path is spelt on disk, with any change of
// form: "settings from ./ONDO.TXT", "air sensor table from /home/t/.config/ondokei/KION.CSV
// (UTF-8, LF line ends)", and names the characters that had no Shift-JIS form and the bytes
// of a UTF-8 file that are not UTF-8. A file that is in none of the folders records 53 and
// says nothing. The first one found that is not read (a directory, a FIFO or a device, too
// large, no permission, a loop of symbolic links) records 75, is named with its folder on
// `diagnostics` with the reason and `instead` ("./ONDO.TXT: not a regular file, using the
// defaults"), and ends the search. Both give nothing.
struct DataFileContent {
  std::filesystem::path path;  // where it was read, as spelt on disk
  std::string bytes;           // adapted
};
std::optional<DataFileContent> ReadDataFile(ErrorTrap& trap, messages::Diagnostics& diagnostics,
                                            const DataFolders& folders, const DataFile& file);

}  // namespace core
