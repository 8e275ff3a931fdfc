// Every option of the configuration text, registered in this order.
#include "cfgcomp/quirncfg.hpp"

namespace quirn::cfgcomp {

namespace {

// Sizes the name array as well as the loop. A larger count would leave null names at its end and
// let the loop write targets past the palette, from byte 54 on.
constexpr uint8_t kPaletteEntries = 16;

}  // namespace

// Puts each new object at the head of cfg.OptionList, so a search meets AttrTab first and
// ScanLines last. The options hold addresses inside cfg, which therefore must stay in place until
// DisposeOptions has deleted them.
void RegisterOptions(Configuration& cfg) {
  // A ChoiceOption keeps the address of its table and reads it when its Parse runs, so the tables
  // must be filled before the text is read.
  cfg.choices.Load();
  ConfigRecord& r = cfg.record;
  const ChoiceTables& c = cfg.choices;
  // No extra terminators: a string value runs to TAB, LF, CR or "[" and may contain blanks, while
  // the other basic options stop at the first one.
  const CharSet none;
  // A reference to the list head itself: each assignment below moves cfg.OptionList, after the old
  // head has gone into the new object as its Next.
  Option*& head = cfg.OptionList;
  auto Bool = [&](const char* name, size_t field) { head = new BoolOption(name, r.At(field), head); };
  // The width must match the field. With 2 for ScrFreq at offset 59, the option would also
  // overwrite byte 60, the low half of kDelayCLI.
  auto Number = [&](const char* name, size_t field, uint8_t width) {
    head = new NumberOption(name, r.At(field), width, head);
  };
  // The table has to be a lasting object such as a member of c, because its address is kept; a
  // temporary would leave the option with a dangling pointer. The width of 1 also fixes the table
  // format to one value byte behind each word.
  auto Choice = [&](const char* name, uint8_t* target, const ShortString& table) {
    head = new ChoiceOption(name, target, &table, 1, head);
  };
  // Takes a raw pointer, not an offset, because the default table names are stored in cfg outside
  // the record.
  auto String = [&](const char* name, uint8_t* target, uint8_t max_len, bool up_case) {
    head = new StringOption(name, target, none, max_len, up_case, head);
  };
  auto Id = [&](const char* name, size_t field) { String(name, r.At(field), 16, true); };
  auto Ids = [&](const char* name, size_t field) { String(name, r.At(field), 2, true); };
  auto Word = [&](const char* name, size_t field) { String(name, r.At(field), 8, true); };
  // A length of 1 makes StringOption write the bare character without a length byte, which is what
  // these one-byte fields need. Case is kept.
  auto Symbol = [&](const char* name, size_t field) { String(name, r.At(field), 1, false); };

  Number("ScanLines", rec::kScanLines, 2);
  // Gets the whole record because one value such as "80X25" sets two fields, kVideoMode and
  // kVideoColumns.
  head = new VideoModeOption("VideoMode", r, head);
  // Stored as typed; the range check and the shift to 0..3 follow in WorkOutDerivedFields.
  Number("ScrFreq", rec::kScrFreq, 1);
  Bool("UseMouse", rec::kUseMouse);
  Bool("FastMouseReset", rec::kFastMouseReset);
  Bool("Sound", rec::kSound);
  Bool("MouseCursor", rec::kMouseCursor);
  // Goes to cfg.Wrap and not into the record, since its value is later split into kWrapEnabled and
  // kWrapAtWords.
  Choice("Wrap", &cfg.Wrap, c.Wrap);
  Choice("FormWrap", r.At(rec::kFormWrap), c.FormWrap);
  Number("PrnPort", rec::kPrnPort, 1);
  Choice("PrnLineTrm", r.At(rec::kPrnLineTrm), c.PrnLineTrm);
  Bool("HardScroll", rec::kHardScroll);
  Bool("HardPage", rec::kHardPage);
  Bool("ScrollLock", rec::kScrollLock);
  Bool("ShowBGr", rec::kShowBGr);
  Bool("AutoStop", rec::kAutoStop);
  Bool("ShowOfs", rec::kShowOfs);
  Bool("PosRestoreMsg", rec::kPosRestoreMsg);
  Bool("NoCLI", rec::kNoCLI);
  Number("DelayCLI", rec::kDelayCLI, 2);
  Bool("CallOldKbHandler", rec::kCallOldKbHandler);
  Number("MsSensX", rec::kMsSensX, 1);
  Number("MsSensY", rec::kMsSensY, 1);
  Number("MsDistA", rec::kMsDistA, 1);
  Number("MsDistD", rec::kMsDistD, 1);
  Choice("MsHorizMode", r.At(rec::kMsHorizMode), c.MsHorizMode);
  Number("MsHorizBttn", rec::kMsHorizBttn, 1);
  Choice("MsVertMode", r.At(rec::kMsVertMode), c.MsVertMode);
  Number("MsVertBttn", rec::kMsVertBttn, 1);
  Number("MsEndBttn", rec::kMsEndBttn, 1);
  Number("Speed", rec::kSpeed, 1);
  Number("PageAccel", rec::kPageAccel, 1);
  Number("AccelDiv", rec::kAccelDiv, 1);
  Number("ReaderSpeed", rec::kReaderSpeed, 1);
  Number("CacheOffSizeKB", rec::kCacheOffSizeKB, 2);
  Number("PosBarLen", rec::kPosBarLen, 2);
  Number("TxtAttr", rec::kTxtAttr, 1);
  Number("BGrAttr", rec::kBGrAttr, 1);
  Number("WrapAttr", rec::kWrapAttr, 1);
  Number("StatAttr", rec::kStatAttr, 1);
  Number("PosBarAttr", rec::kPosBarAttr, 1);
  Number("WinAttr", rec::kWinAttr, 1);
  Number("HelpAttr", rec::kHelpAttr, 1);
  Number("ListAttr", rec::kListAttr, 1);
  Number("ListHeaderAttr", rec::kListHeaderAttr, 1);
  Number("ListCursorAttr", rec::kListCursorAttr, 1);
  Number("InpAttr", rec::kInpAttr, 1);
  Number("InpSelAttr", rec::kInpSelAttr, 1);
  Number("RunAttr", rec::kRunAttr, 1);
  Number("MouseAttr", rec::kMouseAttr, 1);
  Number("MsgAttr", rec::kMsgAttr, 1);
  Number("SelAttr", rec::kSelAttr, 1);
  Number("FndAttr", rec::kFndAttr, 1);
  Number("SelFndAttr", rec::kSelFndAttr, 1);
  Number("FocusFndAttr", rec::kFocusFndAttr, 1);
  Number("FocusAttr", rec::kFocusAttr, 1);
  Number("FocusSelAttr", rec::kFocusSelAttr, 1);
  Number("RulerAttr", rec::kRulerAttr, 1);
  Number("ReadBufSize", rec::kReadBufSize, 2);
  Choice("ExitMode", r.At(rec::kExitMode), c.ExitMode);
  Number("WinSpeedDiv", rec::kWinSpeedDiv, 2);
  Number("MsgDelay", rec::kMsgDelay, 2);
  // Only the names are kept here. WorkOutDerivedFields looks them up after reading, so the text
  // may name a default table before it defines it.
  String("DefChrTab", cfg.DefChrTab.data(), 80, true);
  String("DefAttrTab", cfg.DefAttrTab.data(), 80, true);
  static constexpr const char* kPalNames[kPaletteEntries] = {"Pal0", "Pal1", "Pal2", "Pal3", "Pal4", "Pal5",
                                                             "Pal6", "Pal7", "Pal8", "Pal9", "PalA", "PalB",
                                                             "PalC", "PalD", "PalE", "PalF"};
  // Each entry takes three numbers for three consecutive bytes: PalA has i = 10 and writes offsets
  // 36 to 38.
  for (uint8_t i = 0; i < kPaletteEntries; ++i)
    head = new NumberListOption(kPalNames[i], r.At(rec::kPalette + 3u * i), 3, head);
  // Long and short names are separate options with separate fields, so changing SameWordID leaves
  // the short "SW" as it was.
  Id("SameWordID", rec::kSameWordID);
  Ids("SameWordIDs", rec::kSameWordIDs);
  Id("SameLineID", rec::kSameLineID);
  Ids("SameLineIDs", rec::kSameLineIDs);
  Id("SameChapterID", rec::kSameChapterID);
  Ids("SameChapterIDs", rec::kSameChapterIDs);
  Id("SameBlockID", rec::kSameBlockID);
  Ids("SameBlockIDs", rec::kSameBlockIDs);
  Id("SameFileID", rec::kSameFileID);
  Ids("SameFileIDs", rec::kSameFileIDs);
  Id("CharDistID", rec::kCharDistID);
  Ids("CharDistIDs", rec::kCharDistIDs);
  Id("WordDistID", rec::kWordDistID);
  Ids("WordDistIDs", rec::kWordDistIDs);
  Id("LineDistID", rec::kLineDistID);
  Ids("LineDistIDs", rec::kLineDistIDs);
  Word("BoolAND", rec::kBoolAND);
  Word("BoolANDS", rec::kBoolANDS);
  Word("BoolOR", rec::kBoolOR);
  Word("BoolNOT", rec::kBoolNOT);
  Id("CaseTID", rec::kCaseTID);
  Id("CaseSID", rec::kCaseSID);
  Symbol("SymBoolAND", rec::kSymBoolAND);
  Symbol("SymBoolANDS", rec::kSymBoolANDS);
  Symbol("SymBoolOR", rec::kSymBoolOR);
  Symbol("SymBoolNOT", rec::kSymBoolNOT);
  Symbol("SymCaseT", rec::kSymCaseT);
  Symbol("SymQuote", rec::kSymQuote);
  Choice("CmdType", r.At(rec::kCmdType), c.CmdType);
  Choice("DefRange", r.At(rec::kDefRange), c.DefRange);
  Bool("DefCaseT", rec::kDefCaseT);
  Bool("DefWholeWord", rec::kDefWholeWord);
  Bool("CenterFoundForced", rec::kCenterFoundForced);
  Bool("ShowFullFoundRange", rec::kShowFullFoundRange);
  Bool("FindRangeOnce", rec::kFindRangeOnce);
  Bool("ShowLocked", rec::kShowLocked);
  Bool("InputHistory", rec::kInputHistory);
  Bool("PromoteHistory", rec::kPromoteHistory);
  Choice("CleanHistory", r.At(rec::kCleanHistory), c.CleanHistory);
  Choice("WrappedSearch", r.At(rec::kWrappedSearch), c.WrappedSearch);
  Bool("ForceHexOfs", rec::kForceHexOfs);
  // Repeated ExeFile sections add up in the list. The list is not owned by the option, so the
  // names remain in cfg.ExeFile after DisposeOptions; registering, however, clears names put there
  // earlier.
  head = new StringListOption("ExeFile", &cfg.ExeFile, none, 80, true, false, head);
  // These two are handed the same collections that WorkOutDerivedFields searches for the default
  // names.
  head = new CharTableOption("ChrTab", cfg.CharTables, head);
  head = new AttrTableOption("AttrTab", cfg.AttrTables, head);
}

}  // namespace quirn::cfgcomp
