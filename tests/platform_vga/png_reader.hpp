#pragma once
// PNG files read back through libpng (the tests' reference decoder; the programs have none).
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/display.hpp"

namespace quirn::test {

// The picture as 0x00RRGGBB pixels; an empty frame when libpng cannot read it.
inline host::Frame ReadPngPixels(const std::vector<uint8_t>& file) {
  host::Frame f;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return f;
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  std::vector<uint32_t> px(PNG_IMAGE_SIZE(image) / 4);
  if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return f;
  f.width = static_cast<int>(image.width);
  f.height = static_cast<int>(image.height);
  for (uint32_t& p : px) p &= 0x00FFFFFF;
  f.pixels = std::move(px);
  return f;
}

inline host::Frame ReadPng(const std::string& path) {
  std::vector<uint8_t> file;
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) file.insert(file.end(), buffer, buffer + n);
    std::fclose(in);
  }
  return ReadPngPixels(file);
}

// The same frame as libpng writes it by default (RGB, 8 bits), for comparing sizes.
inline std::vector<uint8_t> LibpngEncode(const host::Frame& frame) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(frame.width);
  image.height = static_cast<png_uint_32>(frame.height);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb;
  rgb.reserve(frame.pixels.size() * 3);
  for (uint32_t p : frame.pixels) rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

}  // namespace quirn::test
