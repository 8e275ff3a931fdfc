#pragma once
// The named character and attribute tables of the configuration: their entries in the order of
// the text, the two section parsers, the lookup by name, and the writers of the table area.
#include <cstdint>
#include <deque>
#include <vector>

#include "cfgcomp/options.hpp"
#include "common/short_string.hpp"

namespace quirn {
class BinaryFile;
class Runtime;
}  // namespace quirn

namespace quirn::cfgcomp {

struct CharTableEntry {
  uint8_t FirstChar;
  const ShortString* TableName;  // shared by the entries of one section
  ShortString NewChars;          // 1 to 255 characters
};

// Flags of an attribute entry.
namespace attr_flag {
inline constexpr uint8_t kAlways = 0x01;
inline constexpr uint8_t kSingleOnly = 0x02;  // letter S
inline constexpr uint8_t kH = 0x08;
inline constexpr uint8_t kEqualPair = 0x10;
inline constexpr uint8_t kF = 0x20;
inline constexpr uint8_t kL = 0x40;
inline constexpr uint8_t kLastOfTable = 0x80;
}  // namespace attr_flag

struct AttrTableEntry {
  uint8_t BegChar;
  uint8_t EndChar;
  uint8_t Flags;
  uint8_t AttributeByte;
  const ShortString* TableName;
};

// A list of entries in text order; a table is a run of entries sharing one name object, and
// every section makes a new one, so two sections of the same name make two tables.
template <class Entry>
struct TableList {
  std::deque<ShortString> names;  // stable addresses for the entries' references
  std::vector<Entry> entries;

  const ShortString* NewName(const ShortString& name) { return &names.emplace_back(name); }
};
using CharTableList = TableList<CharTableEntry>;
using AttrTableList = TableList<AttrTableEntry>;

class CharTableOption : public Option {
 public:
  CharTableOption(const ShortString& name, CharTableList& tables, Option* next)
      : Option(name, nullptr, next), tables_(tables) {}
  void Parse(ConfigReader& reader) override;

 private:
  CharTableList& tables_;
};

class AttrTableOption : public Option {
 public:
  AttrTableOption(const ShortString& name, AttrTableList& tables, Option* next)
      : Option(name, nullptr, next), tables_(tables) {}
  void Parse(ConfigReader& reader) override;

 private:
  AttrTableList& tables_;
};

// -1 for an empty name, -2 when no table has it, else the 0-based position of the first table of
// that name; `name` is compared with the upper-cased table names.
int16_t FindCharTable(const CharTableList& tables, const ShortString& name);
int16_t FindAttrTable(const AttrTableList& tables, const ShortString& name);

// Each writes its part of the table area at the file's position and returns the bytes written,
// or -1 as soon as an I/O operation fails.
int32_t WriteCharTables(BinaryFile& file, Runtime& rt, const CharTableList& tables);
int32_t WriteAttrTables(BinaryFile& file, Runtime& rt, const AttrTableList& tables);

}  // namespace quirn::cfgcomp
