// Throughput of the compressor and the decoder on pseudo-English of 64 KB and of 10 MB,
// through in-memory read and write routines.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "bench/pseudo_text.hpp"
#include "selfshow/compressor/compress_text.hpp"
#include "viewmod/decompress_text.hpp"

namespace {

// Runs the compressor and the decoder on strings, so that no file access enters the times. The
// user data that both routines receive is one Memory: Read advances pos through the borrowed
// input, Write appends to out. The decoder's benchmark compresses its text once before the timed
// loop and compares the output of each pass with the original.
struct Memory {
  explicit Memory(const std::string* text) : in(text) {}
  const std::string* in;
  size_t pos = 0;
  std::string out;
};

// On entry *count is the room in the buffer, on return the bytes delivered. The minimum keeps n
// within that room, so the cast back to 16 bits loses nothing; once the input is used up, *count
// becomes 0.
uint16_t Read(void* user_data, uint8_t* buffer, uint16_t* count) {
  auto& m = *static_cast<Memory*>(user_data);
  const size_t n = std::min<size_t>(*count, m.in->size() - m.pos);
  std::memcpy(buffer, m.in->data() + m.pos, n);
  m.pos += n;
  *count = static_cast<uint16_t>(n);
  return 0;
}

uint16_t Write(void* user_data, const uint8_t* buffer, uint16_t count) {
  static_cast<Memory*>(user_data)->out.append(reinterpret_cast<const char*>(buffer), count);
  return 0;
}

// Both texts are built on the first call, whichever is asked for, and live until the program ends,
// so the references stay valid. A size other than the small text's gets the large one.
const std::string& Text(size_t size) {
  static const std::string small = quirn::bench::PseudoText(64 * 1024);
  static const std::string large = quirn::bench::PseudoText(10 * 1024 * 1024);
  return size == small.size() ? small : large;
}

std::string Compress(const std::string& text) {
  auto work = std::make_unique<uint8_t[]>(quirn::selfshow::CompressWorkSize());
  Memory m{&text};
  m.out.reserve(text.size());
  quirn::selfshow::CompressText(&m, Read, Write, work.get());
  return m.out;
}

void BM_Compress(benchmark::State& state) {
  const std::string& text = Text(static_cast<size_t>(state.range(0)));
  auto work = std::make_unique<uint8_t[]>(quirn::selfshow::CompressWorkSize());
  size_t packed = 0;
  for (auto _ : state) {
    // A pass uses up pos and fills out, so each one starts with a fresh Memory.
    Memory m{&text};
    m.out.reserve(text.size());
    if (quirn::selfshow::CompressText(&m, Read, Write, work.get()) != 0) {
      state.SkipWithError("compressor failed");
    }
    packed = m.out.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  // Compressed size over original size: lower means better packing.
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(text.size());
}

void BM_Decompress(benchmark::State& state) {
  const std::string& text = Text(static_cast<size_t>(state.range(0)));
  const std::string stream = Compress(text);
  auto work = std::make_unique<uint8_t[]>(quirn::viewmod::DecompressWorkSize());
  for (auto _ : state) {
    Memory m{&stream};
    m.out.reserve(text.size());
    if (quirn::viewmod::DecompressText(&m, Read, Write, work.get()) != 0 || m.out != text) {
      state.SkipWithError("decoder failed");
    }
  }
  // Throughput counts the text produced.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_Compress)->Arg(64 * 1024)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decompress)->Arg(64 * 1024)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
