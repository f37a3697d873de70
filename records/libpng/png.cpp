// SPDX-License-Identifier: GPL-2.0-or-later
#include "records/png.h"

#include <fcntl.h>
#include <png.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "records/unique_name.h"

namespace records {

namespace {

// Pictures larger than this are refused when reading, so a corrupt header cannot make us
// allocate gigabytes.
constexpr png_uint_32 kMaxSide = 16384;
// libpng reports errors by calling ErrorFn, which must not return: it longjmps back to the
// setjmp in one of the small functions below. Those functions hold no object with a
// destructor, so the jump skips no clean-up; the RAII owners live in their callers.
struct ErrorText {
  char text[200] = "";
};

[[noreturn]] void ErrorFn(png_structp png, png_const_charp message) {
  auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "%s", message);
  png_longjmp(png, 1);
}

void WarningFn(png_structp, png_const_charp) {}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

class WriteHandle {
 public:
  explicit WriteHandle(ErrorText* error)
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, error, ErrorFn, WarningFn)) {
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~WriteHandle() { png_destroy_write_struct(&png_, info_ != nullptr ? &info_ : nullptr); }
  WriteHandle(const WriteHandle&) = delete;
  WriteHandle& operator=(const WriteHandle&) = delete;
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

class ReadHandle {
 public:
  explicit ReadHandle(ErrorText* error)
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, error, ErrorFn, WarningFn)) {
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~ReadHandle() { png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr); }
  ReadHandle(const ReadHandle&) = delete;
  ReadHandle& operator=(const ReadHandle&) = delete;
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

bool WriteAll(png_structp png, png_infop info, FILE* file, int width, int height,
              const uint8_t* rgb) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, rgb + static_cast<size_t>(y) * width * 3);
  }
  png_write_end(png, nullptr);
  return true;
}

// Reads the header and sets the transformations that turn any PNG into 8-bit RGB.
bool ReadHeader(png_structp png, png_infop info, FILE* file, png_uint_32* width,
                png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  return png_get_channels(png, info) == 3 && png_get_rowbytes(png, info) == *width * 3;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

// "cannot write PATH: DETAIL", with the error number behind it, if any.
platform::Status Failure(const std::string& what, const std::string& path, const char* detail,
                         int error_number = 0) {
  std::string s = what + " " + path;
  if (detail != nullptr && detail[0] != '\0') s += std::string(": ") + detail;
  return platform::Status::Failure(std::move(s), error_number);
}

platform::Status ErrnoFailure(const std::string& what, const std::string& path, int error_number) {
  return Failure(what, path, std::strerror(error_number), error_number);
}

// A new file for a picture being written, in the folder of the picture's final name and
// hidden there (its name starts with a dot). It is removed again unless it was moved to
// its final name.
class TemporaryFile {
 public:
  // Creates the file under a fresh name with O_EXCL, so no existing entry (a symbolic link
  // planted at the name included) is ever opened. On failure error() is the errno value.
  explicit TemporaryFile(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    // Short enough that the added dot and suffix keep it within a name's 255 bytes.
    const std::string name = target.substr(folder.size(), 200);
    error_ = EEXIST;
    for (int attempt = 0; attempt < 100 && error_ == EEXIST; ++attempt) {
      path_ = folder;
      path_.append(".").append(name).append(".").append(RandomLetters(attempt)).append(".tmp");
      const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        error_ = errno;
        continue;
      }
      file_.reset(fdopen(fd, "wb"));
      if (!file_) {
        error_ = errno;
        close(fd);
        Remove();
        return;
      }
      error_ = 0;
    }
    if (error_ != 0) path_.clear();
  }
  // Nobody is left to hear of a failure here; the name was checked when it could be.
  ~TemporaryFile() { Remove(); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int error() const { return error_; }
  FILE* file() const { return file_.get(); }
  const std::string& path() const { return path_; }

  // Flushes the content to the disk and closes the file; returns 0 or the errno value.
  int Finish() {
    if (std::fflush(file_.get()) != 0 || fsync(fileno(file_.get())) != 0) return errno;
    if (std::fclose(file_.release()) != 0) return errno;
    return 0;
  }
  // The file has been renamed to its final name: nothing is left to remove.
  void Placed() { path_.clear(); }
  // Removes the temporary name; returns 0 or the errno value.
  int Remove() {
    if (path_.empty()) return 0;
    if (unlink(path_.c_str()) != 0) return errno;
    path_.clear();
    return 0;
  }

 private:
  static std::string RandomLetters(int attempt) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
      // O_EXCL keeps a guessed name safe; the clock only makes a clash unlikely.
      bits = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             (static_cast<uint64_t>(getpid()) << 40) ^ (static_cast<uint64_t>(attempt) << 32);
    }
    std::string letters(8, ' ');
    for (char& c : letters) {
      c = kLetters[bits % (sizeof kLetters - 1)];
      bits /= sizeof kLetters - 1;
    }
    return letters;
  }

  std::string path_;
  File file_;
  int error_ = 0;
};

