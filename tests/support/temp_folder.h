#pragma once
// A fresh folder under the system's temporary folder for the files a test writes, removed
// with its content at the end (made writable first, so a test may take permissions away).

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace support {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ondokei-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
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
  std::filesystem::path path_;
};

}  // namespace support
