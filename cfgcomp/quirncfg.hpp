#pragma once
// QUIRNCFG, the configuration compiler: reads QUIRN.CFG from its own directory and writes the
// compiled configuration into the viewer's executables.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cfgcomp/choice_tables.hpp"
#include "cfgcomp/config_reader.hpp"
#include "cfgcomp/config_record.hpp"
#include "cfgcomp/options.hpp"
#include "cfgcomp/tables.hpp"
#include "common/short_string.hpp"

namespace quirn {
class Machine;
class Runtime;
}  // namespace quirn

namespace quirn::cfgcomp {

// What the reading of the text left behind for the report.
struct ParseOutcome {
  uint8_t ParseError = kParseOk;
  uint32_t ErrorLine = 0;
  ShortString ErrorText;
  uint32_t LineNo = 0;
};

// A length-prefixed string variable of up to 80 characters, as a string option fills it.
using NameField = std::array<uint8_t, 81>;
inline ShortString FieldText(const NameField& f) {
  return ShortString(std::string_view(reinterpret_cast<const char*>(f.data() + 1), f[0]));
}

// What the text compiles into: the record, the compiler's own variables, the lists, and the
// options that fill them while the text is read.
struct Configuration {
  ChoiceTables choices;
  ConfigRecord record;
  uint8_t Wrap = 2;
  NameField DefChrTab{};
  NameField DefAttrTab{};
  StringList ExeFile;
  CharTableList CharTables;
  AttrTableList AttrTables;
  Option* OptionList = nullptr;
};

// The program's state for the run.
struct QuirnCfg {
  explicit QuirnCfg(Machine& machine) : m(machine) {}

  Machine& m;
  ShortString ProgramDirectory;  // with its final backslash
  Configuration config;
  ParseOutcome outcome;
  bool Configurable = false;
};

// Loads the choice tables and constructs every option, each becoming the new head of
// OptionList.
void RegisterOptions(Configuration& config);

// Wrap, ScrFreq and the default-table indices, with their warnings.
void WorkOutDerivedFields(Runtime& rt, Configuration& config);

int QuirnCfgMain(Machine& m, const std::vector<std::string>& args);

}  // namespace quirn::cfgcomp
