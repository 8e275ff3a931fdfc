#include "platform/interrupts.hpp"

namespace quirn {

namespace {
constexpr uint16_t kFirstOffset = 0x1000;
constexpr uint16_t kStride = 4;
}  // namespace

FarPtr CallbackTable::Register(InterruptHandler handler) {
  handlers_.push_back(std::move(handler));
  return FarPtr{kSegment, static_cast<uint16_t>(kFirstOffset + (handlers_.size() - 1) * kStride)};
}

bool CallbackTable::IsCallback(FarPtr p) const {
  if (p.seg != kSegment || p.off < kFirstOffset) return false;
  const uint32_t rel = p.off - kFirstOffset;
  return rel % kStride == 0 && rel / kStride < handlers_.size();
}

bool CallbackTable::Invoke(FarPtr p, Machine& m, Registers& r) const {
  if (!IsCallback(p)) return false;
  const auto& h = handlers_[(p.off - kFirstOffset) / kStride];
  if (h) h(m, r);
  return true;
}

}  // namespace quirn
