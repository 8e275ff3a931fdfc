/*
 * Writes a frame to a file through libpng. WritePng checks the frame, opens the file and owns all
 * resources, while Encode makes the libpng calls that may jump out. A failure in either, or on
 * closing the file, removes the file and returns the reason.
 */
#include "platform/host/png_writer.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace quirn::host {

namespace {

struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Copes with a half-made state: when creating the info failed, only the write struct is freed.
  ~PngWrite() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// libpng reports failures through longjmp; the message is kept for the caller.
void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  // libpng requires that an error handler does not return; this lands at the setjmp in Encode.
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Kept out of WritePng so that no object with a destructor lives across the setjmp.
bool Encode(png_structp png, png_infop info, std::FILE* out, const Frame& frame, std::vector<png_byte>& row) {
  // The first pass gives 0 and goes on; a jump from OnPngError comes back here with 1. That is why
  // the row buffer belongs to the caller: a jump past its destructor would be undefined behaviour.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) {
    // Rows lie back to back without padding, which the size check in WritePng has made sure of.
    const uint32_t* src = frame.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width);
    for (int x = 0; x < frame.width; ++x) {
      // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 00123456h is written as 12h,
      // 34h, 56h. The top byte is dropped.
      const uint32_t p = src[x];
      row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WritePng(const Frame& frame, const std::string& path, std::string& error) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height)) {
    error = "empty or inconsistent frame";
    return false;
  }
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::string png_error;
  bool ok;
  {
    // The block ends the libpng structs before the file they write to is closed.
    PngWrite w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &png_error, OnPngError, OnPngWarning);
    if (w.png) w.info = png_create_info_struct(w.png);
    std::vector<png_byte> row(static_cast<size_t>(frame.width) * 3);
    ok = w.png && w.info && Encode(w.png, w.info, out, frame, row);
  }
  // Closing flushes buffered data, so a full disk may show only here; png_error is then empty and
  // the general message is used.
  const bool closed = std::fclose(out) == 0;
  if (!ok || !closed) {
    std::remove(path.c_str());  // no half picture left behind
    error = path + ": " + (png_error.empty() ? std::string("write failed") : png_error);
    return false;
  }
  return true;
}

}  // namespace quirn::host
