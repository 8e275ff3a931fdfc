/*
 * Turns what the options stored into the final form of the wrap, frequency and default table
 * fields. It has to run after the text is read, when the tables are known, and only once: a second
 * pass would lower the frequency again.
 */
#include "cfgcomp/quirncfg.hpp"
#include "platform/runtime/runtime.hpp"

namespace quirn::cfgcomp {

namespace {

constexpr uint8_t kScrFreqNotSet = 0xFF;

// The index of the named default table; a name of no table gives -1 and the warning.
int16_t DefaultTableIndex(Runtime& rt, int16_t found, const ShortString& name, std::string_view kind) {
  // Only -2 means an unknown name; other results pass through unchanged.
  if (found != -2) return found;
  rt.Write(" -WARNING: Default ");
  rt.Write(kind);
  rt.Write("-Table \"");
  rt.Write(name);
  rt.WriteLn("\" not found!\x07");
  return -1;
}

}  // namespace

void WorkOutDerivedFields(Runtime& rt, Configuration& cfg) {
  ConfigRecord& r = cfg.record;

  // Wrap 1 gives 1 and 0, 2 gives 1 and 1, anything else 0 and 0.
  r.Put8(rec::kWrapEnabled, cfg.Wrap == 1 || cfg.Wrap == 2 ? 1 : 0);
  r.Put8(rec::kWrapAtWords, cfg.Wrap == 2 ? 1 : 0);

  const uint8_t freq = r.Get8(rec::kScrFreq);
  // Shifts 1..4 to 0..3, so 3 becomes 2; 0 or 5 ends as not set.
  if (freq >= 1 && freq <= 4) {
    r.Put8(rec::kScrFreq, static_cast<uint8_t>(freq - 1));
  } else if (freq != kScrFreqNotSet) {
    r.Put8(rec::kScrFreq, kScrFreqNotSet);
    rt.WriteLn(" -WARNING: Screenrefresh-frequency was not in 1..4!");
  }

  const ShortString chr_name = FieldText(cfg.DefChrTab);
  const int16_t chr = DefaultTableIndex(rt, FindCharTable(cfg.CharTables, chr_name), chr_name, "Char");
  r.Put16(rec::kDefChrTabIndex, static_cast<uint16_t>(chr));
  const ShortString attr_name = FieldText(cfg.DefAttrTab);
  const int16_t attr = DefaultTableIndex(rt, FindAttrTable(cfg.AttrTables, attr_name), attr_name, "Attrib");
  r.Put16(rec::kDefAttrTabIndex, static_cast<uint16_t>(attr));
}

}  // namespace quirn::cfgcomp
