#pragma once
// The swap image as a stream of paragraphs on its medium, for the writers and the resident
// readers alike: EMS through physical page 0 of the page frame, XMS moves, or the swap file.
// The stream's position lives in the object, as the readers keep it in registers.
#include <cstdint>

#include "switch/swap_records.hpp"

namespace quirn {
class Machine;
}

namespace quirn::switcher {

class SwapStream {
 public:
  // `move_record` is where the XMS move record is built: the switcher's data for the writer,
  // the resident area for the reader.
  SwapStream(Machine& m, SwapControl control, FarPtr move_record);

  // Moves `paragraphs` from memory at `linear` to the medium (write) or back (read).
  bool Transfer(uint32_t linear, uint32_t paragraphs, bool write);
  // After writing: EMS page 0 unmapped; the swap file closed (handle FFFFh). False when the
  // close fails.
  bool FinishWriting();
  // For reading from the file: opens it for reading. False when it cannot be opened.
  bool OpenForReading();

 private:
  bool TransferEms(uint32_t linear, uint32_t paragraphs, bool write);
  bool TransferXms(uint32_t linear, uint32_t paragraphs, bool write);
  bool TransferFile(uint32_t linear, uint32_t paragraphs, bool write);

  Machine& m_;
  SwapControl ctl_;
  FarPtr move_record_;
  uint16_t ems_page_ = 0;             // the logical page to map next
  uint16_t ems_paragraph_ = 1024;     // within the mapped page; 1024 = full
  uint32_t xms_offset_ = 0;
};

// Frees the EMS handle or the XMS block, or closes (while open) and deletes the swap file,
// as the record says. The kind becomes "none".
void ReleaseSwapStorage(Machine& m, SwapControl control);

FarPtr Normalized(uint32_t linear);

}  // namespace quirn::switcher
