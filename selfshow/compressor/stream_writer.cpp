#include "selfshow/compressor/stream_writer.hpp"

#include <cstring>

namespace quirn::selfshow {

void StartOutput(StreamWriter& out, WriteRoutine write, void* user_data) {
  out.write = write;
  out.user_data = user_data;
  out.out_pos = 0;
  out.out_bit = 0;
  std::memset(out.out_buffer, 0, sizeof out.out_buffer);
}

uint16_t PutBits(StreamWriter& out, uint32_t value, int n) {
  if (out.out_pos >= kBlockSize) {
    if (const uint16_t result = out.write(out.user_data, out.out_buffer, kBlockSize)) {
      return result;
    }
    out.out_buffer[0] = out.out_buffer[kBlockSize];
    out.out_buffer[1] = out.out_buffer[kBlockSize + 1];
    std::memset(out.out_buffer + 2, 0, kBlockSize);
    out.out_pos = static_cast<uint16_t>(out.out_pos - kBlockSize);
  }
  const uint32_t bits = (value & ((1u << n) - 1)) << out.out_bit;
  uint8_t* const at = out.out_buffer + out.out_pos;
  at[0] |= static_cast<uint8_t>(bits);
  at[1] |= static_cast<uint8_t>(bits >> 8);
  if (out.out_bit + n > 16) at[2] |= static_cast<uint8_t>(bits >> 16);
  const int end = out.out_bit + n;
  out.out_pos = static_cast<uint16_t>(out.out_pos + (end >> 3));
  out.out_bit = static_cast<uint8_t>(end & 7);
  return 0;
}

namespace {

// Sends `count` bits of `word`, bit 0 first, in pieces of at most 16.
uint16_t PutWord(StreamWriter& out, uint64_t word, int count) {
  while (count > 0) {
    const int n = count < 16 ? count : 16;
    if (const uint16_t result = PutBits(out, static_cast<uint32_t>(word & 0xFFFF), n)) {
      return result;
    }
    word >>= 16;
    count -= n;
  }
  return 0;
}

}  // namespace

uint16_t EncodeSymbol(StreamWriter& out, CodeModel& model, int symbol) {
  // Bits are taken from the leaf upwards and shifted in from the low end, so bit 0 of the
  // word nearest the root is the first to send. Every 64 bits taken fill one word; the tree's
  // counts keep real codes far below that, but any depth is handled.
  uint64_t full_words[(kNodeCount + 63) / 64];
  int full_count = 0;
  uint64_t word = 0;
  int depth = 0;
  // The nodes passed, stored from the end so that they read from the root down.
  uint16_t path[kNodeCount];
  int top = kNodeCount;
  for (unsigned node = model.leaf[symbol]; node != kRoot; node = model.Parent(node)) {
    path[--top] = static_cast<uint16_t>(node);
    word = (word << 1) | (node & 1);
    if (++depth == 64) {
      full_words[full_count++] = word;
      word = 0;
      depth = 0;
    }
  }
  uint16_t result = PutWord(out, word, depth);
  while (result == 0 && full_count > 0) result = PutWord(out, full_words[--full_count], 64);
  if (result) return result;
  UpdateModelOnPath(model, symbol, path + top, kNodeCount - top);
  return 0;
}

uint16_t EncodePosition(StreamWriter& out, unsigned position) {
  const PositionCodeEntry& high = kPositionCode[position >> 6];
  return PutBits(out, high.code | ((position & 63u) << high.length), high.length + 6);
}

uint16_t FinishOutput(StreamWriter& out) {
  const uint16_t count = static_cast<uint16_t>(out.out_pos + (out.out_bit != 0 ? 1 : 0));
  return out.write(out.user_data, out.out_buffer, count);
}

}  // namespace quirn::selfshow
