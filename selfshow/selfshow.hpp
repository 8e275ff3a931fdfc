#pragma once
// SELFSHOW, the self-viewing executable builder: copies the viewer module that its own file
// carries behind the program image into the destination, appends the input text compressed,
// and fills in the copy's file-information record.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/short_string.hpp"
#include "platform/runtime/binary_file.hpp"
#include "platform/runtime/direct_console.hpp"

namespace quirn {
class Machine;
}

namespace quirn::selfshow {

// The program's state for the run.
struct SelfShow {
  explicit SelfShow(Machine& machine) : m(machine), OwnFile(machine), Input(machine), Dest(machine) {}
  // A run that fails while compressing ends without releasing the work area; it goes back here.
  ~SelfShow();
  SelfShow(const SelfShow&) = delete;
  SelfShow& operator=(const SelfShow&) = delete;

  Machine& m;
  std::unique_ptr<DirectConsole> console;
  ShortString InputName;
  ShortString DestName;
  int32_t InputSize = -1;
  int32_t OwnImageSize = 0;
  int32_t ModuleImageSize = 0;
  uint32_t TableStart = 0;
  uint16_t TableSize = 0;
  uint32_t TextOffset = 0;
  uint16_t TextSize = 0;
  void* WorkArea = nullptr;
  // With /U: the input converted from UTF-8, which is compressed instead of the file.
  bool ConvertUtf8 = false;
  std::optional<std::string> Converted;
  size_t ConvertedRead = 0;
  BinaryFile OwnFile;
  BinaryFile Input;
  BinaryFile Dest;
};

// The bad flag: true when `file`, at its current position, holds no executable header. The
// image size is that of the platform's image rule (DOS "MZ"/"ZM" pages, or a host ELF image);
// the position is left as it was.
bool ReadExeHeader(Machine& m, BinaryFile& file, int32_t& image_size);

// With the own file at the module's first byte: true when the module is acceptable. Fills
// ModuleImageSize, TableStart, TableSize, TextOffset and TextSize.
bool CheckViewerModule(SelfShow& s);

// base: the name up to and including its last "."; extension: the rest. Without a dot the base
// is the whole name.
void SplitExtension(const ShortString& name, ShortString& base, ShortString& extension);

// The destination for a lone input name: its extension replaced by EXE. A file name without a
// dot of its own gets ".EXE" (README gives README.EXE, ..\README gives ..\README.EXE).
// Empty when the name would be longer than 255 characters.
ShortString DestinationFor(const ShortString& input_name);

// Copies `count` bytes through one buffer taken from the heap: as large as the block (at most
// 65,535 bytes) when the largest free block allows, else that block less 10 bytes.
bool CopyBlock(Machine& m, BinaryFile& source, BinaryFile& dest, uint32_t count);

int SelfShowMain(Machine& m, const std::vector<std::string>& args);

}  // namespace quirn::selfshow
