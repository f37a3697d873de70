// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one way a test gets a folder for its files: TempFolder makes a fresh one under the
// system's temporary folder ($TMPDIR or /tmp) and removes it with its content at the end,
// every folder in it made writable first, so a test may take permissions away.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace support {

// The whole content of the file at `path`; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The moment of a local date and time (month 1 to 12), as the clock of a run gives it.
inline std::time_t LocalMoment(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

class TempFolder {
 public:
  TempFolder() {
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / "ondokei-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    } else {
      ADD_FAILURE() << "no temporary folder " << pattern;
    }
  }
  ~TempFolder() {
    if (path_.empty()) return;
    MakeRemovable(path_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` to `name` (which may name subfolders, made as needed) inside the
  // folder; true when all of them reached the file.
  bool Write(const std::filesystem::path& name, const std::string& bytes) const {
    std::error_code ec;
    std::filesystem::create_directories((path_ / name).parent_path(), ec);
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
  }

 private:
  // Gives the owner every permission on `folder` and the folders in it (not through links).
  static void MakeRemovable(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) MakeRemovable(it->path());
    }
  }

  std::filesystem::path path_;
};

}  // namespace support
