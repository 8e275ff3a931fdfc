/*
 * Finds a table's position by name and writes the tables into the executable. The entry lists are
 * flat: a table ends where the name pointer changes, and since pointers rather than texts are
 * compared, two neighbouring sections of equal name stay apart. A table goes out as a length word,
 * a length-prefixed name and its entries, and the length is filled in afterwards by seeking back.
 * Every step returns false at an I/O failure, which makes the writers return -1.
 */
#include "cfgcomp/tables.hpp"
#include "common/string_helpers.hpp"
#include "platform/runtime/binary_file.hpp"
#include "platform/runtime/runtime.hpp"

namespace quirn::cfgcomp {

namespace {

template <class Entry>
int16_t FindTable(const TableList<Entry>& tables, const ShortString& name) {
  if (name.Empty()) return -1;
  int16_t index = -1;
  const ShortString* previous = nullptr;
  // A section that failed before its first entry left a name but no entry, so it takes no number
  // here. The writers leave it out as well, which keeps these positions in step with the tables in
  // the file.
  for (const Entry& e : tables.entries) {
    if (e.TableName == previous) continue;
    previous = e.TableName;
    ++index;
    if (UpperCaseCopy(*e.TableName) == name) return index;
  }
  return -2;
}

// File operations that stop at the first failure: every call is tested on its I/O result.
class TableWriter {
 public:
  TableWriter(BinaryFile& file, Runtime& rt) : file_(file), rt_(rt) {}

  bool Position(uint32_t& pos) {
    pos = file_.FilePos();
    return rt_.IOResult() == 0;
  }
  bool Seek(uint32_t pos) {
    file_.Seek(pos);
    return rt_.IOResult() == 0;
  }
  bool Bytes(const void* data, uint32_t count) {
    file_.BlockWrite(data, count);
    return rt_.IOResult() == 0;
  }
  bool Byte(uint8_t b) { return Bytes(&b, 1); }
  bool Word(uint16_t w) {
    const uint8_t le[2] = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)};
    return Bytes(le, 2);
  }
  bool String(const ShortString& s) {
    return Byte(static_cast<uint8_t>(s.Length())) && Bytes(s.View().data(), static_cast<uint32_t>(s.Length()));
  }
  // A table begins with a placeholder for its length, then its name.
  bool BeginTable(uint32_t& length_pos, const ShortString& name) {
    return Position(length_pos) && Word(0) && String(name);
  }
  // The length counts every byte after the length field.
  bool FinishTable(uint32_t length_pos) {
    uint32_t end = 0;
    // For a table from 1000 to 1020 the length is 18. The last seek returns to the end, as the
    // next table would otherwise overwrite this one's name.
    return Position(end) && Seek(length_pos) && Word(static_cast<uint16_t>(end - length_pos - 2)) && Seek(end);
  }

 private:
  BinaryFile& file_;
  Runtime& rt_;
};

}  // namespace

int16_t FindCharTable(const CharTableList& tables, const ShortString& name) { return FindTable(tables, name); }
int16_t FindAttrTable(const AttrTableList& tables, const ShortString& name) { return FindTable(tables, name); }

int32_t WriteCharTables(BinaryFile& file, Runtime& rt, const CharTableList& tables) {
  TableWriter w(file, rt);
  // The zero word reads as an entry with no new characters, which the parser never stores, so it
  // can't be mistaken for a real one. It is written before FinishTable and therefore counts in the
  // length.
  auto finish = [&w](uint32_t length_pos) { return w.Word(0) && w.FinishTable(length_pos); };
  uint32_t start = 0;
  if (!w.Position(start)) return -1;
  const ShortString* current = nullptr;
  uint32_t length_pos = 0;
  for (const CharTableEntry& e : tables.entries) {
    if (e.TableName != current) {
      if (current && !finish(length_pos)) return -1;
      current = e.TableName;
      if (!w.BeginTable(length_pos, *current)) return -1;
    }
    if (!w.Byte(e.FirstChar) || !w.String(e.NewChars)) return -1;
  }
  if (current && !finish(length_pos)) return -1;
  uint32_t end = 0;
  // This closing word can't be taken for a table, whose length covers at least the name's length
  // byte. An empty list writes just this word and returns 2.
  if (!w.Word(0) || !w.Position(end)) return -1;
  return static_cast<int32_t>(end - start);
}

int32_t WriteAttrTables(BinaryFile& file, Runtime& rt, const AttrTableList& tables) {
  TableWriter w(file, rt);
  uint32_t start = 0;
  if (!w.Position(start)) return -1;
  const ShortString* current = nullptr;
  uint32_t length_pos = 0;
  for (const AttrTableEntry& e : tables.entries) {
    if (e.TableName != current) {
      if (current && !w.FinishTable(length_pos)) return -1;
      current = e.TableName;
      if (!w.BeginTable(length_pos, *current)) return -1;
    }
    const uint8_t bytes[4] = {e.BegChar, e.EndChar, e.Flags, e.AttributeByte};
    if (!w.Bytes(bytes, 4)) return -1;
  }
  // No zero word closes these entries: they are four bytes each, and the parser marks the last one
  // of a completed table with kLastOfTable. The name "AB" with two entries takes 2 + 3 + 8 = 13
  // bytes and gets length 11.
  if (current && !w.FinishTable(length_pos)) return -1;
  uint32_t end = 0;
  if (!w.Word(0) || !w.Position(end)) return -1;
  return static_cast<int32_t>(end - start);
}

}  // namespace quirn::cfgcomp
