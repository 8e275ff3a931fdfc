#include "selfshow/compressor/compress_parallel.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "selfshow/compressor/compress_text.hpp"
#include "selfshow/compressor/stream_writer.hpp"
#include "selfshow/compressor/tree_search.hpp"
#include "selfshow/format/code_model.hpp"

namespace quirn::selfshow {

namespace {


// The input through the read routine in blocks of 8,192 bytes, as CompressText takes it.
struct Reader {
  ReadRoutine read;
  void* user_data;
  uint8_t buffer[kBlockSize];
  uint16_t pos = kBlockSize;
  uint16_t end = kBlockSize;
  bool ended = false;

  // Fills `want` bytes of `to` unless the input ends first; `got` counts the bytes stored.
  // Returns the read routine's non-zero result on failure, else 0.
  uint16_t Fill(uint8_t* to, size_t want, size_t& got) {
    got = 0;
    while (got < want) {
      if (pos == end) {
        if (ended || end != kBlockSize) {
          ended = true;
          return 0;
        }
        uint16_t count = kBlockSize;
        if (const uint16_t result = read(user_data, buffer, &count)) return result;
        if (count == 0) {
          ended = true;
          return 0;
        }
        end = std::min(count, kBlockSize);
        pos = 0;
      }
      const size_t n = std::min<size_t>(want - got, end - pos);
      std::memcpy(to + got, buffer + pos, n);
      pos = static_cast<uint16_t>(pos + n);
      got += n;
    }
    return 0;
  }
};

// A text held whole in memory, handed out as a read routine.
struct HeldText {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  void* user_data;  // the caller's, for the write routine
  WriteRoutine write;
};

uint16_t ReadHeld(void* user_data, uint8_t* buffer, uint16_t* count) {
  auto& held = *static_cast<HeldText*>(user_data);
  const size_t n = std::min<size_t>(*count, held.size - held.pos);
  std::memcpy(buffer, held.data + held.pos, n);
  held.pos += n;
  *count = static_cast<uint16_t>(n);
  return 0;
}

uint16_t WriteHeld(void* user_data, const uint8_t* buffer, uint16_t count) {
  auto& held = *static_cast<HeldText*>(user_data);
  return held.write(held.user_data, buffer, count);
}

// The coder: walks the positions in order and codes an item wherever the last one ended.
struct Coder {
  CodeModel model;
  StreamWriter out;
  uint64_t next = 0;  // position of the next item

  // `total` is the text's length when known, else past every position of the block by more
  // than a match.
  uint16_t Code(const SearchBlock& block, uint64_t total) {
    // The next result of each group, kept here rather than behind the block, so that the
    // compiler need not read them again after every store.
    std::array<const uint32_t*, 256> taken;
    for (size_t i = 0; i < block.first.size(); ++i) taken[i] = block.results.data() + block.first[i];
    const std::array<uint8_t, 256> owner = block.owner;
    const uint8_t* const text = block.text - block.start;
    for (uint64_t c = block.start; c < block.end; ++c) {
      const uint8_t byte = text[c];
      const uint32_t* const at = taken[owner[byte]]++;
      // Other cores wrote the results: each group's are fetched well before they are needed.
      __builtin_prefetch(at + 64);
      if (c != next) continue;
      const uint32_t result = *at;
      int length = ResultLength(result);
      const uint64_t left = total - c;
      if (static_cast<uint64_t>(length) > left) length = static_cast<int>(left);
      if (length < kMinMatch) {
        if (const uint16_t failure = EncodeSymbol(out, model, byte)) return failure;
        next = c + 1;
      } else {
        if (const uint16_t failure = EncodeSymbol(out, model, length + kMatchSymbolBias)) {
          return failure;
        }
        if (const uint16_t failure = EncodePosition(out, ResultPosition(result))) return failure;
        next = c + static_cast<uint64_t>(length);
      }
    }
    return 0;
  }
};

struct BlockBuffer {
  std::unique_ptr<uint8_t[]> text;  // the history, the block's own bytes and its look-ahead
  SearchBlock block;
};

}  // namespace

uint16_t CompressTextParallel(void* user_data, ReadRoutine read, WriteRoutine write,
                              void* work_area, unsigned threads, uint32_t block_size) {
  // One search thread beside the coder does more work than the single-threaded compressor,
  // which searches only where an item starts: two threads gain nothing (measured 1.4 s against
  // 1.0 s for 10 MB).
  if (threads <= 2) return CompressText(user_data, read, write, work_area);
  const uint64_t positions = block_size != 0 ? block_size : kSearchBlock;
  const size_t text_bytes = kHistory + positions + kMirror;

  auto reader = std::make_unique<Reader>();
  reader->read = read;
  reader->user_data = user_data;
  BlockBuffer buffers[2];
  for (BlockBuffer& b : buffers) b.text = std::make_unique<uint8_t[]>(text_bytes);
  size_t got = 0;
  uint8_t* const first = buffers[0].text.get();
  std::memset(first, 0, kHistory);
  if (const uint16_t failure = reader->Fill(first + kHistory, text_bytes - kHistory, got)) {
    return failure;
  }
  uint64_t total = UINT64_MAX;  // the text's length, once the input has ended
  if (reader->ended) {
    total = got;
    if (total < kParallelFrom) {
      HeldText held{first + kHistory, got, 0, user_data, write};
      return CompressText(&held, ReadHeld, WriteHeld, work_area);
    }
  }
  std::memset(first + kHistory + got, 0, text_bytes - kHistory - got);

  auto coder = std::make_unique<Coder>();
  StartOutput(coder->out, write, user_data);
  StartModel(coder->model);
  // The calling thread codes; the others search.
  TreeSearch search(threads - 1);

  BlockBuffer* now = &buffers[0];
  BlockBuffer* after = &buffers[1];
  now->block.start = 0;
  now->block.end = std::min<uint64_t>(positions, total);
  now->block.text = first + kHistory;
  search.Plan(now->block);
  search.Start(now->block);
  for (;;) {
    const SearchBlock& block = now->block;
    const bool more = block.end < total;
    if (more) {
      // The next block's text while this one is searched: its history and first bytes are
      // the end of this one's.
      uint8_t* const text = after->text.get();
      constexpr size_t kKept = kHistory + kMirror;
      std::memcpy(text, now->text.get() + positions, kKept);
      uint16_t failure = reader->Fill(text + kKept, text_bytes - kKept, got);
      if (failure) {
        search.Wait();
        return failure;
      }
      if (reader->ended && total == UINT64_MAX) total = block.end + kMirror + got;
      std::memset(text + kKept + got, 0, text_bytes - kKept - got);
      after->block.start = block.end;
      after->block.end = std::min(block.end + positions, total);
      after->block.text = text + kHistory;
      search.Plan(after->block);
    }
    search.Wait();
    if (more) search.Start(after->block);
    if (const uint16_t failure = coder->Code(block, total)) {
      search.Wait();
      return failure;
    }
    if (!more) break;
    std::swap(now, after);
  }

  if (const uint16_t failure = EncodeSymbol(coder->out, coder->model, kFirstMatchSymbol)) {
    return failure;
  }
  if (const uint16_t failure = EncodePosition(coder->out, kEndPosition)) return failure;
  return FinishOutput(coder->out);
}

}  // namespace quirn::selfshow
