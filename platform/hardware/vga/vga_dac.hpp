#pragma once
// VGA DAC: 256 colours of three 6-bit components, read and written through an index that
// advances after every third data byte.
#include <array>
#include <cstddef>
#include <cstdint>

namespace quirn {

struct DacColour {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const DacColour&) const = default;
};

class VgaDac {
 public:
  VgaDac();

  void SetReadIndex(uint8_t i);   // 3C7h
  void SetWriteIndex(uint8_t i);  // 3C8h
  uint8_t ReadData();             // 3C9h
  void WriteData(uint8_t v);      // 3C9h
  void SetPixelMask(uint8_t v) { pixel_mask_ = v; }  // 3C6h
  uint8_t PixelMask() const { return pixel_mask_; }
  uint8_t WriteIndex() const { return write_index_; }
  uint8_t ReadIndex() const { return read_index_; }
  uint8_t State() const { return reading_ ? 0x03 : 0x00; }  // 3C7h read

  const DacColour& Entry(int i) const { return entries_[static_cast<std::size_t>(i & 0xFF)]; }
  void SetEntry(int i, DacColour c) { entries_[static_cast<std::size_t>(i & 0xFF)] = c; }

 private:
  std::array<DacColour, 256> entries_{};
  uint8_t read_index_ = 0, write_index_ = 0;
  uint8_t read_part_ = 0, write_part_ = 0;
  uint8_t pixel_mask_ = 0xFF;
  bool reading_ = false;
  uint8_t pending_[3] = {0, 0, 0};
};

}  // namespace quirn
