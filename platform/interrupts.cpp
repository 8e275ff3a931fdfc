/*
 * Maps far addresses to host handlers: Register hands out evenly spaced addresses in the callback
 * segment, RegisterAt takes one chosen by the caller, and Invoke tries the chosen ones first.
 */
#include "platform/interrupts.hpp"

namespace quirn {

namespace {
constexpr uint16_t kFirstOffset = 0x1000;
constexpr uint16_t kStride = 4;
}  // namespace

FarPtr CallbackTable::Register(InterruptHandler handler) {
  handlers_.push_back(std::move(handler));
  // The first handler gets F000:1000 and the second F000:1004; Invoke reverses this sum to find
  // the index.
  return FarPtr{kSegment, static_cast<uint16_t>(kFirstOffset + (handlers_.size() - 1) * kStride)};
}

void CallbackTable::RegisterAt(FarPtr at, InterruptHandler handler) { placed_[at.Packed()] = std::move(handler); }

bool CallbackTable::IsCallback(FarPtr p) const {
  if (placed_.count(p.Packed())) return true;
  if (p.seg != kSegment || p.off < kFirstOffset) return false;
  const uint32_t rel = p.off - kFirstOffset;
  return rel % kStride == 0 && rel / kStride < handlers_.size();
}

bool CallbackTable::Invoke(FarPtr p, Machine& m, Registers& r) const {
  if (const auto it = placed_.find(p.Packed()); it != placed_.end()) {
    if (it->second) it->second(m, r);
    return true;
  }
  if (!IsCallback(p)) return false;
  const auto& h = handlers_[(p.off - kFirstOffset) / kStride];
  // An empty handler still counts as found, so the caller does not see a bare IRET.
  if (h) h(m, r);
  return true;
}

}  // namespace quirn
