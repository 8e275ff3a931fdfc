#include "viewmod/decompress_text.hpp"

#include <bit>
#include <cstring>
#include <new>
#include <type_traits>

#include "selfshow/format/code_model.hpp"

namespace quirn::viewmod {

namespace {

using selfshow::kBlockSize;
using selfshow::kNodeCount;

// Zero bytes that may still be read behind the data of the last, short block.
constexpr int kFill = 3;
// Bytes a match is copied by at a time when its source lies at least that far back: two machine
// words, as most matches are short.
constexpr int kPiece = 2 * sizeof(void*);
// Bits of a position: its prefix code and its low six bits.
constexpr int kLongestPosition = 8 + 6;
// The bit window is a machine word: 64 bits on the host, 32 on a 386, where a 64-bit shift
// costs several instructions. Above its valid bits it holds a single 1 and then zeros, so the
// window itself tells how many bits it holds: it is 1 when empty, and a walk that took more bits
// than it held leaves 0; no count goes with every bit.
using BitWindow = size_t;
constexpr int kWindowBits = 8 * sizeof(BitWindow);
constexpr int kTopUpBelow = kWindowBits - 9;  // a window above this holds no further byte
static_assert(kTopUpBelow >= kLongestPosition + 7);
// Half a window, taken in at once.
using HalfWindow = std::conditional_t<sizeof(BitWindow) == 8, uint32_t, uint16_t>;
constexpr int kTopUpBits = 8 * sizeof(HalfWindow);
static_assert(kTopUpBits > kLongestPosition && 2 * kTopUpBits == kWindowBits);

// Valid bits in a window (not 0): the place of its marker, one instruction on a 386.
inline int WindowBits(BitWindow bits) {
#if defined(__i386__)
  int count;
  asm("bsrl %1, %0" : "=r"(count) : "rm"(bits) : "cc");
  return count;
#else
  return std::bit_width(bits) - 1;
#endif
}

// True when the window holds at least `n` bits.
inline bool Holds(BitWindow bits, int n) { return bits >= (BitWindow{1} << n); }

// The bits of `value` (`n` of them, any bits above zero) put behind the `count` bits of the
// window: the marker above the window's bits moves up by `n`, in one addition.
inline BitWindow Append(BitWindow bits, int count, BitWindow value, int n) {
  return bits + ((value + (BitWindow{1} << n) - 1) << count);
}

// Takes the window's next bit into `place`; on a 386 the shift leaves it in the carry.
inline void TakeBit(BitWindow& bits, unsigned& place) {
#if defined(__i386__)
  asm("shrl %1\n\tadcl $0, %0" : "+r"(place), "+r"(bits) : : "cc");
#else
  place += static_cast<unsigned>(bits & 1);
  bits >>= 1;
#endif
}

// One more count on a node, as a single instruction in memory on a 386: left to itself the
// compiler reuses the count it has just compared, and loads, adds and stores.
inline void CountOne(uint16_t& count) {
#if defined(__i386__)
  asm("incw %0" : "+m"(count) : : "cc");
#else
  ++count;
#endif
}

// `value += n` in memory, likewise.
inline void AddInPlace(int& value, int n) {
#if defined(__i386__)
  asm("addl %1, %0" : "+m"(value) : "ri"(n) : "cc");
#else
  value += n;
#endif
}

// The table as a base of its own: on the host the compiler would otherwise address it from the
// counts, a fixed distance before it, and add that in a separate instruction on every level of
// the walk, each of which waits for the load before it. Emits nothing.
inline const uint16_t* SeparateBase(const uint16_t* table) {
  asm("" : "+r"(table));
  return table;
}

// A copy of a few bytes known at compile time, as loads and stores in place: the DOS build is
// freestanding, where a plain memcpy stays a call.
template <size_t n>
inline void CopyFixed(void* to, const void* from) {
  __builtin_memcpy(to, from, n);
}

// The work area, from its first 16-byte boundary on.
struct DecoderState {
  selfshow::CodeModel model;
  // The next 8 stream bits -> a position's high six bits in place (bits 6 to 11) and the length
  // of their code (bits 0 to 5): a shift by the entry shifts by the length.
  uint16_t position_code[256];
  selfshow::ReadRoutine read;
  selfshow::WriteRoutine write;
  void* user_data;
  // The main loop keeps the window and the ring's fill in registers; these two carry them into
  // and out of the routines out of line.
  BitWindow bits;     // upcoming stream bits, the next one in bit 0, then the marker
  bool handed_over;   // the ring has been handed over once: every match reaches only text
  int in_pos;         // next byte of in_buffer not yet taken into `bits`
  int in_end;         // end of the valid bytes (and of the fill after a short block)
  int in_last_half;   // the last in_pos from which half a window can be read
  bool input_ended;   // a short block came: no more reads
  unsigned out_pos;   // bytes of the ring written since the last hand-over
  uint8_t in_buffer[kBlockSize + 2];  // a short block plus its fill fits
  uint8_t ring[kOutputRingSize];
  uint8_t ring_slack[kPiece - 1];  // taken by the last piece of a match copied in pieces
};
static_assert(sizeof(DecoderState) + 15 <= kDecompressWorkSize);

void BuildPositionTables(DecoderState& st) {
  for (int high = 0; high < 64; ++high) {
    const auto [length, code] = selfshow::kPositionCode[high];
    for (int rest = 0; rest < (256 >> length); ++rest) {
      const int next8 = code | (rest << length);
      st.position_code[next8] = static_cast<uint16_t>(high << 6 | length);
    }
  }
}

// The bytes left in the current block taken into the window while they fit: its end is near.
[[gnu::noinline]] BitWindow TopUpByBytes(DecoderState& st, BitWindow bits) {
  for (int count = WindowBits(bits); count <= kTopUpBelow && st.in_pos < st.in_end; count += 8) {
    bits = Append(bits, count, st.in_buffer[st.in_pos++], 8);
  }
  return bits;
}

// Takes half a window of bytes of the current block into the bit window once it holds no more
// than half a window: one load and shift, and rarely more often than once a symbol. A code
// longer than the bits left is read across the blocks instead, and longer codes are rare.
inline void TopUp(DecoderState& st, BitWindow& bits) {
  if (Holds(bits, kTopUpBits)) return;
  if constexpr (std::endian::native == std::endian::little) {
    if (st.in_pos <= st.in_last_half) {
      HalfWindow half;
      CopyFixed<sizeof half>(&half, st.in_buffer + st.in_pos);
      bits = Append(bits, WindowBits(bits), half, kTopUpBits);
      AddInPlace(st.in_pos, static_cast<int>(sizeof half));
      return;
    }
  }
  bits = TopUpByBytes(st, bits);
}

// Brings at least `need` bits into the window, reading further blocks as needed. Returns a
// failing read routine's result; with 0 the window holds fewer bits only when the input is
// exhausted.
uint16_t Fill(DecoderState& st, int need) {
  while (!Holds(st.bits, need)) {
    if (st.in_pos == st.in_end) {
      if (st.input_ended) return 0;
      uint16_t count = kBlockSize;
      if (const uint16_t result = st.read(st.user_data, st.in_buffer, &count)) return result;
      if (count > kBlockSize) count = kBlockSize;
      st.in_pos = 0;
      st.in_end = count;
      if (count < kBlockSize) {
        std::memset(st.in_buffer + count, 0, kFill);
        st.in_end = count + kFill;
        st.input_ended = true;
      }
      st.in_last_half = st.in_end - static_cast<int>(sizeof(HalfWindow));
    }
    TopUp(st, st.bits);
  }
  return 0;
}

// What the symbol decoders return besides a symbol: kFailed with the result in the low bits.
constexpr uint32_t kFailed = 0x10000;

// The walk from the root one bit at a time, reading further blocks where the window runs dry.
// Sets `place` to the leaf reached.
[[gnu::noinline]] uint16_t WalkAcrossBlocks(DecoderState& st, unsigned& place) {
  const uint16_t* const son = st.model.son;
  unsigned node = selfshow::kRoot;
  unsigned next = son[node];
  for (;;) {
    BitWindow bits = st.bits;
    while (bits > 1 && next < kNodeCount) {
      node = next;
      TakeBit(bits, node);
      next = son[node];
    }
    st.bits = bits;
    if (next >= kNodeCount) break;
    if (const uint16_t result = Fill(st, 1)) return result;
    if (st.bits == 1) return kInputEnded;
  }
  place = node;
  return 0;
}

// Walks from `next`, the first child of a node reached, down to a leaf through the window's bits
// without a check per bit; `bits` ends 0 when the code is longer than the bits the window
// held. Returns the leaf's place.
inline unsigned WalkToLeaf(const uint16_t* son, unsigned next, BitWindow& bits) {
  unsigned place;
  do {
    place = next;
    TakeBit(bits, place);
    next = son[place];
  } while (next < kNodeCount);
  return place;
}

// The window as it was before a walk from the root to `leaf` that left `bits`: the bit that led
// to each node is its index's low bit. Where the window ran dry (`bits` 0), the path's bits read
// as a number are the old window itself, its marker the last 1 taken (zeros follow it).
[[gnu::noinline]] BitWindow WindowBeforeWalk(const selfshow::CodeModel& model, unsigned leaf, BitWindow bits) {
  for (unsigned node = leaf; node != selfshow::kRoot; node = model.Parent(node)) bits = bits << 1 | (node & 1);
  return bits;
}

// Takes back one count on every node from the inner node `node` up to the root: the root's
// parent link 0 ends the climb, so a leaf, which may be node 0, is not taken here.
void Uncount(selfshow::CodeModel& model, unsigned node) {
  for (; node != 0; node = model.Parent(node)) --model.freq[node];
}

// DecodeSymbol one bit at a time, reading further blocks where the window runs dry, and the
// model's update after it.
[[gnu::noinline]] uint32_t DecodeSymbolAcrossBlocks(DecoderState& st) {
  unsigned place = selfshow::kRoot;
  if (const uint16_t result = WalkAcrossBlocks(st, place)) return kFailed | result;
  const int symbol = static_cast<int>(st.model.son[place] - kNodeCount);
  selfshow::UpdateModelAtLeaf(st.model, place, symbol);
  return static_cast<uint32_t>(symbol);
}

// Takes back one count on every node from `node` up to the one below `stop`.
inline void UncountBelow(selfshow::CodeModel& model, unsigned node, unsigned stop) {
  for (; node != stop; node = model.Parent(node)) --model.freq[node];
}

// MoveUp for a node whose count the two nodes above it share: the end of their run is searched
// for, which needs more registers than the common case.
[[gnu::noinline]] unsigned MoveUpFar(selfshow::CodeModel& model, unsigned node) {
  const unsigned now = selfshow::EndOfEqualCounts(model, node + 1);
  selfshow::ExchangeSubtrees(model, node, now);
  ++model.freq[now];
  return model.Parent(now);
}

// The climb's step at a node that must move: moves it above the nodes of its count, counts it at
// its new place and returns the next node up. Out of line, so that the loops that call it keep
// their few values in registers (a 386 has few); mostly just the node above holds the count.
[[gnu::noinline]] unsigned MoveUp(selfshow::CodeModel& model, unsigned node) {
  if (model.freq[node + 2] == model.freq[node]) return MoveUpFar(model, node);
  selfshow::ExchangeSubtrees(model, node, node + 1);
  ++model.freq[node + 1];
  return model.Parent(node + 1);
}

// The model's climb from `node` for a tree in which the nodes from `counted` up to the root have
// been counted already, as the walk down counts them: climbs only until it reaches one of them,
// and takes back the count of each that it does not reach.
//
// From a counted node up, the climb would count and check exactly as the walk did: a node's move
// depends on its count and the one above it, and the climb below changes neither (it counts
// lower nodes and moves nodes of lower counts). Below that, the counted nodes must go back
// before they can be seen: the climb at a node of count c reads only nodes above it and asks
// only whether they hold c, so a counted node that lies below it, or holds c (c + 1 with its
// extra count), goes back first; the others hold more than c either way. Counts rise along both
// chains, so one compare with the lowest counted node's count tells whether any must go.
inline void CountUpToCounted(selfshow::CodeModel& model, unsigned node, unsigned counted) {
  uint16_t* const freq = model.freq;
  unsigned limit = freq[counted] - 1u;
  for (;;) {
    uint16_t* at = freq + node;
    unsigned count = *at;
    selfshow::KeepWide(count);
    if (count >= limit) {
      do {
        if (counted == node) return;
        freq[counted] = static_cast<uint16_t>(limit);
        counted = model.Parent(counted);
        limit = freq[counted] - 1u;
      } while (count >= limit);
    }
    if (count == at[1]) {
      node = MoveUp(model, node);
      continue;
    }
    ++*at;
    node = model.Parent(node);
  }
}

// DecodeSymbol's walk has come to a node at `moving` that must move, with every node above it
// counted. Where no node below it must move as well, the nodes below are counted on the way down
// too (as DecodeSymbol counts) and the climb starts at `moving`; otherwise the counts below go
// back and the climb starts at the leaf. Either climb ends where it meets the counted nodes.
[[gnu::noinline]] uint32_t DecodeAfterMove(DecoderState& st, unsigned moving, BitWindow bits) {
  selfshow::CodeModel& model = st.model;
  unsigned place = moving;
  unsigned next = model.son[moving];
  unsigned climb = moving;
  while (next < kNodeCount) {
    place = next;
    TakeBit(bits, place);
    if (model.freq[place] == model.freq[place + 1]) {
      UncountBelow(model, model.Parent(place), moving);
      if (model.son[place] < kNodeCount) place = WalkToLeaf(model.son, model.son[place], bits);
      next = model.son[place];
      climb = place;
      break;
    }
    ++model.freq[place];
    next = model.son[place];
  }
  if (bits == 0) {
    if (climb == moving) UncountBelow(model, place, moving);
    Uncount(model, model.Parent(moving));
    st.bits = WindowBeforeWalk(model, place, bits);
    return DecodeSymbolAcrossBlocks(st);
  }
  st.bits = bits;
  const unsigned counted = model.Parent(moving);
  if (climb == moving) {
    // No node below moves: `moving` is the first node of the climb, and it moves.
    climb = MoveUp(model, moving);
    if (climb == counted) return next - kNodeCount;
  }
  CountUpToCounted(model, climb, counted);
  return next - kNodeCount;
}

// Decodes the next symbol and counts it in the model. The code's bits are taken without a check
// per bit: a code longer than the bits in the window, which only a block's end can cause, is
// read again across the blocks (codes have no length limit).
//
// While no node has to move, counting the nodes on the way down gives the same counts as the
// model's climb from the leaf: whether a node moves depends only on its own count and the one
// above it, which belongs to an ancestor only where it is larger anyway. So the walk counts as it
// goes, until a node must move.
//
// `bits` is the caller's copy of the window. Where the symbol is read again across the blocks,
// st.bits is first set to the window as it was before the walk, rebuilt from the leaf reached.
inline uint32_t DecodeSymbol(DecoderState& st, BitWindow& bits) {
  TopUp(st, bits);
  selfshow::CodeModel& model = st.model;
  if (model.freq[selfshow::kRoot] != selfshow::kMaxCount) [[likely]] {
    // One register serves the walk: the node reached, then its first child; where the window
    // ran dry the leaf comes back from the leaf table. On the host the walk reads the first
    // children through a base of their own; for a 386, GCC's code is best from the model's.
    [[maybe_unused]] const uint16_t* const son = SeparateBase(model.son);
    unsigned node = model.son[selfshow::kRoot];
    CountOne(model.freq[selfshow::kRoot]);
    do {
      TakeBit(bits, node);
      if (model.freq[node] == model.freq[node + 1]) [[unlikely]] {
        const uint32_t decoded = DecodeAfterMove(st, node, bits);
        bits = st.bits;
        return decoded;
      }
      CountOne(model.freq[node]);
      if constexpr (kWindowBits == 64) {
        node = son[node];
      } else {
        node = model.son[node];
      }
    } while (node < kNodeCount);
    const unsigned symbol = node - kNodeCount;
    if (bits != 0) [[likely]] return symbol;
    const unsigned leaf = model.leaf[symbol];
    bits = WindowBeforeWalk(model, leaf, bits);
    --model.freq[leaf];
    Uncount(model, model.Parent(leaf));
  }
  // The window ran dry inside the code, or the counts are to be halved first.
  st.bits = bits;
  const uint32_t decoded = DecodeSymbolAcrossBlocks(st);
  bits = st.bits;
  return decoded;
}

// The distance back of a match (its position + 1) from the window's next bits, which hold its
// code; `bits` goes past it.
inline unsigned TakeDistance(const DecoderState& st, BitWindow& bits) {
  const unsigned code = st.position_code[bits & 0xFF];
  bits >>= code & (kWindowBits - 1);  // the code's length, as a 386's shift takes it anyway
  const unsigned low = bits & 63;
  bits >>= 6;
  return (code & 0xFC0) + low + 1;
}

// A distance whose code is not wholly in the window and the current block: through Fill, on
// st.bits. Returns the distance, or kFailed with the result.
[[gnu::noinline]] uint32_t DecodeDistanceAcrossBlocks(DecoderState& st) {
  if (const uint16_t result = Fill(st, kLongestPosition)) return kFailed | result;
  // Once the input is exhausted the window may hold fewer bits; a code is taken only when all of
  // them are real.
  if (!Holds(st.bits, (st.position_code[st.bits & 0xFF] & 63) + 6)) return kFailed | kInputEnded;
  return TakeDistance(st, st.bits);
}

// Decodes the distance of a match: returns it, or kFailed with the result.
inline uint32_t DecodeDistance(DecoderState& st, BitWindow& bits) {
  if (!Holds(bits, kLongestPosition)) {
    TopUp(st, bits);
    if (!Holds(bits, kLongestPosition)) [[unlikely]] {
      st.bits = bits;
      const uint32_t decoded = DecodeDistanceAcrossBlocks(st);
      bits = st.bits;
      return decoded;
    }
  }
  return TakeDistance(st, bits);
}

// Hands the full ring to the write routine.
[[gnu::noinline]] uint16_t HandOver(DecoderState& st) {
  if (const uint16_t result = st.write(st.user_data, st.ring, kOutputRingSize)) return result;
  st.out_pos = 0;
  st.handed_over = true;
  return 0;
}

// Makes room for one more byte in the ring, handing a full ring to the write routine.
inline uint16_t RoomForByte(DecoderState& st) { return st.out_pos < kOutputRingSize ? 0 : HandOver(st); }

// Copies `run` bytes (at least 1) from `distance` back; a source that overlaps the bytes being
// written repeats them, as copying one byte at a time must.
inline void CopyRun(uint8_t* to, const uint8_t* source, unsigned distance, int run) {
  if (distance >= kPiece) {
    // Each piece reads only bytes from before it. Up to kPiece - 1 bytes past the run are
    // written too: they are either not yet produced, or at least 4,147 bytes back, which no
    // match reaches, or the slack behind the ring.
    // The first piece without a test: most matches fit in it.
    CopyFixed<kPiece>(to, source);
    if (run > kPiece) {
      uint8_t* const end = to + run;
      do {
        to += kPiece;
        source += kPiece;
        CopyFixed<kPiece>(to, source);
      } while (to + kPiece < end);
    }
  } else {
    for (int k = 0; k < run; ++k) to[k] = source[k];
  }
}

// A match whose source or target reaches an end of the ring, or that fills it: in runs.
[[gnu::noinline]] uint16_t CopyMatchAcrossRingEnd(DecoderState& st, int length, unsigned distance) {
  // Until the first hand-over the ring holds all text decoded so far.
  if (!st.handed_over && distance > st.out_pos) return kStreamDamaged;
  unsigned from =
      st.out_pos >= distance ? st.out_pos - distance : st.out_pos + kOutputRingSize - distance;
  while (length > 0) {
    if (const uint16_t result = RoomForByte(st)) return result;
    int run = length;
    const int room = static_cast<int>(kOutputRingSize - st.out_pos);
    if (run > room) run = room;
    if (run > kOutputRingSize - static_cast<int>(from)) run = kOutputRingSize - from;
    CopyRun(st.ring + st.out_pos, st.ring + from, distance, run);
    st.out_pos += static_cast<unsigned>(run);
    from += run;
    if (from == kOutputRingSize) from = 0;
    length -= run;
  }
  return 0;
}

// Copies a match to the ring at `out`, the caller's copy of st.out_pos, and moves it on.
inline uint16_t CopyMatch(DecoderState& st, unsigned& out, int length, unsigned distance) {
  const unsigned end = out + static_cast<unsigned>(length);
  if constexpr (kWindowBits == 64) {
    // On the host the source is picked without a branch: whether it lies before the target or,
    // from the last round, behind it goes with the distance, either about as often, and a
    // branch on it would be mispredicted on many matches.
    const bool before = distance <= out;
    const unsigned from = out - distance + (before ? 0u : kOutputRingSize);
    if ((end <= kOutputRingSize) & (before | (st.handed_over & (end <= distance)))) [[likely]] {
      CopyRun(st.ring + out, st.ring + from, distance, length);
      out = end;
      return 0;
    }
  } else if (end <= kOutputRingSize) {
    uint8_t* const to = st.ring + out;
    if (distance <= out) {
      // The source in the ring before the target.
      CopyRun(to, to - distance, distance, length);
      out = end;
      return 0;
    }
    if (st.handed_over && end <= distance) {
      // The source wholly behind the target, from the last round.
      CopyRun(to, to + (kOutputRingSize - distance), distance, length);
      out = end;
      return 0;
    }
  }
  st.out_pos = out;
  const uint16_t result = CopyMatchAcrossRingEnd(st, length, distance);
  out = st.out_pos;
  return result;
}

}  // namespace

uint16_t DecompressWorkSize() { return kDecompressWorkSize; }

uint16_t DecompressText(void* user_data, selfshow::ReadRoutine read, selfshow::WriteRoutine write,
                        void* work_area) {
  const auto address = reinterpret_cast<uintptr_t>(work_area);
  void* const aligned = reinterpret_cast<void*>((address + 15) & ~uintptr_t{15});
  DecoderState& st = *new (aligned) DecoderState;

  st.read = read;
  st.write = write;
  st.user_data = user_data;
  st.bits = 1;
  st.handed_over = false;
  st.in_pos = 0;
  st.in_end = 0;
  st.in_last_half = -1;
  st.input_ended = false;
  st.out_pos = 0;
  selfshow::StartModel(st.model);
  BuildPositionTables(st);

  // The window and the ring's fill live in registers; st.bits and st.out_pos follow them only
  // into the routines out of line.
  BitWindow bits = 1;
  unsigned out = 0;
  for (;;) {
    const uint32_t decoded = DecodeSymbol(st, bits);
    if (decoded & kFailed) [[unlikely]] return static_cast<uint16_t>(decoded);
    const int symbol = static_cast<int>(decoded);
    if (symbol < selfshow::kFirstMatchSymbol) {
      if (out >= kOutputRingSize) [[unlikely]] {
        if (const uint16_t result = HandOver(st)) return result;
        out = 0;
      }
      st.ring[out++] = static_cast<uint8_t>(symbol);
      continue;
    }
    const uint32_t distance = DecodeDistance(st, bits);
    if (distance & kFailed) [[unlikely]] return static_cast<uint16_t>(distance);
    if (distance == selfshow::kEndPosition + 1) break;
    if (const uint16_t result = CopyMatch(st, out, symbol - selfshow::kMatchSymbolBias, distance)) {
      return result;
    }
  }
  if (out == 0) return 0;
  return st.write(st.user_data, st.ring, static_cast<uint16_t>(out));
}

}  // namespace quirn::viewmod
