// The manual pages: each renders without a warning, and quirn.cfg(5) documents every section.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.hpp"

namespace quirn::test {
namespace {

const char* const kPages[] = {"quirncfg.1", "tabsqz.1", "switch.1", "selfshow.1", "qpack.1",
                              "quirnm.1",   "quirn.cfg.5", "switch.ini.5", "quirn.7", "COMMAND.COM.1", "vgashot.1"};

std::string PagePath(const std::string& page) { return std::string(QUIRN_SOURCE_DIR) + "/man/" + page; }

TEST(ManualPages, EachRendersWithoutAWarning) {
  for (const char* page : kPages) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(FileExists(PagePath(page)));
    // -ww turns on groff's warnings and -z drops the formatted output, leaving the exit code and
    // standard error to judge by. Groff can warn and still exit with 0, so both are checked.
    const RunResult r = quirn::test::Run({"/usr/bin/groff", "-man", "-ww", "-z", PagePath(page)});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
  }
}

TEST(ManualPages, TheConfigurationPageNamesEverySection) {
  const std::string page = ReadFile(PagePath("quirn.cfg.5"));
  for (const char* key :
       {"ScanLines", "VideoMode", "ScrFreq", "UseMouse", "FastMouseReset", "Sound", "MouseCursor", "Wrap", "FormWrap",
        "PrnPort", "PrnLineTrm", "HardScroll", "HardPage", "ScrollLock", "ShowBGr", "AutoStop", "ShowOfs",
        "PosRestoreMsg", "NoCLI", "DelayCLI", "CallOldKbHandler", "MsSensX", "MsSensY", "MsDistA", "MsDistD",
        "MsHorizMode", "MsHorizBttn", "MsVertMode", "MsVertBttn", "MsEndBttn", "Speed", "PageAccel", "AccelDiv",
        "ReaderSpeed", "CacheOffSizeKB", "PosBarLen", "TxtAttr", "BGrAttr", "WrapAttr", "StatAttr", "PosBarAttr",
        "WinAttr", "HelpAttr", "ListAttr", "ListHeaderAttr", "ListCursorAttr", "InpAttr", "InpSelAttr", "RunAttr",
        "MouseAttr", "MsgAttr", "SelAttr", "FndAttr", "SelFndAttr", "FocusFndAttr", "FocusAttr", "FocusSelAttr",
        "RulerAttr", "ReadBufSize", "ExitMode", "WinSpeedDiv", "MsgDelay", "DefChrTab", "DefAttrTab", "Pal0",
        "PalF", "SameWordID", "SameWordIDs", "SameLineID", "SameLineIDs", "SameChapterID", "SameChapterIDs",
        "SameBlockID", "SameBlockIDs", "SameFileID", "SameFileIDs", "CharDistID", "CharDistIDs", "WordDistID",
        "WordDistIDs", "LineDistID", "LineDistIDs", "BoolAND", "BoolANDS", "BoolOR", "BoolNOT", "CaseTID",
        "CaseSID", "SymBoolAND", "SymBoolANDS", "SymBoolOR", "SymBoolNOT", "SymCaseT", "SymQuote", "CmdType",
        "DefRange", "DefCaseT", "DefWholeWord", "CenterFoundForced", "ShowFullFoundRange", "FindRangeOnce",
        "ShowLocked", "InputHistory", "PromoteHistory", "CleanHistory", "WrappedSearch", "ForceHexOfs", "ExeFile",
        "ChrTab", "AttrTab"}) {
    // The brackets make the match exact: "[SameWordID]" does not occur inside "[SameWordIDs]", so
    // the singular and the plural each need a mention of their own.
    const bool has = page.find("[" + std::string(key) + "]") != std::string::npos;
    EXPECT_TRUE(has) << key;
  }
}

TEST(ManualPages, EachProgramPageSaysHowToNameAFileCalledHelp) {
  for (const char* page : {"quirncfg.1", "tabsqz.1", "selfshow.1"}) {
    SCOPED_TRACE(page);
    // The search sees roff source, where a literal minus is written \-, so the page must hold
    // ./\-\-help and not ./--help.
    EXPECT_NE(ReadFile(PagePath(page)).find("./\\-\\-help"), std::string::npos);
  }
}

}  // namespace
}  // namespace quirn::test
