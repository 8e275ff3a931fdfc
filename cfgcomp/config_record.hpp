/*
 * Describes where each setting lies in the record and gives byte-wise access to it. The constants
 * in rec are plain offsets that callers hand to Get8, Put8, Get16, Put16 or At; the width of a
 * field is not recorded anywhere but in the distance to the next offset. The fields follow each
 * other without gaps, so widening one means moving all offsets behind it as well as kSize. Options
 * keep the pointers they get from At, which ties them to one particular ConfigRecord object.
 */
#pragma once
// The viewer's 385-byte configuration record, found in its executable by the leading magic.
// All numbers are little-endian; strings are length-prefixed in fields one byte longer than the
// characters they hold, and the bytes behind the current length stay as they were.
#include <array>
#include <cstddef>
#include <cstdint>

namespace quirn::cfgcomp {

namespace rec {
// The last field starts at 383 and is two bytes wide, which gives 385.
inline constexpr size_t kSize = 385;
// The array has six elements because of the closing NUL; kMagicLength counts only the five that go
// into the record.
inline constexpr char kMagic[] = "*QCF6";
inline constexpr size_t kMagicLength = 5;

// Byte offsets of the fields.
inline constexpr size_t kMagicField = 0;
inline constexpr size_t kPaletteFlag = 5;
// Entry i starts at 6 + 3 * i, so entry 15 takes bytes 51 to 53 and ends right before kScanLines.
inline constexpr size_t kPalette = 6;  // 16 entries of red, green, blue
inline constexpr size_t kScanLines = 54;
// A line count is stored as the count minus 62: 25 lines become -37, held as 0xFFDB.
inline constexpr size_t kVideoMode = 56;  // 16-bit signed: negative for a line count
inline constexpr size_t kVideoColumns = 58;
// The text gives 1 to 4, the finished record holds 0 to 3, or 0xFF when no valid frequency was
// given.
inline constexpr size_t kScrFreq = 59;
inline constexpr size_t kDelayCLI = 60;
inline constexpr size_t kHardScroll = 62;
inline constexpr size_t kHardPage = 63;
inline constexpr size_t kUseMouse = 64;
inline constexpr size_t kMouseCursor = 65;
inline constexpr size_t kFastMouseReset = 66;
// This flag and kWrapAtWords together express the single Wrap option: 0/0, 1/0 or 1/1.
inline constexpr size_t kWrapEnabled = 67;
inline constexpr size_t kWrapAtWords = 68;
inline constexpr size_t kScrollLock = 69;
inline constexpr size_t kShowBGr = 70;
inline constexpr size_t kAutoStop = 71;
inline constexpr size_t kShowOfs = 72;
inline constexpr size_t kPosRestoreMsg = 73;
inline constexpr size_t kSound = 74;
inline constexpr size_t kNoCLI = 75;
inline constexpr size_t kCallOldKbHandler = 76;
inline constexpr size_t kCenterFoundForced = 77;
inline constexpr size_t kShowFullFoundRange = 78;
inline constexpr size_t kFindRangeOnce = 79;
inline constexpr size_t kShowLocked = 80;
inline constexpr size_t kInputHistory = 81;
inline constexpr size_t kPromoteHistory = 82;
inline constexpr size_t kFormWrap = 83;
inline constexpr size_t kCleanHistory = 84;
inline constexpr size_t kWrappedSearch = 85;
inline constexpr size_t kMsSensX = 86;
inline constexpr size_t kMsSensY = 87;
inline constexpr size_t kMsDistA = 88;
inline constexpr size_t kMsDistD = 89;
inline constexpr size_t kMsHorizMode = 90;
inline constexpr size_t kMsHorizBttn = 91;
inline constexpr size_t kMsVertMode = 92;
inline constexpr size_t kMsVertBttn = 93;
inline constexpr size_t kMsEndBttn = 94;
inline constexpr size_t kSpeed = 95;
inline constexpr size_t kPageAccel = 96;
inline constexpr size_t kAccelDiv = 97;
inline constexpr size_t kReaderSpeed = 98;
inline constexpr size_t kTxtAttr = 99;
inline constexpr size_t kBGrAttr = 100;
inline constexpr size_t kStatAttr = 101;
inline constexpr size_t kMsgAttr = 102;
inline constexpr size_t kInpAttr = 103;
inline constexpr size_t kInpSelAttr = 104;
inline constexpr size_t kWinAttr = 105;
inline constexpr size_t kHelpAttr = 106;
inline constexpr size_t kListAttr = 107;
inline constexpr size_t kListHeaderAttr = 108;
inline constexpr size_t kListCursorAttr = 109;
inline constexpr size_t kRunAttr = 110;
inline constexpr size_t kMouseAttr = 111;
inline constexpr size_t kPosBarAttr = 112;
inline constexpr size_t kWrapAttr = 113;
inline constexpr size_t kSelAttr = 114;
inline constexpr size_t kFndAttr = 115;
inline constexpr size_t kRulerAttr = 116;
inline constexpr size_t kFocusFndAttr = 117;
inline constexpr size_t kSelFndAttr = 118;
inline constexpr size_t kFocusAttr = 119;
inline constexpr size_t kFocusSelAttr = 120;
inline constexpr size_t kPrnPort = 121;
inline constexpr size_t kPrnLineTrm = 122;
// Signed 16-bit index carried in an unsigned word; 0xFFFF is -1.
inline constexpr size_t kDefChrTabIndex = 123;
inline constexpr size_t kDefAttrTabIndex = 125;
inline constexpr size_t kCacheOffSizeKB = 127;
inline constexpr size_t kReadBufSize = 129;
inline constexpr size_t kExitMode = 131;
inline constexpr size_t kPosBarLen = 132;
inline constexpr size_t kWinSpeedDiv = 134;
inline constexpr size_t kMsgDelay = 136;
// One length byte and room for 16 characters. Eight such fields fill 138 to 273, as 138 + 8 * 17 =
// 274.
inline constexpr size_t kSameWordID = 138;  // 17-byte strings
inline constexpr size_t kSameFileID = 155;
inline constexpr size_t kSameChapterID = 172;
inline constexpr size_t kSameBlockID = 189;
inline constexpr size_t kSameLineID = 206;
inline constexpr size_t kLineDistID = 223;
inline constexpr size_t kWordDistID = 240;
inline constexpr size_t kCharDistID = 257;
// One length byte and two characters; eight of them end at 274 + 8 * 3 = 298.
inline constexpr size_t kSameWordIDs = 274;  // 3-byte strings
inline constexpr size_t kSameFileIDs = 277;
inline constexpr size_t kSameChapterIDs = 280;
inline constexpr size_t kSameBlockIDs = 283;
inline constexpr size_t kSameLineIDs = 286;
inline constexpr size_t kLineDistIDs = 289;
inline constexpr size_t kWordDistIDs = 292;
inline constexpr size_t kCharDistIDs = 295;
// One length byte and eight characters; four of them end at 298 + 4 * 9 = 334.
inline constexpr size_t kBoolAND = 298;  // 9-byte strings
inline constexpr size_t kBoolANDS = 307;
inline constexpr size_t kBoolOR = 316;
inline constexpr size_t kBoolNOT = 325;
// No length byte here, so these are written as plain characters, as is kSymQuote further down.
inline constexpr size_t kSymBoolAND = 334;  // single characters
inline constexpr size_t kSymBoolANDS = 335;
inline constexpr size_t kSymBoolOR = 336;
inline constexpr size_t kSymBoolNOT = 337;
inline constexpr size_t kSymCaseT = 338;
inline constexpr size_t kCaseTID = 339;  // 17-byte strings
inline constexpr size_t kCaseSID = 356;
inline constexpr size_t kCmdType = 373;
inline constexpr size_t kDefRange = 374;
inline constexpr size_t kReserved1 = 375;  // word, carried as it is
inline constexpr size_t kDefCaseT = 377;
inline constexpr size_t kDefWholeWord = 378;
inline constexpr size_t kSymQuote = 379;
inline constexpr size_t kForceHexOfs = 380;
inline constexpr size_t kReserved2 = 381;  // word, carried as it is
inline constexpr size_t kAttrTablesOffset = 383;
}  // namespace rec

// Holds the record as raw bytes instead of a struct, so its layout depends neither on padding nor
// on the byte order of the host.
class ConfigRecord {
 public:
  ConfigRecord();  // the initial contents

  // The pointer stays tied to this object: a copy of the record has its own bytes, and writes
  // through an old pointer do not reach it. The offset is not checked and must be below kSize.
  uint8_t* At(size_t offset) { return &bytes_[offset]; }
  const std::array<uint8_t, rec::kSize>& Bytes() const { return bytes_; }

  uint8_t Get8(size_t offset) const { return bytes_[offset]; }
  void Put8(size_t offset, uint8_t v) { bytes_[offset] = v; }
  // Reads two bytes, so the highest usable offset is 383.
  uint16_t Get16(size_t offset) const {
    return static_cast<uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
  }
  // Stores the low byte first, the order Get16 and StoreLowBytes also use.
  void Put16(size_t offset, uint16_t v) {
    bytes_[offset] = static_cast<uint8_t>(v);
    bytes_[offset + 1] = static_cast<uint8_t>(v >> 8);
  }

 private:
  // Zeroed first, so the palette and the unused tails of the strings hold zeros until something is
  // written there.
  std::array<uint8_t, rec::kSize> bytes_{};
};

}  // namespace quirn::cfgcomp