// Writes the picture into `temp` and finishes it; a failure says what went wrong, without
// the file's name.
platform::Status WriteTemporary(TemporaryFile& temp, int width, int height, const uint8_t* rgb) {
  using platform::Status;
  if (width <= 0 || height <= 0) return Status::Failure("empty picture");
  if (temp.error() != 0) return Status::Failure(std::strerror(temp.error()), temp.error());
  ErrorText error;
  {
    WriteHandle handle(&error);
    if (handle.png() == nullptr || handle.info() == nullptr) {
      return Status::Failure("out of memory");
    }
    if (!WriteAll(handle.png(), handle.info(), temp.file(), width, height, rgb)) {
      return Status::Failure(error.text[0] != '\0' ? error.text : "write failed");
    }
  }
  if (const int failure = temp.Finish(); failure != 0) {
    return Status::Failure(std::strerror(failure), failure);
  }
  return Status::Ok();
}

// Gives the finished temporary file the name `name` unless some entry has it already;
// returns 0, EEXIST when the name is taken, or another errno value. Either way an existing
// entry is left alone: renameat2 refuses to replace, and where the filesystem cannot do
// that, a hard link (which never replaces either) takes the name instead.
int PlaceUnlessTaken(TemporaryFile& temp, const std::string& name) {
  if (renameat2(AT_FDCWD, temp.path().c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
    temp.Placed();
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (link(temp.path().c_str(), name.c_str()) != 0) return errno;
  // The picture has its name; a temporary name that will not go is tried again on
  // destruction.
  (void)temp.Remove();
  return 0;
}

}  // namespace

RgbImage RgbImage::FromFrame(const machine::RgbFrame& frame) {
  return {machine::kPlaneWidth, machine::kPlaneHeight,
          std::vector<uint8_t>(frame.bytes.begin(), frame.bytes.end())};
}

platform::Status WritePng(const std::string& path, int width, int height, const uint8_t* rgb) {
  TemporaryFile temp(path);
  if (const platform::Status written = WriteTemporary(temp, width, height, rgb); !written.ok()) {
    return Failure("cannot write", path, written.error.c_str(), written.error_number);
  }
  // rename() puts the finished file in place at once, replacing whatever has the name.
  if (std::rename(temp.path().c_str(), path.c_str()) != 0) {
    return ErrnoFailure("cannot write", path, errno);
  }
  temp.Placed();
  return platform::Status::Ok();
}

platform::Status WritePng(const std::string& path, const machine::RgbFrame& frame) {
  return WritePng(path, machine::kPlaneWidth, machine::kPlaneHeight, frame.bytes.data());
}

platform::Status WritePng(const std::string& path, const RgbImage& image) {
  if (image.bytes.size() != static_cast<size_t>(image.width) * image.height * 3) {
    return Failure("cannot write", path, "picture size does not match its bytes");
  }
  return WritePng(path, image.width, image.height, image.bytes.data());
}

platform::Result<std::string> WriteNewPng(const std::string& base, const machine::RgbFrame& frame) {
  const std::string first = base + ".png";
  TemporaryFile temp(first);
  if (const platform::Status written =
          WriteTemporary(temp, machine::kPlaneWidth, machine::kPlaneHeight, frame.bytes.data());
      !written.ok()) {
    return Failure("cannot write", first, written.error.c_str(), written.error_number);
  }
  platform::Result<std::string> placed = PlaceUnderNewName(
      base, ".png", [&temp](const std::string& name) { return PlaceUnlessTaken(temp, name); });
  if (!placed.ok()) {
    return platform::Status::Failure("cannot write " + placed.error(),
                                     placed.status().error_number);
  }
  return placed;
}

platform::Status ReadPng(const std::string& path, RgbImage& image) {
  image = {};
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return ErrnoFailure("cannot read", path, errno);
  uint8_t signature[8];
  if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    return Failure("cannot read", path, "not a PNG file");
  }
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) return ErrnoFailure("cannot read", path, errno);
  ErrorText error;
  ReadHandle handle(&error);
  if (handle.png() == nullptr || handle.info() == nullptr) {
    return Failure("cannot read", path, "out of memory");
  }
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  if (!ReadHeader(handle.png(), handle.info(), file.get(), &width, &height)) {
    return Failure("cannot read", path, error.text[0] ? error.text : "unsupported format");
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 3);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = &bytes[static_cast<size_t>(y) * width * 3];
  if (!ReadRows(handle.png(), handle.info(), rows.data())) {
    return Failure("cannot read", path, error.text);
  }
  image = {static_cast<int>(width), static_cast<int>(height), std::move(bytes)};
  return platform::Status::Ok();
}

}  // namespace records
