#pragma once
// The video state that INT 10h AX=1C00h/01h/02h measures, saves and restores, in the caller's
// buffer. CX chooses the parts: bit 0 the VGA registers, bit 1 the BIOS data area's video
// fields, bit 2 the DAC. Layout of the buffer:
//
//   00h  word   offset of the register part in the buffer (0: not saved)
//   02h  word   offset of the BIOS data part (0: not saved)
//   04h  word   offset of the DAC part (0: not saved)
//   20h         the parts saved, in that order
//
//   register part, 64 bytes:
//     00h sequencer index, 01h-05h sequencer 00h-04h, 06h miscellaneous output,
//     07h CRTC index, 08h-20h CRTC 00h-18h, 21h attribute address, 22h attribute flip-flop
//     (80h: data state), 23h-37h attribute 00h-14h, 38h DAC pixel mask
//   BIOS data part, 64 bytes: 00h-1Dh the bytes of 0040:0049-0066, 1Eh-24h those of 0040:0084-008A
//   DAC part, 772 bytes: 00h state (00h write, 03h read), 01h write index, 02h-03h 0,
//     04h 256 x red, green, blue
#include <cstdint>

#include "platform/memory.hpp"

namespace quirn::bios {

class VgaPorts;

// The buffer size for the parts in `cx`, in 64-byte blocks.
uint16_t VideoStateBlocks(uint16_t cx);
void SaveVideoState(VgaPorts& vga, Memory& memory, uint16_t cx, FarPtr buffer);
// Restores the parts that both `cx` asks for and the buffer holds.
void RestoreVideoState(VgaPorts& vga, Memory& memory, uint16_t cx, FarPtr buffer);

}  // namespace quirn::bios
