#pragma once
// The compressor's match search spread over threads. The sequence of tree operations does not
// depend on the coding decisions: every position is inserted in order, after the deletion of
// the position whose bytes it overwrites, and each operation touches only the tree of its
// position's first byte. So the 256 trees run as independent streams, each thread holding its
// own node arrays and its own copy of the ring for the trees it owns, and the search yields the
// (length, distance) pair of every position for the coder to walk in order.
//
// The text goes through in blocks of positions. Before each block the trees are shared out by
// their counts of first bytes in that block, the largest first, each to the least loaded thread;
// a tree whose owner changes moves its nodes across between blocks.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "selfshow/compressor/match_tree.hpp"

namespace quirn::selfshow {

// The result of the search at one position: the match length (2 when none of 3 or more was
// found) in the low byte, the 12-bit position d of the stream above it.
inline int ResultLength(uint32_t result) { return static_cast<int>(result & 0xFF); }
inline unsigned ResultPosition(uint32_t result) { return result >> 8; }

// Bytes before a block's first position that its search reads: the first bytes of the
// positions whose strings leave the dictionary during the block.
inline constexpr int kHistory = kRingSize - kMirror;

// One block of positions and what the search found for it.
struct SearchBlock {
  uint64_t start = 0;  // first position
  uint64_t end = 0;    // one past the last
  // Bytes from position `start` on, kMirror past `end` at least, and the kHistory before it
  // (text[-kHistory] on); bytes past the input are 0.
  const uint8_t* text = nullptr;

  // Set by TreeSearch::Plan:
  std::array<uint8_t, 256> owner{};  // group that holds the tree of each first byte
  // The group of every position from start - kHistory on, by its first byte.
  std::vector<uint8_t> group_of;
  std::vector<uint8_t> order;  // the groups, the most loaded first
  // The results of every group's positions in position order, the groups one after another
  // from first[group] on.
  std::vector<uint32_t> results;
  std::vector<uint32_t> first;
};

class TreeSearch {
 public:
  explicit TreeSearch(unsigned threads);
  ~TreeSearch();
  TreeSearch(const TreeSearch&) = delete;
  TreeSearch& operator=(const TreeSearch&) = delete;

  // Shares out the trees for `block` by the first bytes of its positions; may run while the
  // previous block is searched.
  void Plan(SearchBlock& block);
  // Starts the search of the planned `block`; the previous block's must be done (Wait), and
  // blocks must follow each other without a gap from position 0.
  void Start(SearchBlock& block);
  // Waits until the search started last is done.
  void Wait();

 private:
  // Trees that one thread searches together, with their nodes and its own copy of the ring.
  // There are several groups per thread, taken the most loaded first by whichever thread is
  // free, so that a thread slowed down by other work on the machine holds up no one.
  struct Group {
    MatchTree tree;
    bool started = false;    // ring filled for position 0
    uint64_t filled = 0;     // positions before this one are in the ring
    unsigned fill_slot = 0;  // their ring position
  };

  void Search(Group& g, uint8_t id, uint32_t* out, const SearchBlock& block);
  void Loop();

  std::vector<std::unique_ptr<Group>> groups_;
  std::array<uint8_t, 256> planned_{};  // group of each tree after the last plan
  std::array<uint8_t, 256> owner_{};    // group that holds each tree now
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  SearchBlock* block_ = nullptr;
  uint64_t generation_ = 0;
  unsigned next_ = 0;     // next entry of the block's order to take
  unsigned running_ = 0;  // threads still at work on the block
  bool quit_ = false;
};

// Threads for the search: `setting` when it is not 0, else one per hardware thread; at most
// one per tree.
unsigned SearchThreads(uint64_t setting);

}  // namespace quirn::selfshow
