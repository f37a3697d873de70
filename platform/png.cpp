/*
 * Writes and reads PNG files through libpng, with pixels in memory as 8-bit RGB, three bytes each,
 * rows following one another without padding. The WritePng overloads for a frame and an image end
 * in the one that takes raw bytes. ReadPng checks the signature, has ReadHeader settle the size
 * and the conversion, allocates the pixels and only then has ReadRows fill them. A failure comes
 * back as text naming the path and the reason, an empty PngResult meaning success.
 */
#include "platform/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform {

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
  // Copied before the jump, since libpng may have built the message in a stack buffer that the
  // jump abandons. Longer messages are cut to 199 characters.
  std::snprintf(error->text, sizeof error->text, "%s", message);
  png_longjmp(png, 1);
}

// Given to libpng so that warnings are dropped; with a null pointer it would print them to
// standard error.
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
  // Also right after a failed constructor: libpng accepts a null png_ here, and info_ is passed
  // only if it was created.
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
  // Returns 0 when first called; an error in any libpng call below comes back here with 1, the
  // message already in the caller's ErrorText.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // The cast makes the whole product size_t, so a large picture's offset does not overflow int.
    // At width 640, row 2 starts at byte 3840.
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
  // Must precede png_read_info, which checks the header's width and height against these limits.
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  // Turns palette entries into RGB, widens grey below 8 bits and makes transparency an alpha
  // channel, which png_set_strip_alpha then removes.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  // Updates info to describe the converted rows; the channel count and row size checked below
  // depend on it.
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  // ReadPng allocates width * 3 bytes a row, so any other layout must be refused here. No libpng
  // error is raised then, so the error text stays empty and ReadPng says "unsupported format".
  return png_get_channels(png, info) == 3 && png_get_rowbytes(png, info) == *width * 3;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // Reads the chunks after the pixels too, so a file that breaks off there fails.
  png_read_end(png, info);
  return true;
}

std::string Failure(const std::string& what, const std::string& path, const char* detail) {
  std::string s = what + " " + path;
  if (detail != nullptr && detail[0] != '\0') s += std::string(": ") + detail;
  return s;
}

}  // namespace

RgbImage RgbImage::FromFrame(const RgbFrame& frame) {
  return {kPlaneWidth, kPlaneHeight, std::vector<uint8_t>(frame.bytes.begin(), frame.bytes.end())};
}

PngResult WritePng(const std::string& path, int width, int height, const uint8_t* rgb) {
  if (width <= 0 || height <= 0) return {Failure("cannot write", path, "empty picture")};
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return {Failure("cannot write", path, std::strerror(errno))};
  ErrorText error;
  {
    // The inner block destroys the handle before the file it writes to is closed; error is
    // declared outside because libpng keeps a pointer to it.
    WriteHandle handle(&error);
    if (handle.png() == nullptr || handle.info() == nullptr) {
      return {Failure("cannot write", path, "out of memory")};
    }
    if (!WriteAll(handle.png(), handle.info(), file.get(), width, height, rgb)) {
      return {Failure("cannot write", path, error.text)};
    }
  }
  // Closed by hand because FileCloser ignores the result: buffered bytes may be written only now,
  // and a full disk can first show here. release() prevents a second close.
  if (std::fclose(file.release()) != 0)
    return {Failure("cannot write", path, std::strerror(errno))};
  return {};
}

PngResult WritePng(const std::string& path, const RgbFrame& frame) {
  return WritePng(path, kPlaneWidth, kPlaneHeight, frame.bytes.data());
}

PngResult WritePng(const std::string& path, const RgbImage& image) {
  // The raw overload trusts width and height, so a shorter vector would be read past its end.
  if (image.bytes.size() != static_cast<size_t>(image.width) * image.height * 3) {
    return {Failure("cannot write", path, "picture size does not match its bytes")};
  }
  return WritePng(path, image.width, image.height, image.bytes.data());
}

PngResult ReadPng(const std::string& path, RgbImage& image) {
  image = {};
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return {Failure("cannot read", path, std::strerror(errno))};
  uint8_t signature[8];
  if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    return {Failure("cannot read", path, "not a PNG file")};
  }
  // Back to the start, because libpng reads the eight signature bytes itself.
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
    return {Failure("cannot read", path, std::strerror(errno))};
  }
  ErrorText error;
  ReadHandle handle(&error);
  if (handle.png() == nullptr || handle.info() == nullptr) {
    return {Failure("cannot read", path, "out of memory")};
  }
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  if (!ReadHeader(handle.png(), handle.info(), file.get(), &width, &height)) {
    return {Failure("cannot read", path, error.text[0] ? error.text : "unsupported format")};
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 3);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = &bytes[static_cast<size_t>(y) * width * 3];
  if (!ReadRows(handle.png(), handle.info(), rows.data())) {
    return {Failure("cannot read", path, error.text)};
  }
  // Assigned only after every row is read, so a failed read leaves the image empty, as cleared at
  // the top.
  image = {static_cast<int>(width), static_cast<int>(height), std::move(bytes)};
  return {};
}

}  // namespace platform
