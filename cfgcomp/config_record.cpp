/*
 * Fills a new configuration record with its initial values, so that an option absent from the text
 * still has a defined setting. The constructor writes field by field at the offsets of rec, over
 * bytes that start as zero. Options later overwrite single fields through pointers into the same
 * bytes, and WorkOutDerivedFields replaces a few of them at the end.
 */
#include "cfgcomp/config_record.hpp"

#include <cstring>
#include <string_view>

namespace quirn::cfgcomp {

namespace {

// Writes the length byte and then the characters, without a terminator. The size is not checked,
// so the caller must pass a string that fits its field: "SAMECHAPTER" puts 11 at offset 172 and
// its characters at 173 to 183.
void PutString(std::array<uint8_t, rec::kSize>& b, size_t offset, std::string_view s) {
  b[offset] = static_cast<uint8_t>(s.size());
  std::memcpy(&b[offset + 1], s.data(), s.size());
}

}  // namespace

ConfigRecord::ConfigRecord() {
  using namespace rec;
  // The length leaves out the terminating NUL of kMagic, since offset 5 already belongs to
  // kPaletteFlag.
  std::memcpy(&bytes_[kMagicField], kMagic, kMagicLength);
  Put16(kScanLines, 0);
  Put16(kVideoMode, 0);
  Put8(kVideoColumns, 0);
  // 0xFF stands for "not set"; WorkOutDerivedFields lets it pass without a warning although it is
  // outside 1..4.
  Put8(kScrFreq, 0xFF);
  // 10500 is 0x2904, so byte 60 gets 0x04 and byte 61 gets 0x29.
  Put16(kDelayCLI, 10500);
  Put8(kHardScroll, 0);
  Put8(kHardPage, 0);
  Put8(kUseMouse, 1);
  Put8(kMouseCursor, 0);
  Put8(kFastMouseReset, 1);
  // This and the next field are recomputed from cfg.Wrap in WorkOutDerivedFields, so the values
  // here do not outlast that call.
  Put8(kWrapEnabled, 1);
  Put8(kWrapAtWords, 1);
  Put8(kScrollLock, 1);
  Put8(kShowBGr, 0);
  Put8(kAutoStop, 1);
  Put8(kShowOfs, 0);
  Put8(kPosRestoreMsg, 1);
  Put8(kSound, 1);
  Put8(kNoCLI, 0);
  Put8(kCallOldKbHandler, 0);
  Put8(kCenterFoundForced, 0);
  Put8(kShowFullFoundRange, 1);
  Put8(kFindRangeOnce, 0);
  Put8(kShowLocked, 1);
  Put8(kInputHistory, 1);
  Put8(kPromoteHistory, 1);
  Put8(kFormWrap, 1);
  Put8(kCleanHistory, 2);
  Put8(kWrappedSearch, 1);
  Put8(kMsSensX, 8);
  Put8(kMsSensY, 8);
  Put8(kMsDistA, 2);
  Put8(kMsDistD, 5);
  Put8(kMsHorizMode, 3);
  Put8(kMsHorizBttn, 1);
  Put8(kMsVertMode, 1);
  Put8(kMsVertBttn, 0);
  Put8(kMsEndBttn, 3);
  Put8(kSpeed, 4);
  Put8(kPageAccel, 0x10);
  Put8(kAccelDiv, 0x0A);
  Put8(kReaderSpeed, 0xE7);
  Put8(kTxtAttr, 0x1B);
  Put8(kBGrAttr, 0x18);
  Put8(kStatAttr, 0x2F);
  Put8(kMsgAttr, 0x35);
  Put8(kInpAttr, 0x7E);
  Put8(kInpSelAttr, 0x1F);
  Put8(kWinAttr, 0x78);
  Put8(kHelpAttr, 0x70);
  Put8(kListAttr, 0x70);
  Put8(kListHeaderAttr, 0x7F);
  Put8(kListCursorAttr, 0x10);
  Put8(kRunAttr, 0x3C);
  Put8(kMouseAttr, 0x58);
  Put8(kPosBarAttr, 0x60);
  Put8(kWrapAttr, 0x18);
  Put8(kSelAttr, 0x7E);
  Put8(kFndAttr, 0x20);
  Put8(kRulerAttr, 0xB1);
  Put8(kFocusFndAttr, 0xA0);
  Put8(kSelFndAttr, 0x3E);
  Put8(kFocusAttr, 0xB1);
  Put8(kFocusSelAttr, 0xBE);
  Put8(kPrnPort, 1);
  Put8(kPrnLineTrm, 0);
  // The same bits as the index -1, which WorkOutDerivedFields stores when the named default table
  // is not found.
  Put16(kDefChrTabIndex, 0xFFFF);
  Put16(kDefAttrTabIndex, 0xFFFF);
  Put16(kCacheOffSizeKB, 2048);
  Put16(kReadBufSize, 16384);
  Put8(kExitMode, 0);
  Put16(kPosBarLen, 0xFFFF);
  Put16(kWinSpeedDiv, 6);
  Put16(kMsgDelay, 70);
  PutString(bytes_, kSameWordID, "SAMEWORD");
  PutString(bytes_, kSameFileID, "SAMEFILE");
  PutString(bytes_, kSameChapterID, "SAMECHAPTER");
  PutString(bytes_, kSameBlockID, "SAMEBLOCK");
  PutString(bytes_, kSameLineID, "SAMELINE");
  PutString(bytes_, kLineDistID, "LINEDIST");
  PutString(bytes_, kWordDistID, "WORDDIST");
  PutString(bytes_, kCharDistID, "CHARDIST");
  PutString(bytes_, kSameWordIDs, "SW");
  PutString(bytes_, kSameFileIDs, "SF");
  PutString(bytes_, kSameChapterIDs, "SC");
  PutString(bytes_, kSameBlockIDs, "SB");
  PutString(bytes_, kSameLineIDs, "SL");
  PutString(bytes_, kLineDistIDs, "LD");
  PutString(bytes_, kWordDistIDs, "WD");
  PutString(bytes_, kCharDistIDs, "CD");
  PutString(bytes_, kBoolAND, "AND");
  PutString(bytes_, kBoolANDS, "ANDS");
  PutString(bytes_, kBoolOR, "OR");
  PutString(bytes_, kBoolNOT, "NOT");
  // The symbols are bare characters in one-byte fields; PutString would write its length byte here
  // and spill into the next symbol.
  Put8(kSymBoolAND, '+');
  Put8(kSymBoolANDS, '&');
  Put8(kSymBoolOR, ',');
  Put8(kSymBoolNOT, '!');
  Put8(kSymCaseT, '^');
  PutString(bytes_, kCaseTID, "CASET");
  PutString(bytes_, kCaseSID, "CASES");
  Put8(kCmdType, 0);
  Put8(kDefRange, 4);
  Put16(kReserved1, 0x0001);
  Put8(kDefCaseT, 1);
  Put8(kDefWholeWord, 0);
  Put8(kSymQuote, '"');
  Put8(kForceHexOfs, 0);
  Put16(kReserved2, 0);
  Put16(kAttrTablesOffset, 0);
}

}  // namespace quirn::cfgcomp
