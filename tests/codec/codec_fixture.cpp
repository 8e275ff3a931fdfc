#include "tests/codec/codec_fixture.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "selfshow/compressor/compress_text.hpp"
#include "viewmod/decompress_text.hpp"

namespace quirn::test {

uint16_t MemorySource::Read(void* user_data, uint8_t* buffer, uint16_t* count) {
  auto& self = *static_cast<MemorySource*>(user_data);
  // Taken before this call is logged, so the first call is 0 and the default fail_at_call of -1
  // matches none.
  const int call = static_cast<int>(self.asked.size());
  self.asked.push_back(*count);
  if (call == self.fail_at_call) {
    // Keeps delivered in step with asked; the caller's count and buffer stay untouched.
    self.delivered.push_back(-1);
    return self.failure;
  }
  // With 20,000 bytes left, a chunk of 5,000 and 8,192 asked for, this gives 5,000; once the data
  // is used up it gives 0 with a result of success.
  const size_t n = std::min({size_t{*count}, self.chunk, self.data.size() - self.pos});
  std::memcpy(buffer, self.data.data() + self.pos, n);
  self.pos += n;
  *count = static_cast<uint16_t>(n);
  self.delivered.push_back(static_cast<int>(n));
  return 0;
}

uint16_t MemorySink::Write(void* user_data, const uint8_t* buffer, uint16_t count) {
  auto& self = *static_cast<MemorySink*>(user_data);
  const int call = static_cast<int>(self.sizes.size());
  // Logged before the failure check, so sizes includes the failing call although data gets none of
  // its bytes.
  self.sizes.push_back(count);
  if (call == self.fail_at_call) {
    if (self.source) self.reads_at_failure = static_cast<int>(self.source->asked.size());
    return self.failure;
  }
  self.data.append(reinterpret_cast<const char*>(buffer), count);
  return 0;
}

uint16_t ReadPipe(void* user_data, uint8_t* buffer, uint16_t* count) {
  return MemorySource::Read(&static_cast<Pipe*>(user_data)->in, buffer, count);
}

uint16_t WritePipe(void* user_data, const uint8_t* buffer, uint16_t count) {
  return MemorySink::Write(&static_cast<Pipe*>(user_data)->out, buffer, count);
}

namespace {

template <typename Codec>
CodecRun RunCodec(Pipe pipe, size_t work_size, int misalign, uint8_t fill, Codec codec) {
  CodecRun run;
  run.pipe = std::move(pipe);
  // Set after the move, so that it points at the source the codec will really read from.
  run.pipe.out.source = &run.pipe.in;
  // The block ends where the allocation ends, so any access past the reported size is caught
  // by the address sanitizer; new[] gives 16-byte alignment, so `misalign` is the distance
  // past a boundary.
  auto storage = std::make_unique<uint8_t[]>(work_size + misalign);
  uint8_t* const work = storage.get() + misalign;
  // make_unique has zeroed the block; the fill replaces that, so a codec relying on zeroed memory
  // would show up.
  std::memset(work, fill, work_size);
  run.result = codec(&run.pipe, work);
  return run;
}

}  // namespace

CodecRun RunCompress(Pipe pipe, int misalign, uint8_t fill) {
  return RunCodec(
      std::move(pipe), selfshow::CompressWorkSize(), misalign, fill,
      [](Pipe* p, void* work) { return selfshow::CompressText(p, ReadPipe, WritePipe, work); });
}

CodecRun RunDecompress(Pipe pipe, int misalign, uint8_t fill) {
  return RunCodec(
      std::move(pipe), viewmod::DecompressWorkSize(), misalign, fill,
      [](Pipe* p, void* work) { return viewmod::DecompressText(p, ReadPipe, WritePipe, work); });
}

std::string Compress(const std::string& text) {
  Pipe pipe;
  pipe.in.data = text;
  return RunCompress(std::move(pipe)).pipe.out.data;
}

std::string Decompress(const std::string& stream, uint16_t* result) {
  Pipe pipe;
  pipe.in.data = stream;
  CodecRun run = RunDecompress(std::move(pipe));
  // On a failure the caller still gets whatever was written before it, so only this code tells the
  // two apart.
  if (result) *result = run.result;
  return run.pipe.out.data;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

std::string Hex(const std::string& bytes) {
  std::string s;
  char part[4];
  // Unsigned, so that byte E0 prints as two digits and not as a sign-extended int; part holds a
  // space, two digits and the terminator.
  for (unsigned char c : bytes) {
    std::snprintf(part, sizeof part, "%s%02X", s.empty() ? "" : " ", c);
    s += part;
  }
  return s;
}

std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

std::string MixedText(size_t size, std::mt19937& rng) {
  std::string mix;
  while (mix.size() < size) {
    const unsigned kind = rng() % 4;
    if (kind == 0) mix += std::string(1 + rng() % 200, static_cast<char>(rng() % 3));
    if (kind == 1) mix += RandomBytes(1 + rng() % 40, rng());
    if (kind >= 2 && mix.size() > 10) {
      const size_t back = 1 + rng() % std::min<size_t>(mix.size(), 4200);
      mix += mix.substr(mix.size() - back, 1 + rng() % 90);
    }
  }
  return mix;
}

std::string WordText(size_t size, uint32_t seed) {
  static const char* const kWords[] = {
      "the",        "of",         "and",   "to",  "in",     "a",      "is",     "that",
      "for",        "it",         "as",    "was", "with",   "be",     "by",     "on",
      "not",        "he",         "this",  "are", "or",     "his",    "from",   "at",
      "which",      "but",        "have",  "an",  "had",    "they",   "you",    "were",
      "their",      "one",        "all",   "we",  "screen", "viewer", "memory", "scrolling",
      "compressed", "dictionary", "window"};
  std::mt19937 rng(seed);
  std::string s;
  size_t column = 0;
  // The smaller of two draws from 43 words picks the first with chance 85/1849, about twice an
  // even share.
  while (s.size() < size) {
    // Skewed towards the first words, like the words of a real text.
    const size_t pick = std::min(rng() % std::size(kWords), rng() % std::size(kWords));
    const std::string word = kWords[pick];
    if (column + word.size() > 72) {
      s += "\r\n";
      column = 0;
    } else if (column > 0) {
      s += ' ';
      ++column;
    }
    s += word;
    column += word.size();
  }
  // The last word usually overshoots, so the cut can fall inside a word or between CR and LF.
  s.resize(size);
  return s;
}

}  // namespace quirn::test
