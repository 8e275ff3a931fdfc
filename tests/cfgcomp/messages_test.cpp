// The report of each outcome of the reading and the warnings of the derived fields, from runs
// of the program's main routine in-process.
#include <gtest/gtest.h>

#include <string>

#include "cfgcomp/quirncfg.hpp"
#include "platform/machine.hpp"
#include "quirncfg_run.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::cfgcomp {
namespace {

struct InProcessRun {
  int exit_code;
  std::string report;  // what follows the "->Parsing" line's text, up to the writing step
};

// Runs the main routine on a folder that holds nothing but the text, so there is no viewer to
// configure; exit code 0 therefore tells of the reading and not of a written file. The console
// goes into the sink, from which the report is cut.
InProcessRun RunWithText(const std::string& text) {
  quirn::test::TempDir dir;
  quirn::test::WriteFile(dir / "QUIRN.CFG", text);
  // The sink is declared before the machine that keeps a pointer to it, and so outlives it.
  StringOutputSink sink;
  MachineOptions o;
  o.host_program_path = dir / "quirncfg";
  o.console = &sink;
  Machine m(std::move(o));
  const int code = RunProgram(m, QuirnCfgMain);
  const std::string& out = sink.Text();
  const std::string marker = "QUIRN.CFG'...";
  const size_t begin = out.find(marker) + marker.size();
  // An aborted run never gets to the writing step; the search then gives npos and the report runs
  // to the end of the output.
  const size_t end = out.find("=>Writing");
  return {code, out.substr(begin, end == std::string::npos ? std::string::npos : end - begin)};
}

struct MessageCase {
  const char* what;
  std::string text;
  int exit_code;
  std::string report;
};

TEST(QuirnCfgMessages, EveryOutcomeOfTheReading) {
  const std::string p2 = "\x07\n\r  -Problem in line 2! WARNING: ";
  // A problem in a value or a section name is a warning with exit code 0; a text with no section
  // or with an unclosed name aborts with 1. The unclosed name is quoted up to the second bracket,
  // "Scan " with its blank. Warnings of derived fields come after "Ok.", since the reading itself
  // went well.
  const MessageCase cases[] = {
      {"read to its end", "[ScanLines] 5", 0, "Ok.\r\n"},
      {"unknown section", "\r\n[Nope] 1", 0, p2 + "Unknown section (\"NOPE\") found!\r\n"},
      {"number expected", "\r\n[ScanLines] x", 0, p2 + "Number expected! (instead of \"x\")\r\n"},
      {"syntax expected", "\r\n[UseMouse] 1", 0,
       p2 + "\xAFYES,Y,ON,TRUE,ENABLE,NO,N,OFF,FALSE or DISABLE\xAE expected!\r\n"},
      {"unexpected character", "\r\n[Pal2] 1,2,3,", 0, p2 + "Unexpected char standing in my way (\",\")!\r\n"},
      {"attribute letter", "\r\n[AttrTab] \"A\" (a 1 Q).", 0, p2 + "Unknown option for attributes!\r\n"},
      {"unknown word", "\r\n[ExitMode] never", 0, p2 + "Unknown option found (\"NEVER\")!\r\n"},
      {"data too long", "\r\n[ExeFile] " + std::string(90, 'x'), 0, p2 + "Data too long!\r\n"},
      {"no section", "no\r\nsection\r\n", 1,
       "\x07\n\r  -Failed in line 2! (ERROR: No Section (\"[xxx]\") found)\n\rAborted!\r\n"},
      {"name not closed", "[ScanLines] 1\r\n\r\n[Scan [x]", 1,
       "\x07\n\r  -Failed in line 3! (ERROR: Sectionname (\"Scan \") not closed with \"]\")\n\rAborted!\r\n"},
      {"warnings of the derived fields", "[ScrFreq] 0\r\n[DefChrTab] nope\r\n[DefAttrTab] none", 0,
       "Ok.\r\n -WARNING: Screenrefresh-frequency was not in 1..4!\r\n"
       " -WARNING: Default Char-Table \"NOPE\" not found!\x07\r\n"
       " -WARNING: Default Attrib-Table \"NONE\" not found!\x07\r\n"},
      {"frequencies without warning", "[ScrFreq] 255", 0, "Ok.\r\n"},
  };
  for (const auto& c : cases) {
    const InProcessRun r = RunWithText(c.text);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(r.report, c.report) << c.what;
  }
}

}  // namespace
}  // namespace quirn::cfgcomp
