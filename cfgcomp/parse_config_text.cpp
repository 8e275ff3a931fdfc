/*
 * Reads the configuration text through one ConfigReader that the section loop and the options
 * share: the loop finds a section name, the matching option consumes its values from that point,
 * and the loop then looks for the next opening bracket. Options must be registered before the call
 * and serve one text, since the list is disposed of at the end, whether or not the text was found.
 */
#include "cfgcomp/parse_config_text.hpp"

#include "cfgcomp/quirncfg.hpp"
#include "common/string_helpers.hpp"
#include "platform/machine.hpp"
#include "platform/runtime/binary_file.hpp"

namespace quirn::cfgcomp {

void ParseSections(ConfigReader& reader, Option* option_list) {
  static const CharSet kOpen{ConfigReader::kSectionOpen};
  // The opening bracket ends a name too, so "[ABC [DEF]" stops after ABC and is refused as not
  // closed instead of taking both as one name.
  static const CharSet kNameEnd{ConfigReader::kSectionClose, ConfigReader::kSectionOpen};
  unsigned sections = 0;
  for (;;) {
    // A text without a single section is refused however it ends, an empty one included.
    if (reader.AtEnd()) {
      if (sections == 0) reader.ParseError = kNoSection;
      return;
    }
    ShortString skipped;
    if (!reader.ReadToken(kOpen, false, skipped)) {
      if (sections == 0) reader.ParseError = kNoSection;
      return;
    }
    ShortString name;
    const bool found = reader.ReadToken(kNameEnd, false, name);
    if (!found || reader.LastDelimiter != ConfigReader::kSectionClose) {
      reader.ParseError = kSectionNotClosed;
      reader.ErrorText = found ? name : ShortString();
      return;
    }
    name = UpperCaseCopy(name);
    ++sections;
    if (Option* option = FindOption(option_list, name))
      option->Parse(reader);
    else
      reader.Report(kUnknownSection, name);
    if (reader.ParseError != kParseOk && reader.ParseError != kUnknownSection) return;
  }
}

void ParseConfigText(QuirnCfg& cfg, const ShortString& file_name) {
  Runtime& rt = cfg.m.runtime;
  cfg.outcome = ParseOutcome{};
  BinaryFile file(cfg.m);
  file.Assign(file_name.Str());
  // file_mode belongs to the run-time, which the whole program shares, so its value is put back
  // right after the open.
  const uint8_t saved_mode = rt.file_mode;
  rt.file_mode = 0;  // a text file is opened for reading only
  file.Reset();
  rt.file_mode = saved_mode;
  if (rt.IOResult() != 0) {
    cfg.outcome.ParseError = kNoConfigText;
  } else {
    TextInput input([&file, &rt](uint8_t* buf, uint32_t count) {
      uint32_t done = 0;
      file.BlockRead(buf, count, &done);
      rt.CheckIO();
      return done;
    });
    ConfigReader reader(input);
    ParseSections(reader, cfg.config.OptionList);
    cfg.outcome = ParseOutcome{reader.ParseError, reader.ErrorLine, reader.ErrorText, reader.LineNo};
    file.Close();
    rt.IOResult();
  }
  DisposeOptions(cfg.config.OptionList);
}

}  // namespace quirn::cfgcomp
