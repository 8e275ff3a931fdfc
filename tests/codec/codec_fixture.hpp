#pragma once
// In-memory read and write routines for the compressor and the decoder, recording every call.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quirn::test {

// Hands out `data` through a read routine, at most `chunk` bytes per call.
struct MemorySource {
  std::string data;
  size_t pos = 0;
  size_t chunk = 8192;
  std::vector<int> asked;      // count passed in by each call
  std::vector<int> delivered;  // count handed back
  int fail_at_call = -1;       // 0-based call that fails
  uint16_t failure = 1;

  static uint16_t Read(void* user_data, uint8_t* buffer, uint16_t* count);
};

// Collects what a write routine receives.
struct MemorySink {
  std::string data;
  std::vector<int> sizes;
  int fail_at_call = -1;
  uint16_t failure = 2;
  int reads_at_failure = -1;  // reads done when the failing call came
  const MemorySource* source = nullptr;

  static uint16_t Write(void* user_data, const uint8_t* buffer, uint16_t count);
};

// The user data both routines share.
struct Pipe {
  MemorySource in;
  MemorySink out;
};

uint16_t ReadPipe(void* user_data, uint8_t* buffer, uint16_t* count);
uint16_t WritePipe(void* user_data, const uint8_t* buffer, uint16_t count);

struct CodecRun {
  uint16_t result = 0;
  Pipe pipe;
};

// Runs the compressor or the decoder over `input` with a work area of exactly the reported
// size placed `misalign` bytes past a 16-byte boundary and filled with `fill`.
CodecRun RunCompress(Pipe pipe, int misalign = 0, uint8_t fill = 0xA5);
CodecRun RunDecompress(Pipe pipe, int misalign = 0, uint8_t fill = 0xA5);

std::string Compress(const std::string& text);
std::string Decompress(const std::string& stream, uint16_t* result = nullptr);

std::string Bytes(std::initializer_list<int> values);
std::string Hex(const std::string& bytes);

// Deterministic test material.
std::string RandomBytes(size_t size, uint32_t seed);
std::string WordText(size_t size, uint32_t seed);
// At least `size` bytes of runs of low bytes, random bytes and copies of what came shortly
// before: every kind of item the compressor codes.
std::string MixedText(size_t size, std::mt19937& rng);

}  // namespace quirn::test
