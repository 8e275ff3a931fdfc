#include "switch/swap_stream.hpp"

#include <algorithm>

#include "platform/machine.hpp"
#include "switch/service_calls.hpp"

namespace quirn::switcher {

namespace {

constexpr uint16_t kPageParagraphs = 1024;
constexpr uint32_t kFilePiece = 0x800;
constexpr uint32_t kFileLastPieceMax = 0x8FF;

bool Ems(Machine& m, Registers& r) { return m.Interrupt(0x67, r) && r.ah() == 0; }

}  // namespace

FarPtr Normalized(uint32_t linear) {
  // 12345h becomes 1234:0005; an offset below 16 leaves nearly the whole segment for a long DOS
  // transfer.
  return FarPtr{static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 15)};
}

SwapStream::SwapStream(Machine& m, SwapControl control, FarPtr move_record)
    : m_(m), ctl_(control), move_record_(move_record) {}

bool SwapStream::Transfer(uint32_t linear, uint32_t paragraphs, bool write) {
  switch (ctl_.Kind()) {
    case kSwapEms: return TransferEms(linear, paragraphs, write);
    case kSwapXms: return TransferXms(linear, paragraphs, write);
    case kSwapFile: return TransferFile(linear, paragraphs, write);
    default: return false;
  }
}

bool SwapStream::TransferEms(uint32_t linear, uint32_t paragraphs, bool write) {
  const uint32_t frame = uint32_t{ctl_.Word(layout::swapctl::kPageFrame)} << 4;
  while (paragraphs > 0) {
    // The count starts at 1024, a full page, so the first transfer maps page 0. 1500 paragraphs
    // fill page 0 and 476 of page 1, and the next call goes on there without mapping.
    if (ems_paragraph_ == kPageParagraphs) {
      Registers r;
      r.ax = 0x4400;
      r.bx = ems_page_;
      r.dx = ctl_.Word(layout::swapctl::kHandle);
      if (!Ems(m_, r)) return false;
      ++ems_page_;
      ems_paragraph_ = 0;
    }
    const uint32_t piece = std::min<uint32_t>(paragraphs, kPageParagraphs - ems_paragraph_);
    const uint32_t in_page = frame + uint32_t{ems_paragraph_} * 16;
    if (write)
      CopyLinear(m_.memory, linear, in_page, piece * 16);
    else
      CopyLinear(m_.memory, in_page, linear, piece * 16);
    ems_paragraph_ = static_cast<uint16_t>(ems_paragraph_ + piece);
    linear += piece * 16;
    paragraphs -= piece;
  }
  return true;
}

bool SwapStream::TransferXms(uint32_t linear, uint32_t paragraphs, bool write) {
  Memory& mem = m_.memory;
  const uint32_t length = paragraphs * 16;
  const uint16_t handle = ctl_.Word(layout::swapctl::kHandle);
  const uint32_t conventional = Normalized(linear).Packed();
  mem.Write32(move_record_, length);
  // Handle 0 marks a side as conventional memory, whose offset is then a segment:offset pair; the
  // other side is a linear offset in the XMS block.
  mem.Write16(move_record_ + 4, write ? uint16_t{0} : handle);
  mem.Write32(move_record_ + 6, write ? conventional : xms_offset_);
  mem.Write16(move_record_ + 10, write ? handle : uint16_t{0});
  mem.Write32(move_record_ + 12, write ? xms_offset_ : conventional);
  Registers r;
  r.ax = 0x0B00;
  r.ds = move_record_.seg;
  r.si = move_record_.off;
  if (!CallXms(m_, ctl_.XmsEntry(), r) || r.ax == 0) return false;
  xms_offset_ += length;
  return true;
}

bool SwapStream::TransferFile(uint32_t linear, uint32_t paragraphs, bool write) {
  while (paragraphs > 0) {
    // At most 8FFh paragraphs go in one call, 8FF0h bytes, which fits CX: 900h are split into 800h
    // and 100h, 8FFh go at once.
    const uint32_t piece = paragraphs > kFileLastPieceMax ? kFilePiece : paragraphs;
    const FarPtr buf = Normalized(linear);
    Registers r;
    r.ax = write ? 0x4000 : 0x3F00;
    r.bx = ctl_.Word(layout::swapctl::kHandle);
    r.cx = static_cast<uint16_t>(piece * 16);
    r.ds = buf.seg;
    r.dx = buf.off;
    Int21(m_, r);
    // A full disk shows as a short count with carry clear, so the count is checked too.
    if (r.carry || r.ax != piece * 16) return false;
    linear += piece * 16;
    paragraphs -= piece;
  }
  return true;
}

bool SwapStream::FinishWriting() {
  Registers r;
  if (ctl_.Kind() == kSwapEms) {
    r.ax = 0x4400;
    r.bx = 0xFFFF;
    r.dx = ctl_.Word(layout::swapctl::kHandle);
    m_.Interrupt(0x67, r);
  } else if (ctl_.Kind() == kSwapFile) {
    r.ax = 0x3E00;
    r.bx = ctl_.Word(layout::swapctl::kHandle);
    Int21(m_, r);
    // FFFFh tells ReleaseSwapStorage that only the deletion is left.
    ctl_.SetWord(layout::swapctl::kHandle, 0xFFFF);
    return !r.carry;
  }
  return true;
}

bool SwapStream::OpenForReading() {
  Registers r;
  r.ax = 0x3D00;
  r.ds = ctl_.FileName().seg;
  r.dx = ctl_.FileName().off;
  Int21(m_, r);
  if (r.carry) return false;
  ctl_.SetWord(layout::swapctl::kHandle, r.ax);
  return true;
}

void ReleaseSwapStorage(Machine& m, SwapControl ctl) {
  Registers r;
  const uint16_t handle = ctl.Word(layout::swapctl::kHandle);
  switch (ctl.Kind()) {
    case kSwapEms:
      r.ax = 0x4500;
      r.dx = handle;
      m.Interrupt(0x67, r);
      break;
    case kSwapXms:
      r.ax = 0x0A00;
      r.dx = handle;
      CallXms(m, ctl.XmsEntry(), r);
      break;
    case kSwapFile:
      if (handle != 0xFFFF) {
        r.ax = 0x3E00;
        r.bx = handle;
        Int21(m, r);
        ctl.SetWord(layout::swapctl::kHandle, 0xFFFF);
      }
      r = Registers{};
      r.ax = 0x4100;
      r.ds = ctl.FileName().seg;
      r.dx = ctl.FileName().off;
      Int21(m, r);
      break;
    default:
      return;
  }
  // With kind "none" a second release does nothing.
  ctl.SetKind(kSwapNone);
}

}  // namespace quirn::switcher
