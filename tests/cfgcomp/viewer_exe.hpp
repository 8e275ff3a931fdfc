#pragma once
// Synthetic viewer executables and the bytes the compiler is expected to leave in them.
#include <cstdint>
#include <optional>
#include <string>

namespace quirn::cfgcomp::test {

inline void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
inline void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, static_cast<uint16_t>(v));
  Put16(s, at + 2, static_cast<uint16_t>(v >> 16));
}
inline uint16_t Get16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}
inline std::string Le16(uint16_t v) {
  std::string s(2, '\0');
  Put16(s, 0, v);
  return s;
}

// An MZ header whose page counts give `image_end`, the overlay-information block there, a
// configuration block placeholder at `record_pos` and an old table area from `table_start` on.
struct ViewerExe {
  uint32_t image_end = 1000;
  std::string magic = "QOVR";
  uint32_t record_pos = 1200;
  uint32_t table_start = 1700;
  std::string old_tables = std::string(300, 'T');
  uint16_t old_table_size = 0x1234;
  // What the block's TableStart field says, when it is not where the area really starts.
  std::optional<uint32_t> table_start_field;

  std::string Build() const {
    const uint32_t end = std::max<uint32_t>(table_start, record_pos + 385);
    std::string f(end, '\0');
    for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<char>('a' + i % 26);
    f[0] = 'M';
    f[1] = 'Z';
    Put16(f, 2, static_cast<uint16_t>(image_end % 512));
    Put16(f, 4, static_cast<uint16_t>((image_end + 511) / 512));
    f.replace(image_end, 4, magic);
    Put32(f, image_end + 4, 0x44332211);
    Put16(f, image_end + 8, 0x6655);
    Put32(f, image_end + 10, table_start_field.value_or(table_start));
    Put16(f, image_end + 14, old_table_size);
    f.replace(record_pos, 385, "*QCF6" + std::string(380, '\xEE'));
    return f.substr(0, table_start) + old_tables + f.substr(std::min<size_t>(f.size(), table_start + old_tables.size()));
  }
};

// The record as the compiler writes it for a text that sets nothing, on the standard VGA
// palette, field by field in record order.
inline std::string DefaultRecord() {
  std::string r;
  auto b = [&r](std::initializer_list<int> bytes) {
    for (int v : bytes) r += static_cast<char>(v);
  };
  auto w = [&r](uint16_t v) { r += Le16(v); };
  auto str = [&r](size_t size, const std::string& s) {
    std::string field(size, '\0');
    field[0] = static_cast<char>(s.size());
    field.replace(1, s.size(), s);
    r += field;
  };
  r += "*QCF6";
  b({1});
  b({0, 0, 0, 0, 0, 0x2A, 0, 0x2A, 0, 0, 0x2A, 0x2A, 0x2A, 0, 0, 0x2A, 0, 0x2A, 0x2A, 0x15, 0, 0x2A, 0x2A, 0x2A});
  b({0x15, 0x15, 0x15, 0x15, 0x15, 0x3F, 0x15, 0x3F, 0x15, 0x15, 0x3F, 0x3F, 0x3F, 0x15, 0x15, 0x3F, 0x15, 0x3F, 0x3F,
     0x3F, 0x15, 0x3F, 0x3F, 0x3F});
  w(0);      // ScanLines
  w(0);      // VideoMode
  b({0});    // VideoColumns
  b({255});  // ScrFreq
  w(10500);  // DelayCLI
  b({0, 0, 1, 0, 1});                    // HardScroll HardPage UseMouse MouseCursor FastMouseReset
  b({1, 1});                             // WrapEnabled WrapAtWords
  b({1, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 1, 1, 1});  // ScrollLock .. PromoteHistory
  b({1, 2, 1});                          // FormWrap CleanHistory WrappedSearch
  b({8, 8, 2, 5, 3, 1, 1, 0, 3, 4, 16, 10, 231});  // MsSensX .. ReaderSpeed
  b({27, 24, 47, 53, 126, 31, 120, 112, 112, 127, 16, 60, 88, 96, 24, 126, 32, 177, 160, 62, 177, 190});
  b({1, 0});  // PrnPort PrnLineTrm
  w(0xFFFF);
  w(0xFFFF);
  w(2048);
  w(16384);
  b({0});  // ExitMode
  w(65535);
  w(6);
  w(70);
  for (const char* id : {"SAMEWORD", "SAMEFILE", "SAMECHAPTER", "SAMEBLOCK", "SAMELINE", "LINEDIST", "WORDDIST", "CHARDIST"})
    str(17, id);
  for (const char* ids : {"SW", "SF", "SC", "SB", "SL", "LD", "WD", "CD"}) str(3, ids);
  for (const char* word : {"AND", "ANDS", "OR", "NOT"}) str(9, word);
  r += "+&,!^";
  str(17, "CASET");
  str(17, "CASES");
  b({0, 4});     // CmdType DefRange
  b({1, 0});     // reserved
  b({1, 0});     // DefCaseT DefWholeWord
  r += "\"";     // SymQuote
  b({0});        // ForceHexOfs
  b({0, 0});     // reserved
  b({0, 0});     // AttrTablesOffset
  return r;
}

}  // namespace quirn::cfgcomp::test
