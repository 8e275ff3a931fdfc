#include "tools/qpack/stream_files.hpp"

#include <memory>

#include "common/utf8_text.hpp"
#include "platform/settings.hpp"
#include "selfshow/compressor/compress_parallel.hpp"
#include "selfshow/compressor/compress_text.hpp"
#include "selfshow/compressor/tree_search.hpp"
#include "tools/qpack/qpack.hpp"
#include "viewmod/decompress_text.hpp"

namespace quirn::qpack {

namespace {

// Routine results; any non-zero value stops the codec and comes back as its result.
constexpr uint16_t kReadFailed = 1;
constexpr uint16_t kWriteFailed = 2;
// These values share one number space with the codec's own results: Outcome switches over both, so
// a duplicate would not compile.
constexpr uint16_t kTextTooLong = 3;

struct Files {
  std::FILE* in = nullptr;
  std::FILE* out = nullptr;
  std::string held;  // the text, when it is kept back until its length is known
  int64_t limit = -1;
  std::string pending;  // decoded text not yet written: the decoder hands over 4,162 bytes at a time
};

// Decoded text goes to the file in pieces of this size or more, not one system call per ring.
constexpr size_t kWritePiece = 1 << 16;

// Fills the whole block unless the file ends: the codecs take a short block as the end.
uint16_t ReadBlock(void* user_data, uint8_t* buffer, uint16_t* count) {
  auto& files = *static_cast<Files*>(user_data);
  const size_t n = std::fread(buffer, 1, *count, files.in);
  // A short count alone may just be the end of the file; ferror tells a real failure apart. On
  // entry count is the buffer's capacity, on return the bytes delivered.
  if (n < *count && std::ferror(files.in)) return kReadFailed;
  *count = static_cast<uint16_t>(n);
  return 0;
}

uint16_t WriteBlock(void* user_data, const uint8_t* buffer, uint16_t count) {
  auto& files = *static_cast<Files*>(user_data);
  return std::fwrite(buffer, 1, count, files.out) == count ? 0 : kWriteFailed;
}

uint16_t GatherBlock(void* user_data, const uint8_t* buffer, uint16_t count) {
  auto& files = *static_cast<Files*>(user_data);
  files.pending.append(reinterpret_cast<const char*>(buffer), count);
  if (files.pending.size() < kWritePiece) return 0;
  const size_t size = files.pending.size();
  const bool written = std::fwrite(files.pending.data(), 1, size, files.out) == size;
  files.pending.clear();
  return written ? 0 : kWriteFailed;
}

uint16_t HoldBlock(void* user_data, const uint8_t* buffer, uint16_t count) {
  auto& files = *static_cast<Files*>(user_data);
  // Tested before appending, so held never grows past the limit: with a limit of 100 and 90 bytes
  // held, a block of 20 is refused whole.
  if (static_cast<int64_t>(files.held.size() + count) > files.limit) return kTextTooLong;
  files.held.append(reinterpret_cast<const char*>(buffer), count);
  return 0;
}

CodecOutcome Outcome(uint16_t result) {
  switch (result) {
    case 0:
      return {};
    case kReadFailed:
      return {kFileError, "read error"};
    case kWriteFailed:
      return {kFileError, "write error", true};
    case kTextTooLong:
      return {kBadData, "the stream holds more text than the file says"};
    case viewmod::kInputEnded:
      return {kBadData, "the stream ends before its end marker"};
    case viewmod::kStreamDamaged:
      return {kBadData, "damaged stream: a match reaches before the start of the text"};
    default:
      return {kBadData, "codec result " + std::to_string(result)};
  }
}

}  // namespace

CodecOutcome CompressFile(std::FILE* in, std::FILE* out) {
  Files files;
  files.in = in;
  files.out = out;
  auto work = std::make_unique<uint8_t[]>(selfshow::CompressWorkSize());
  const unsigned threads =
      selfshow::SearchThreads(Settings::FromEnvironment().GetNumber("THREADS", 0));
  CodecOutcome outcome = Outcome(
      selfshow::CompressTextParallel(&files, ReadBlock, WriteBlock, work.get(), threads));
  if (outcome.exit_code == 0 && std::fflush(out) != 0) outcome = {kFileError, "write error", true};
  return outcome;
}

CodecOutcome DecompressFile(std::FILE* in, std::FILE* out, int64_t expected_size, bool to_utf8) {
  Files files;
  files.in = in;
  files.out = out;
  files.limit = expected_size;
  auto work = std::make_unique<uint8_t[]>(viewmod::DecompressWorkSize());
  const bool hold = expected_size >= 0;
  files.pending.reserve(kWritePiece + viewmod::kOutputRingSize);
  CodecOutcome outcome = Outcome(
      viewmod::DecompressText(&files, ReadBlock, hold ? HoldBlock : GatherBlock, work.get()));
  // What was decoded before a fault is written too, as each ring was before.
  if (!files.pending.empty() &&
      std::fwrite(files.pending.data(), 1, files.pending.size(), out) != files.pending.size() &&
      outcome.exit_code == 0) {
    outcome = {kFileError, "write error", true};
  }
  if (outcome.exit_code != 0) return outcome;
  if (hold) {
    if (static_cast<int64_t>(files.held.size()) != expected_size) {
      return {kBadData, "the stream holds " + std::to_string(files.held.size()) +
                            " bytes of text, the file says " + std::to_string(expected_size)};
    }
    if (to_utf8) {
      files.held = Cp437ToUtf8(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(files.held.data()),
                                                        files.held.size()));
    }
    if (std::fwrite(files.held.data(), 1, files.held.size(), out) != files.held.size()) {
      return {kFileError, "write error", true};
    }
  }
  if (std::fflush(out) != 0) return {kFileError, "write error", true};
  return {};
}

}  // namespace quirn::qpack
