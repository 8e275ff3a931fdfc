#pragma once
// Where the switcher keeps things in its own DOS memory, as offsets from its PSP segment.
//
// The first 89 paragraphs are the resident area that stays in memory while the program runs;
// its layout is fixed because the resident code addresses it directly. Behind it lies the
// switcher's image: the resident code and readers it copies into the resident area, and the
// data that has to be in DOS memory (strings and buffers handed to DOS, the swap control
// record and descriptors, the save area). All of it is swapped out with the rest of the block.
#include <cstdint>

namespace quirn::switcher::layout {

constexpr uint16_t kResidentParagraphs = 89;
constexpr uint16_t kResidentBytes = kResidentParagraphs * 16;  // 0590h

// Resident area.
constexpr uint16_t kHandleTable = 0x0018;
constexpr uint16_t kEnvSegment = 0x002C;
constexpr uint16_t kHandleCount = 0x0032;
constexpr uint16_t kHandlePointer = 0x0034;  // offset, then segment at 0036h
constexpr uint16_t kSavedStart = 0x005C;     // from here to the end belongs to the image
constexpr uint16_t kSavedBytes = kResidentBytes - kSavedStart;  // 1332
constexpr uint16_t kStackSS = 0x005C;
constexpr uint16_t kStackSP = 0x005E;
constexpr uint16_t kFcb1 = 0x0060;
constexpr uint16_t kFcb2 = 0x0070;
constexpr uint16_t kOwnTail = 0x0080;
constexpr uint16_t kExecBlock = 0x0082;
constexpr uint16_t kReturnSP = 0x0090;
constexpr uint16_t kSavedInt0 = 0x0092;
constexpr uint16_t kSavedHandleTable = 0x0096;
constexpr uint16_t kSavedHandleCount = 0x00AA;
constexpr uint16_t kSavedHandlePointer = 0x00AC;
constexpr uint16_t kSavedEntries5To10 = 0x00B0;
constexpr uint16_t kSavedDuplicates = 0x00B6;
constexpr uint16_t kProgramPath = 0x00BC;  // 81 characters and the zero
constexpr uint16_t kCommandTail = 0x010E;  // length, 126 characters, CR
constexpr uint16_t kStackTop = 0x028E;
constexpr uint16_t kSwapControl = 0x028F;
constexpr uint16_t kCurrentDescriptor = 0x02F3;
constexpr uint16_t kReaderMove = 0x0303;
constexpr uint16_t kExecAX = 0x0313;
constexpr uint16_t kExecFlags = 0x0315;
constexpr uint16_t kRecreatePointer = 0x0317;
constexpr uint16_t kResidentCode = 0x031A;  // RecreateBlock comes first
constexpr uint16_t kResidentCodeBytes = 452;
constexpr uint16_t kBareIret = 0x0405;
constexpr uint16_t kResidentEntry = 0x0406;
constexpr uint16_t kReader = 0x04DF;
constexpr uint16_t kReaderBytes = 168;

constexpr uint16_t kMaxTailChars = 126;
constexpr uint16_t kMaxProgramPath = 81;

// SwapControl fields.
namespace swapctl {
constexpr uint16_t kXmsEntry = 0;
constexpr uint16_t kFirstOther = 4;  // during re-creation: where the next search starts
constexpr uint16_t kOwnMcb = 6;
constexpr uint16_t kEnvMcb = 8;
constexpr uint16_t kLeftOutMcb = 10;
constexpr uint16_t kPageFrame = 12;
constexpr uint16_t kHandle = 14;
constexpr uint16_t kOtherCount = 16;
constexpr uint16_t kKind = 18;
constexpr uint16_t kFileName = 19;  // 81 bytes, zero-terminated
constexpr uint16_t kSize = 100;
}  // namespace swapctl

// BlockDescriptor fields.
namespace desc {
constexpr uint16_t kMcb = 0;
constexpr uint16_t kSize = 2;
constexpr uint16_t kStartOffset = 4;
constexpr uint16_t kSavedParagraphs = 6;
constexpr uint16_t kFollowing = 8;
constexpr uint16_t kBytes = 16;
}  // namespace desc

constexpr uint16_t kOwnStartOffset = 0x05A0;  // the MCB paragraph and the resident area skipped

// The image beyond the resident area.
constexpr uint16_t kResidentCodeImage = 0x0600;
constexpr uint16_t kReaderImageEms = 0x0800;
constexpr uint16_t kReaderImageXms = 0x08B0;
constexpr uint16_t kReaderImageFile = 0x0960;
constexpr uint16_t kSaveArea = 0x0A20;
constexpr uint16_t kSwapControlData = 0x0F60;
constexpr uint16_t kCurrentDescriptorData = 0x0FD0;
constexpr uint16_t kNextDescriptorData = 0x0FE0;
constexpr uint16_t kMoveRecordData = 0x0FF0;
constexpr uint16_t kSavedVectors = 0x1000;  // 19 vectors of the run-time library
constexpr uint16_t kDta = 0x1050;
constexpr uint16_t kScratch = 0x1100;       // ASCIIZ strings handed to DOS
constexpr uint16_t kScratch2 = 0x1200;
constexpr uint16_t kImageEnd = 0x1300;

}  // namespace quirn::switcher::layout
