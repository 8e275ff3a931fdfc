#pragma once
// The XMS driver: found through the multiplex interrupt (INT 2Fh AX = 4300h answers AL = 80h,
// AX = 4310h gives the entry point in ES:BX) and called far at its entry point with AH the
// function. Extended memory blocks are host memory; the budget is the setting.
//
// Functions: 00h version (3.00, no HMA), 08h largest and total free KiB, 09h allocate DX KiB
// (handle in DX), 0Ah free, 0Bh move (DS:SI -> the 16-byte record: length 32 bits, source
// handle 16, source offset 32, destination handle 16, destination offset 32; handle 0 means
// conventional memory, its offset then being segment:offset with the offset low), 0Eh handle
// information. AX = 1 is success; AX = 0 with the error in BL: 80h unknown function, A0h no
// memory free, A1h no handle free, A2h invalid handle, A3h/A4h invalid source handle/offset,
// A5h/A6h invalid destination handle/offset, A7h odd length.
//
// Setting: QUIRN_XMS, its size in KiB (0: no driver; default 4096).
#include <cstdint>
#include <map>
#include <vector>

#include "platform/interrupts.hpp"

namespace quirn {

class XmsDriver {
 public:
  explicit XmsDriver(Machine& m);
  bool present() const { return total_kb_ > 0; }
  FarPtr entry() const { return entry_; }

  void Call(Registers& r);

 private:
  void Multiplex(Machine& m, Registers& r);
  uint32_t FreeKb() const;
  uint8_t Move(FarPtr record);

  Memory& mem_;
  uint32_t total_kb_ = 0;
  FarPtr entry_{};
  FarPtr previous_2f_{};
  std::map<uint16_t, std::vector<uint8_t>> blocks_;
};

}  // namespace quirn
