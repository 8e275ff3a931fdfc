#pragma once
#include <cstdint>
#include <string>

#include "cfgcomp/config_reader.hpp"
#include "cfgcomp/options.hpp"

namespace quirn::cfgcomp {

struct QuirnCfg;

// Reads every section of the text and hands it to its option's Parse. An unknown section is
// recorded and the reading goes on; any other problem stops it. The outcome is left in the
// reader's ParseError, ErrorLine, ErrorText and LineNo.
void ParseSections(ConfigReader& reader, Option* option_list);

// Opens the text, reads it with ParseSections, then disposes of every option. The outcome goes
// to the program's state; a missing text gives kNoConfigText.
void ParseConfigText(QuirnCfg& cfg, const ShortString& file_name);

}  // namespace quirn::cfgcomp
