/*
 * Reads what the module carries in its own file. ReadModuleTail has to run first, as it stores the
 * positions and sizes that LoadModuleConfig and LoadText seek to and check against. LoadText hands
 * the decoder two callbacks, one fetching packed bytes and one storing text, which share a
 * LoadContext. ReleaseText frees the block by TextSize, so that value must not change while the
 * text is loaded.
 */
#include "viewmod/module_loading.hpp"

#include <cstring>
#include <span>

#include "common/overlay_block.hpp"
#include "platform/image_size.hpp"
#include "viewmod/decompress_text.hpp"
#include "viewmod/pc.hpp"

namespace quirn::viewmod {

namespace {

constexpr uint32_t kLoadReserve = 100;

// Reaches both callbacks through user_data; stored is the number of text bytes written so far and
// so also the next write position.
struct LoadContext {
  Machine* m;
  pc::OwnFile* file;
  FarBytes text;
  uint16_t size;
  uint32_t stored;
};

constexpr uint16_t kTooMuchText = 1;

uint16_t ReadCompressed(void* user_data, uint8_t* buffer, uint16_t* count) {
  auto& c = *static_cast<LoadContext*>(user_data);
  // A short read is passed on as the number of bytes really read.
  uint16_t done = 0;
  c.file->BlockRead(buffer, *count, &done);
  pc::CheckIO(*c.m);
  *count = done;
  return 0;
}

// A stream that would run past TextSize is damaged or foreign: it stops the decoding rather
// than writing past the block.
uint16_t StoreText(void* user_data, const uint8_t* buffer, uint16_t count) {
  auto& c = *static_cast<LoadContext*>(user_data);
  // The sum is 32 bits wide, so it cannot wrap for a text close to 65535 bytes.
  if (c.stored + count > c.size) return kTooMuchText;
  CopyFromNear(c.text + c.stored, buffer, count);
  c.stored += count;
  return 0;
}

// A negative speed becomes speed 1 with a divider: -3 gives divider 2, -1 gives divider 0.
// Positive speeds stay as they are, and 0 becomes 1.
void DeriveDivider(int8_t& v, uint8_t& divider) {
  if (v < 0) {
    divider = static_cast<uint8_t>(-v - 1);
    v = 1;
  } else {
    divider = 0;
    if (v == 0) v = 1;
  }
}

}  // namespace

bool ReadModuleTail(Machine& m, ViewerState& s) {
  char name[FileName::kCapacity];
  s.file.own_name = std::string_view(name, pc::OwnFileName(m, name, sizeof name));
  pc::OwnFile f(m);
  // The image rule reads the header (and, for a native module, its tables) through the file.
  const auto image = ExecutableImage([&f](uint32_t offset, std::span<uint8_t> out) {
    uint16_t done = 0;
    f.Seek(offset);
    f.BlockRead(out.data(), static_cast<uint16_t>(out.size()), &done);
    return done == out.size();
  });
  // Zeroed so that the parsing below works on defined bytes even when no image end was found.
  uint8_t block_bytes[kOverlayBlockSize] = {};
  uint8_t info_bytes[kFileInformationSize] = {};
  if (image) {
    f.Seek(image->image_end);
    // The two blocks lie back to back behind the image, so the second read needs no seek.
    f.BlockRead(block_bytes, kOverlayBlockSize);
    f.BlockRead(info_bytes, kFileInformationSize);
  }
  f.Close();
  const bool io_ok = pc::IOResult(m) == 0;
  const OverlayBlock block = ParseOverlayBlock(block_bytes);
  const FileInformation info = ParseFileInformation(info_bytes);
  s.file.TableStart = block.TableStart;
  s.file.TableSize = block.TableSize;
  s.file.TextOffset = info.TextOffset;
  s.file.TextSize = info.TextSize;
  const bool magic_ok = block.IsViewerModule() || block.HasTables();
  return io_ok && image && magic_ok && info.TextSize != 0;
}

bool LoadModuleConfig(Machine& m, ViewerState& s) {
  bool taken = false;
  if (s.file.TableSize != 0) {
    pc::OwnFile f(m);
    f.Seek(s.file.TableStart);
    char magic[4] = {};
    f.BlockRead(magic, sizeof magic);
    if (pc::PendingIOResult(m) == 0 && std::memcmp(magic, "QCF1", 4) == 0) {
      PaletteTable palette;
      f.BlockRead(palette.data(), sizeof palette);
      // A cut palette would leave the screen in half-read colours: keep the start-up ones.
      if (pc::PendingIOResult(m) == 0) s.palette = palette;
      // Read into a local first, so that a cut block leaves the present settings whole; a palette
      // already taken stays.
      ModuleSettings settings;
      f.BlockRead(&settings, sizeof settings);
      if (pc::PendingIOResult(m) == 0) {
        s.settings = settings;
        taken = true;
      }
    }
    f.Close();
    pc::IOResult(m);
  }
  DeriveSettings(s);
  return taken;
}

// Run this once per set of settings: it overwrites Speed, so after -3 has become 1 with divider 2,
// a second run would set the divider to 0.
void DeriveSettings(ViewerState& s) {
  ModuleSettings& c = s.settings;
  int8_t speed = c.Speed;
  int8_t reader_speed = c.ReaderSpeed;
  DeriveDivider(speed, s.SpeedDivider);
  DeriveDivider(reader_speed, s.ReaderSpeedDivider);
  c.Speed = speed;
  c.ReaderSpeed = reader_speed;
  if (c.AccelDiv == 0) c.AccelDiv = 1;
  if (c.WinSpeedDiv == 0) c.WinSpeedDiv = 1;
  // The mouse sensitivities divide.
  if (c.MsSensX == 0) c.MsSensX = 1;
  if (c.MsSensY == 0) c.MsSensY = 1;
}

bool LoadText(Machine& m, ViewerState& s) {
  Runtime& rt = pc::ProgramRuntime(m);
  const uint32_t need = uint32_t{kDecompressWorkSize} + s.file.TextSize + kLoadReserve;
  // Tested before anything is allocated, so this failure leaves no block behind.
  if (rt::MemAvail(rt) < need) return false;
  s.view.TextBuffer = rt::GetMem(rt, s.file.TextSize);
  s.view.reader.emplace(rt, s.view.TextBuffer, s.file.TextSize, true);

  pc::OwnFile f(m);
  f.Seek(s.file.TextOffset);
  pc::CheckIO(m);
  void* work = pc::GetNearMem(m, kDecompressWorkSize);
  LoadContext context{&m, &f, s.view.TextBuffer, s.file.TextSize, 0};
  const uint16_t result = DecompressText(&context, ReadCompressed, StoreText, work);
  pc::FreeNearMem(m, work, kDecompressWorkSize);
  f.Close();
  pc::CheckIO(m);
  // On a false result here the block and the reader stay in place until ReleaseText is called.
  return result == 0 && context.stored == s.file.TextSize;
}

void ReleaseText(Machine& m, ViewerState& s) {
  // The reader works on this block, so it is closed before the memory goes.
  if (s.view.reader && s.view.reader->Opened) s.view.reader->Done();
  if (!s.view.TextBuffer.IsNull()) rt::FreeMem(pc::ProgramRuntime(m), s.view.TextBuffer, s.file.TextSize);
  // The null pointer keeps a second call from freeing the block again.
  s.view.TextBuffer = FarBytes();
}

}  // namespace quirn::viewmod
