// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/data_files.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "machine/sjis.h"
#include "platform/files.h"

namespace core {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// " (UTF-8, LF line ends)", or nothing for a file read as it stands.
std::string FormNote(const TextForm& form) {
  std::string note;
  const auto add = [&](std::string_view part) {
    if (!note.empty()) note += ", ";
    note += part;
  };
  if (form.utf16) {
    add("UTF-16");
  } else if (form.utf8) {
    add("UTF-8");
  } else if (form.sjis_after_mark) {
    add("Shift-JIS after a UTF-8 byte-order mark");
  }
  if (form.lf_only) add("LF line ends");
  return note.empty() ? note : " (" + note + ")";
}

// The line, from 1, that byte `at` of `content` stands on; lines end in CR where the
// content has one, else in LF.
std::size_t LineOf(std::string_view content, std::size_t at) {
  const char end = content.find('\r') != std::string_view::npos ? '\r' : '\n';
  return 1 + static_cast<std::size_t>(std::count(content.begin(), content.begin() + at, end));
}

}  // namespace

TextForm AdaptDataText(std::string& content) {
  TextForm form;
  std::string decoded;
  if (machine::Utf16ToUtf8(content, decoded)) {
    form.utf16 = true;
    content = std::move(decoded);
  }
  content.resize(std::min(content.size(), content.find(kEndOfContent)));
  const bool marked = content.starts_with(kByteOrderMark);
  if (marked) content.erase(0, kByteOrderMark.size());
  // Behind a byte-order mark, UTF-8 unless the bytes that are not UTF-8 are as many as its
  // well-formed characters of two bytes or more (Shift-JIS saved with a mark). Without a
  // mark, UTF-8 when its characters of three or four bytes outnumber those bytes: Japanese
  // in UTF-8 is made of them, while Shift-JIS has many bytes that are not UTF-8 and, in
  // half-width kana, pairs that look like two-byte UTF-8 letters.
  const machine::Utf8Census census = machine::CountUtf8(content);
  const bool utf8 = form.utf16 || census.wide > census.stray_bytes ||
                    (marked && (census.stray_bytes == 0 || census.multi_byte > census.stray_bytes));
  if (utf8) {
    form.utf8 = true;
    if (census.stray_bytes != 0) {
      form.stray_bytes = census.stray_bytes;
      form.first_stray_line = LineOf(content, census.first_stray);
    }
    const machine::InPlaceConversion conversion = machine::Utf8ToSjisInPlace(content);
    form.unconvertible = conversion.replaced - conversion.malformed;
    if (form.unconvertible != 0)
      form.first_unconvertible_line = LineOf(content, conversion.first_unencodable);
  } else {
    form.sjis_after_mark = marked;
  }
  if (content.find('\r') == std::string::npos && content.find('\n') != std::string::npos) {
    form.lf_only = true;
    std::replace(content.begin(), content.end(), '\n', '\r');
  }
  return form;
}

DataFolders ReadableFolders(const DataFolders& folders, messages::Diagnostics& diagnostics) {
  DataFolders readable;
  for (const std::filesystem::path& folder : folders) {
    const platform::Status access = platform::CheckFolderAccess(folder);
    if (!access.ok()) {
      diagnostics.Tell(messages::says::kSettingsFolderRefused, {folder.string(), access.error});
      continue;
    }
    readable.push_back(folder);
  }
  return readable;
}

std::optional<DataFileContent> ReadDataFile(ErrorTrap& trap, messages::Diagnostics& diagnostics,
                                            const DataFolders& folders, const DataFile& file) {
  const auto missing = [](const platform::Result<std::string>& bytes) {
    const int error = bytes.status().error_number;
    return !bytes.ok() && (error == ENOENT || error == ENOTDIR);
  };
  for (const std::filesystem::path& folder : folders) {
    std::filesystem::path found = platform::FindFileAnyCase(folder, file.name);
    platform::Result<std::string> bytes = platform::ReadWholeFile(found);
    // Saved as "ONDO.TXT.txt" by an editor on a system that hides extensions: read when
    // the folder has no file of the name itself.
    bool added_extension = false;
    if (missing(bytes)) {
      const std::optional<std::filesystem::path> added =
          platform::FindFileWithAddedExtension(folder, file.name);
      if (!added) continue;
      found = *added;
      bytes = platform::ReadWholeFile(found);
      if (missing(bytes)) continue;
      added_extension = true;
    }
    if (!bytes.ok()) {
      diagnostics.Tell(
          messages::says::kSettingsRefused,
          {found.filename().string(), found.string(), bytes.error(), std::string(file.instead)});
      trap.Record(platform::kPathAccessError);
      return std::nullopt;
    }
    // UTF-32 (with its byte-order mark) would otherwise pass for UTF-16.
    if (bytes->starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
        bytes->starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
      diagnostics.Tell(messages::says::kSettingsUtf32,
                       {found.filename().string(), found.string(), std::string(file.instead)});
      return std::nullopt;
    }
    const TextForm form = AdaptDataText(*bytes);
    if (added_extension) {
      diagnostics.Tell(messages::says::kSettingsReadAs,
                       {found.filename().string(), found.string(), std::string(file.what),
                        FormNote(form), std::string(file.name)});
    } else {
      diagnostics.Tell(messages::says::kSettingsRead, {found.filename().string(), found.string(),
                                                       std::string(file.what), FormNote(form)});
    }
    if (form.unconvertible != 0) {
      diagnostics.Tell(messages::says::kSettingsUnconvertible,
                       {found.string(), std::to_string(form.unconvertible),
                        std::to_string(form.first_unconvertible_line),
                        form.unconvertible == 1 ? " character" : " characters"});
    }
    if (form.stray_bytes != 0) {
      diagnostics.Tell(
          messages::says::kSettingsStrayBytes,
          {found.string(), std::to_string(form.stray_bytes), std::to_string(form.first_stray_line),
           form.stray_bytes == 1 ? " byte that is" : " bytes that are"});
    }
    return DataFileContent{found, std::move(*bytes)};
  }
  trap.Record(platform::kFileNotFound);
  return std::nullopt;
}

}  // namespace core
