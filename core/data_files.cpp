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
  if (form.utf8) note = "UTF-8";
  if (form.lf_only) note += note.empty() ? "LF line ends" : ", LF line ends";
  return note.empty() ? note : " (" + note + ")";
}

}  // namespace

TextForm AdaptDataText(std::string& content) {
  TextForm form;
  content.resize(std::min(content.size(), content.find(kEndOfContent)));
  const bool marked = content.starts_with(kByteOrderMark);
  if (marked) content.erase(0, kByteOrderMark.size());
  if (marked || machine::IsUtf8Text(content)) {
    form.utf8 = true;
    const machine::InPlaceConversion conversion = machine::Utf8ToSjisInPlace(content);
    form.unconvertible = conversion.replaced;
    if (conversion.replaced != 0) {
      // Line ends are ASCII and stay where they were: count them in the result.
      const auto before = content.begin() + static_cast<std::ptrdiff_t>(conversion.first_replaced);
      const bool has_cr = content.find('\r') != std::string::npos;
      form.first_unconvertible_line =
          1 + static_cast<std::size_t>(std::count(content.begin(), before, has_cr ? '\r' : '\n'));
    }
  }
  if (content.find('\r') == std::string::npos && content.find('\n') != std::string::npos) {
    form.lf_only = true;
    std::replace(content.begin(), content.end(), '\n', '\r');
  }
  return form;
}

std::optional<std::string> ReadDataFile(ErrorTrap& trap, platform::Diagnostics& diagnostics,
                                        const DataFolders& folders, const DataFile& file) {
  for (const std::filesystem::path& folder : folders) {
    const std::filesystem::path found = platform::FindFileAnyCase(folder, file.name);
    platform::FileBytes bytes = platform::ReadWholeFile(found);
    if (bytes.error == ENOENT || bytes.error == ENOTDIR) continue;
    if (bytes.error != 0) {
      diagnostics.Say(found.filename().string() + ": " + platform::RefusalReason(bytes.error) +
                      ", " + std::string(file.instead));
      trap.Record(kErrPathFileAccess);
      return std::nullopt;
    }
    const TextForm form = AdaptDataText(bytes.bytes);
    diagnostics.Say(std::string(file.what) + " from " + found.string() + FormNote(form));
    if (form.unconvertible != 0) {
      diagnostics.Say(found.string() + ": " + std::to_string(form.unconvertible) +
                      (form.unconvertible == 1 ? " character" : " characters") +
                      " with no Shift-JIS form read as \"?\", the first on line " +
                      std::to_string(form.first_unconvertible_line));
    }
    return std::move(bytes.bytes);
  }
  trap.Record(kErrFileNotFound);
  return std::nullopt;
}

}  // namespace core
