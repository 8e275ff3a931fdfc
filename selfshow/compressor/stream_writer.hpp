#pragma once
// The writing side of the stream's bit layer: bits are or-ed into a cleared output block, bit 0
// of each byte first, and full blocks of 8,192 bytes go to the caller's write routine.
#include <cstdint>

#include "selfshow/format/code_model.hpp"
#include "selfshow/format/stream_routines.hpp"

namespace quirn::selfshow {

struct StreamWriter {
  WriteRoutine write;
  void* user_data;
  uint8_t out_buffer[kBlockSize + 2];  // two overflow bytes take bits written past the block
  uint16_t out_pos;                    // byte being filled
  uint8_t out_bit;                     // next free bit in it
};

void StartOutput(StreamWriter& out, WriteRoutine write, void* user_data);

// Sends the low `n` bits of `value` (n from 1 to 16), bit 0 first; flushes a full block first.
// Returns the write routine's non-zero result when that flush fails, else 0.
uint16_t PutBits(StreamWriter& out, uint32_t value, int n);

// Sends the current code of `symbol`, the bit below the root first, then updates the model.
// Codes longer than 16 bits go out in several pieces.
uint16_t EncodeSymbol(StreamWriter& out, CodeModel& model, int symbol);

// Sends a 12-bit position: the prefix code of its high six bits, then its low six bits.
uint16_t EncodePosition(StreamWriter& out, unsigned position);

// Writes the last, partly filled block.
uint16_t FinishOutput(StreamWriter& out);

}  // namespace quirn::selfshow
