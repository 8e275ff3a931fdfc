#pragma once
// VGA sequencer: five registers behind the index/data pair 3C4h/3C5h. The renderer uses the
// clocking mode (cell width, screen off); the others are kept as written.
#include <array>
#include <cstddef>
#include <cstdint>

namespace quirn {

// 01h clocking mode.
struct SeqClockingMode {
  uint8_t value = 0;
  bool eight_dot() const { return (value & 0x01) != 0; }  // 0: 9-dot cells
  bool screen_off() const { return (value & 0x20) != 0; }
  int dots_per_cell() const { return eight_dot() ? 8 : 9; }
};

class VgaSequencer {
 public:
  static constexpr int kRegisters = 5;
  static constexpr int kClockingMode = 0x01;

  VgaSequencer() : regs_{0x03, 0x00, 0x03, 0x00, 0x02} {}  // text mode 3, 9-dot cells

  void WriteIndex(uint8_t v) { index_ = v; }  // 3C4h
  uint8_t ReadIndex() const { return index_; }
  void WriteData(uint8_t v) {  // 3C5h
    if (index_ < kRegisters) regs_[index_] = v;
  }
  uint8_t ReadData() const { return index_ < kRegisters ? regs_[index_] : uint8_t{0}; }

  uint8_t Register(int i) const { return regs_[static_cast<std::size_t>(i)]; }
  SeqClockingMode clocking_mode() const { return {regs_[kClockingMode]}; }

 private:
  std::array<uint8_t, kRegisters> regs_{};
  uint8_t index_ = 0;
};

}  // namespace quirn
