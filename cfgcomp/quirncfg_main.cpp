#include <algorithm>
#include <string>

#include "cfgcomp/parse_config_text.hpp"
#include "cfgcomp/patch_executable.hpp"
#include "cfgcomp/quirncfg.hpp"
#include "common/string_helpers.hpp"
#include "common/vga_palette.hpp"
#include "platform/machine.hpp"

namespace quirn::cfgcomp {

namespace {

constexpr size_t kRuleLength = 76;
constexpr char kRuleChar = '\xC4';

// The third banner line, kept scrambled in the program: byte i is the character XOR 5Ah XOR 7i.
constexpr uint8_t kScrambledCredit[] = {
    0x72, 0x3E, 0x7D, 0x6F, 0x12, 0x11, 0x15, 0x4B, 0x33, 0x10, 0x75, 0x65, 0x60, 0x21, 0x4C, 0x5C,
    0x45, 0x41, 0x57, 0xFF, 0xA2, 0xAC, 0xA1, 0x96, 0xDE, 0xD5, 0x8A, 0x95, 0xFB, 0xF4, 0xA8, 0xF7,
    0xD5, 0x9D, 0xD7, 0xC0, 0xD6, 0x20, 0x70, 0x2A, 0x2C, 0x21, 0x5C, 0x02, 0x1D, 0x04};

std::string Unscrambled() {
  std::string text;
  // The product i * 7 is cut to a byte before the XOR: at i = 37, 259 becomes 3.
  for (size_t i = 0; i < sizeof kScrambledCredit; ++i)
    text += static_cast<char>(kScrambledCredit[i] ^ 0x5A ^ static_cast<uint8_t>(i * 7));
  return text;
}

void PrintBanner(Runtime& rt) {
  rt.WriteLn(std::string(kRuleLength, kRuleChar));
  rt.Write("*QuirnConfig V1.0 for Quirn V2.00 * Configuration-utility for Quirn*");
  rt.Write("\n\r");
  rt.WriteLn("(Set options for QUIRN-executable by QUIRN.CFG)");
  rt.WriteLn("\b\b" + Unscrambled());
}

void ProblemPrefix(Runtime& rt, uint32_t line) {
  rt.Write("\x07\n\r  -Problem in line " + std::to_string(line) + "! WARNING: ");
}

// Leaves a parenthesis open, which the message that follows must close.
void FailurePrefix(Runtime& rt, uint32_t line) {
  rt.Write("\x07\n\r  -Failed in line " + std::to_string(line) + "! (ERROR: ");
}

// Reports the outcome of the reading; false when the program must end here.
bool ReportOutcome(Runtime& rt, const ParseOutcome& o) {
  const std::string text(o.ErrorText.View());
  switch (o.ParseError) {
    case kParseOk:
      rt.WriteLn("Ok.");
      return true;
    case kNoConfigText:
      rt.WriteLn("\x07\n\r  WARNING: No CFG-Textfile found! (will use default configuration)");
      return true;
    // ParseSections stores the two section errors without calling Report, so their line is LineNo,
    // where the reader stood when it stopped; the problems further down use ErrorLine.
    case kNoSection:
      FailurePrefix(rt, o.LineNo);
      rt.WriteLn("No Section (\"[xxx]\") found)\n\rAborted!");
      return false;
    case kSectionNotClosed:
      FailurePrefix(rt, o.LineNo);
      rt.WriteLn("Sectionname (\"" + text + "\") not closed with \"]\")\n\rAborted!");
      return false;
    default:
      break;
  }
  ProblemPrefix(rt, o.ErrorLine);
  switch (o.ParseError) {
    case kUnknownSection:
      rt.WriteLn("Unknown section (\"" + text + "\") found!");
      break;
    case kNumberExpected:
      rt.WriteLn("Number expected! (instead of \"" + text + "\")");
      break;
    case kSyntaxExpected:
      rt.WriteLn("\xAF" + text + "\xAE expected!");
      break;
    case kUnexpectedChar:
      rt.WriteLn("Unexpected char standing in my way (\"" + text + "\")!");
      break;
    // The text is already a whole message, put together by the attribute table parser, so it gets
    // no frame.
    case kBadAttrOption:
      rt.WriteLn(text);
      break;
    case kUnknownWord:
      rt.WriteLn("Unknown option found (\"" + text + "\")!");
      break;
    // Every code without a case of its own ends up here, so a new parse error needs a case above
    // to get its own message.
    default:
      rt.WriteLn("Data too long!");
      break;
  }
  // These problems don't end the run: what the options stored before the reading stopped is kept
  // and goes into the executables.
  return true;
}

}  // namespace

int QuirnCfgMain(Machine& m, const std::vector<std::string>& args) {
  Runtime& rt = m.runtime;
  QuirnCfg cfg(m);
  cfg.ProgramDirectory = ProgramDirectory(ShortString(rt.ProgramPath()));

  PrintBanner(rt);
  RegisterOptions(cfg.config);
  // A name is held in 255 characters; cut, it would name another file.
  std::string full_exe;
  if (!args.empty()) m.dos.FullPath(args[0], full_exe);
  if (!args.empty() && std::max(args[0].size(), full_exe.size()) > ShortString::kMaxLength) {
    rt.WriteLn("*ERROR: Executable name longer than 255 characters!\x07");
    return 1;
  }

  // The colours the screen shows now are the defaults of the palette entries.
  PaletteTable palette{};
  ReadTextPalette(m, palette);
  uint8_t* entry = cfg.config.record.At(rec::kPalette);
  for (const PaletteEntry& colour : palette) {
    *entry++ = colour.red;
    *entry++ = colour.green;
    *entry++ = colour.blue;
  }
  cfg.config.record.Put8(rec::kPaletteFlag, 1);

  const ShortString text_name = cfg.ProgramDirectory + "QUIRN.CFG";
  rt.Write("\n\r->Parsing configuration-textfile '");
  rt.Write(text_name);
  rt.Write("'...");
  ParseConfigText(cfg, text_name);
  if (!ReportOutcome(rt, cfg.outcome)) return 1;

  WorkOutDerivedFields(rt, cfg.config);

  rt.WriteLn("=>Writing configuration to:");
  for (const ShortString& exe : cfg.config.ExeFile) PatchExecutable(cfg, exe, true);
  if (!args.empty()) {
    // A drive that does not exist still gets its expansion, shown as such in the failure line.
    PatchExecutable(cfg, ShortString(full_exe.empty() ? args[0] : full_exe), false);
  }
  const ShortString default_exe = cfg.ProgramDirectory + "QUIRN.EXE";
  if (FileExists(m, default_exe)) PatchExecutable(cfg, default_exe, false);

  if (cfg.Configurable)
    rt.WriteLn("Done.");
  else
    rt.WriteLn("*ERROR: No configurable executable found!\x07");
  return 0;
}

}  // namespace quirn::cfgcomp
