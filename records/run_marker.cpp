// SPDX-License-Identifier: GPL-2.0-or-later
#include "records/run_marker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/unique_fd.h"

namespace records {
namespace {

constexpr std::string_view kNoteWriting = ".recording.new";

// A run's file name as the store makes them: no folder, no hidden file.
bool PlainName(std::string_view name) {
  return !name.empty() && name.size() < 256 && name.front() != '.' &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

void RunMarker::OnRunEvent(const RunEvent& event) {
  // Ended by its quit the program leaves nothing to go on with.
  const std::string name =
      event.kind == RunEvent::Kind::kEnded ? std::string() : store_.File().filename().string();
  if (name != noted_) Note(name);
}

void RunMarker::Note(const std::string& name) {
  if (!store_.Keeping()) return;
  platform::UniqueFd folder(
      ::open(store_.Folder().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.Valid()) return;  // the store says what is wrong with the folder
  if (name.empty()) {
    if (::unlinkat(folder.Get(), kRecordingNote, 0) == 0 || errno == ENOENT) noted_.clear();
    return;
  }
  // Written whole under another name, then put in place: a power cut leaves the old note or
  // the new one, never half of one.
  const std::string writing(kNoteWriting);
  platform::UniqueFd file(::openat(folder.Get(), writing.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!file.Valid()) return;
  const std::string text = name + "\n";
  if (::write(file.Get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      ::fdatasync(file.Get()) != 0 ||
      ::renameat(folder.Get(), writing.c_str(), folder.Get(), kRecordingNote) != 0) {
    (void)::unlinkat(folder.Get(), writing.c_str(), 0);
    return;
  }
  noted_ = name;
}

std::optional<std::filesystem::path> RunMarker::Interrupted(const std::filesystem::path& folder) {
  platform::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.Valid()) return std::nullopt;
  platform::UniqueFd note(::openat(dir.Get(), kRecordingNote, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!note.Valid()) return std::nullopt;
  char text[300];
  const ssize_t got = ::read(note.Get(), text, sizeof text);
  if (got <= 1 || text[got - 1] != '\n') return std::nullopt;
  const std::string name(text, static_cast<size_t>(got - 1));
  struct stat info {};
  if (!PlainName(name) || ::fstatat(dir.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return folder / name;
}

}  // namespace records
