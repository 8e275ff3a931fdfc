/*
 * Key helpers hand a key to the keyboard at the current virtual time and then idle the machine, so
 * that the interrupt handler has run before a test looks at the result. Results are read through
 * INT 16h or straight from the BIOS data area.
 */
#pragma once
// A machine on the virtual clock with helpers to press keys and call the BIOS.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/bios/bios_data_area.hpp"
#include "platform/machine.hpp"

namespace quirn::test {

// The second value marks keys sent with the E0 prefix; it alone separates left from right Ctrl.
inline constexpr KeyCode kKeyA{0x1E, false};
inline constexpr KeyCode kKeyEsc{0x01, false};
inline constexpr KeyCode kLeftShift{0x2A, false};
inline constexpr KeyCode kRightShift{0x36, false};
inline constexpr KeyCode kLeftCtrl{0x1D, false};
inline constexpr KeyCode kRightCtrl{0x1D, true};
inline constexpr KeyCode kLeftAlt{0x38, false};
inline constexpr KeyCode kCapsLock{0x3A, false};
inline constexpr KeyCode kNumLock{0x45, false};
inline constexpr KeyCode kGreyUp{0x48, true};

struct InputFixture : ::testing::Test {
  StringOutputSink out;
  // Declared after the sink it points to, so it is destroyed first. Tests assign a new machine
  // here to start from a clean state.
  std::unique_ptr<Machine> machine = MakeMachine();

  std::unique_ptr<Machine> MakeMachine(Settings s = {}) {
    s.Set("CLOCK", "virtual");
    MachineOptions o;
    o.settings = s;
    o.host_program_path = "/opt/tools/x.exe";
    o.console = &out;
    return std::make_unique<Machine>(std::move(o));
  }
  Machine& m() { return *machine; }
  uint64_t Now() { return m().clock->NowMicros(); }

  void Down(KeyCode k) {
    m().keyboard.Press(k, Now());
    Settle();
  }
  void Up(KeyCode k) {
    m().keyboard.Release(k, Now());
    Settle();
  }
  void Tap(KeyCode k) {
    Down(k);
    Up(k);
  }
  // Interrupt points until the keyboard has nothing left to send.
  void Settle() {
    // Idling also moves the virtual clock on, so settling takes machine time.
    for (int i = 0; i < 100; ++i) m().Idle();
  }
  Registers Int(uint8_t n, uint16_t ax, uint16_t cx = 0) {
    Registers r;
    r.ax = ax;
    r.cx = cx;
    EXPECT_TRUE(m().Interrupt(n, r));
    return r;
  }
  std::vector<uint16_t> BufferedWords() {
    std::vector<uint16_t> words;
    for (;;) {
      // The peek comes first because a read on an empty buffer would wait for a key. The extended
      // functions return grey-key words untranslated.
      const Registers r = Int(0x16, 0x1100);
      if (r.zero) return words;
      words.push_back(Int(0x16, 0x1000).ax);
    }
  }
  uint8_t Bda8(uint16_t off) { return m().memory.Read8(bda::At(off)); }
  uint16_t Bda16(uint16_t off) { return m().memory.Read16(bda::At(off)); }
  uint32_t Ticks() { return m().memory.Read32(bda::At(bda::kTimerTicks)); }
};

}  // namespace quirn::test
