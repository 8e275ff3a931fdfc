// A model of configuring a self-viewing executable, written from the layouts alone (the option
// kinds and defaults of the configuration text, the module's block with its offsets and
// widths), held against the built compiler on generated configuration texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "quirncfg_run.hpp"
#include "viewer_exe.hpp"

namespace quirn::cfgcomp::test {
namespace {

enum class Kind { kNumber, kBool, kChoice };

// A key whose value the module's block holds: where (from the start of its settings), how
// wide, the default the compiler starts from, and for choices the words in value order.
struct ModelKey {
  const char* name;
  size_t offset;
  size_t width;
  Kind kind;
  int32_t fallback;
  std::vector<const char*> words = {};
};

const std::vector<ModelKey> kKeys = {
    {"ScanLines", 0, 2, Kind::kNumber, 0},        {"DelayCLI", 6, 2, Kind::kNumber, 10500},
    {"UseMouse", 8, 1, Kind::kBool, 1},           {"MouseCursor", 9, 1, Kind::kBool, 0},
    {"ScrollLock", 12, 1, Kind::kBool, 1},        {"ShowBGr", 13, 1, Kind::kBool, 0},
    {"AutoStop", 14, 1, Kind::kBool, 1},          {"ShowOfs", 15, 1, Kind::kBool, 0},
    {"PosRestoreMsg", 16, 1, Kind::kBool, 1},     {"Sound", 17, 1, Kind::kBool, 1},
    {"NoCLI", 18, 1, Kind::kBool, 0},             {"CallOldKbHandler", 19, 1, Kind::kBool, 0},
    {"MsSensX", 20, 1, Kind::kNumber, 8},         {"MsSensY", 21, 1, Kind::kNumber, 8},
    {"MsDistA", 22, 1, Kind::kNumber, 2},         {"MsDistD", 23, 1, Kind::kNumber, 5},
    {"MsHorizMode", 24, 1, Kind::kChoice, 3, {"No", "AbsRev", "Abs", "RelRev", "Rel"}},
    {"MsHorizBttn", 25, 1, Kind::kNumber, 1},
    {"MsVertMode", 26, 1, Kind::kChoice, 1, {"No", "Analog", "Digital"}},
    {"MsVertBttn", 27, 1, Kind::kNumber, 0},      {"MsEndBttn", 28, 1, Kind::kNumber, 3},
    {"Speed", 29, 1, Kind::kNumber, 4},           {"PageAccel", 30, 1, Kind::kNumber, 16},
    {"AccelDiv", 31, 1, Kind::kNumber, 10},       {"ReaderSpeed", 32, 1, Kind::kNumber, 231},
    {"TxtAttr", 33, 1, Kind::kNumber, 27},        {"BGrAttr", 34, 1, Kind::kNumber, 24},
    {"StatAttr", 35, 1, Kind::kNumber, 47},       {"MsgAttr", 36, 1, Kind::kNumber, 53},
    {"InpAttr", 37, 1, Kind::kNumber, 126},       {"InpSelAttr", 38, 1, Kind::kNumber, 31},
    {"WinAttr", 39, 1, Kind::kNumber, 120},       {"RunAttr", 40, 1, Kind::kNumber, 60},
    {"MouseAttr", 41, 1, Kind::kNumber, 88},      {"PosBarAttr", 42, 1, Kind::kNumber, 96},
    {"ReadBufSize", 50, 2, Kind::kNumber, 16384},
    {"ExitMode", 52, 1, Kind::kChoice, 0, {"Immed", "Double", "Ask"}},
    {"PosBarLen", 53, 2, Kind::kNumber, 65535},   {"WinSpeedDiv", 55, 2, Kind::kNumber, 6},
    {"MsgDelay", 57, 2, Kind::kNumber, 70},
};

// Keys of the full viewer that the block does not hold: setting them changes nothing.
const std::vector<const char*> kForeignNumberKeys = {"HelpAttr", "ListAttr", "FndAttr", "CacheOffSizeKB", "PrnPort"};

constexpr size_t kBlockSize = 116, kPalette = 4, kSettings = 52;

void PutLe(std::string& s, size_t at, uint32_t v, size_t width) {
  for (size_t i = 0; i < width; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}
  uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }
  bool Coin() { return Below(2) == 1; }
  std::string Cased(std::string w) {
    for (char& c : w)
      if (Coin()) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      else c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return w;
  }
  std::string Number(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, Coin() ? "%u" : "$%X", v);
    return buf;
  }

 private:
  std::mt19937 rng_;
};

struct Case {
  std::string text;
  std::string settings;  // the 64 bytes the block must hold
  std::string palette;   // the 48
};

// One generated text and what the model says it compiles into, over the block as carried.
Case Generate(Generator& g, const std::string& carried_block) {
  Case c;
  c.settings = carried_block.substr(kSettings, 64);
  for (const ModelKey& k : kKeys) PutLe(c.settings, k.offset, static_cast<uint32_t>(k.fallback), k.width);
  PutLe(c.settings, 2, 0, 2);     // VideoMode
  c.settings[4] = 0;              // VideoColumns
  c.settings[5] = '\xFF';         // ScrFreq not set
  c.settings[10] = c.settings[11] = 1;  // Wrap Word
  PutLe(c.settings, 46, 0xFFFF, 2);     // no tables: both indices -1
  PutLe(c.settings, 48, 0xFFFF, 2);
  c.palette = DefaultRecord().substr(6, 48);  // the screen's colours when no PalN is given

  for (const ModelKey& k : kKeys) {
    if (g.Below(3) == 0) continue;
    std::string value;
    uint32_t stored = 0;
    switch (k.kind) {
      case Kind::kNumber:
        stored = g.Below(k.width == 1 ? 256 : 65536);
        value = g.Number(stored);
        break;
      case Kind::kBool: {
        static const char* kYes[] = {"yes", "y", "on", "true", "enable"};
        static const char* kNo[] = {"no", "n", "off", "false", "disable"};
        stored = g.Coin();
        value = g.Cased(stored ? kYes[g.Below(5)] : kNo[g.Below(5)]);
        break;
      }
      case Kind::kChoice:
        stored = g.Below(static_cast<uint32_t>(k.words.size()));
        value = g.Coin() ? g.Cased(k.words[stored]) : "#" + std::to_string(stored);
        break;
    }
    c.text += "[" + std::string(k.name) + "] " + value + "\r\n";
    PutLe(c.settings, k.offset, stored, k.width);
  }
  switch (g.Below(4)) {  // VideoMode: lines go into the word as lines - 62, columns into the byte
    case 1: c.text += "[VideoMode] L50\r\n"; PutLe(c.settings, 2, static_cast<uint32_t>(50 - 62), 2); break;
    case 2:
      c.text += "[VideoMode] 90x30\r\n";
      PutLe(c.settings, 2, static_cast<uint32_t>(30 - 62), 2);
      c.settings[4] = 90;
      break;
    case 3: c.text += "[VideoMode] #3\r\n"; PutLe(c.settings, 2, 3, 2); break;
    default: break;
  }
  if (g.Coin()) {  // ScrFreq 1..4 is stored one lower; anything else but 255 becomes 255
    const uint32_t f = g.Below(7);
    c.text += "[ScrFreq] " + std::to_string(f) + "\r\n";
    c.settings[5] = static_cast<char>(f >= 1 && f <= 4 ? f - 1 : 255);
  }
  static const char* kWraps[][3] = {
      {"No", "0", "0"}, {"Yes", "1", "0"}, {"Normal", "1", "0"}, {"Word", "1", "1"}, {"#7", "0", "0"}};
  if (g.Coin()) {
    const auto& w = kWraps[g.Below(5)];
    c.text += "[Wrap] " + g.Cased(w[0]) + "\r\n";
    c.settings[10] = static_cast<char>(w[1][0] - '0');
    c.settings[11] = static_cast<char>(w[2][0] - '0');
  }
  for (int i = 0; i < 16; ++i) {
    if (!g.Coin()) continue;
    std::string rgb;
    std::string text = "[Pal" + std::string(1, "0123456789ABCDEF"[i]) + "] ";
    for (int j = 0; j < 3; ++j) {
      const uint32_t v = g.Below(64);
      rgb += static_cast<char>(v);
      text += (j ? "," : "") + g.Number(v);
    }
    c.palette.replace(static_cast<size_t>(i) * 3, 3, rgb);
    c.text += text + "\r\n";
  }
  for (const char* k : kForeignNumberKeys)
    if (g.Coin()) c.text += "[" + std::string(k) + "] " + std::to_string(g.Below(256)) + "\r\n";
  if (g.Coin()) c.text += "[HardScroll] yes\r\n";
  return c;
}

size_t BlockOffset(const std::string& f) {
  // The files are host executables with the module's tail behind their image: its overlay
  // block is the last "QOVS" in the file (the text behind it is compressed and short here).
  const size_t block = f.rfind("QOVS");
  return Get16(f, block + 10) | static_cast<size_t>(Get16(f, block + 12)) << 16;
}

// A small self-viewing executable of the DOS kind: an MZ image, the module's tail, the block
// as quirnm carries it, and stream bytes behind it.
std::string SelfViewingFile(const std::string& carried_block) {
  constexpr uint32_t kImage = 3000, kBlock = kImage + 22;
  std::string f(kImage, 'i');
  f[0] = 'M';
  f[1] = 'Z';
  Put16(f, 2, kImage % 512);
  Put16(f, 4, (kImage + 511) / 512);
  std::string tail = "QOVS" + std::string("\xFF\xFF\xFF\xFF\0\0", 6) + std::string(12, '\0');
  Put32(tail, 10, kBlock);
  Put16(tail, 14, kBlockSize);
  Put32(tail, 16, kBlock + kBlockSize);
  Put16(tail, 20, 1234);
  return f + tail + carried_block + std::string(700, 's');
}

TEST(SelfViewingConfigModel, TheCompilerAgreesWithTheModelOnGeneratedTexts) {
  const std::string module = quirn::test::ReadFile(quirn::test::BinPath("quirnm"));
  const std::string carried = module.substr(BlockOffset(module), kBlockSize);
  ASSERT_EQ(carried.substr(0, 4), "QCF1");
  const std::string file = SelfViewingFile(carried);
  const size_t block = BlockOffset(file);
  Generator g(20270102);
  for (int n = 0; n < 24; ++n) {
    const Case c = Generate(g, carried);
    SCOPED_TRACE("case " + std::to_string(n) + ":\n" + c.text);
    ProgramFolder p;
    p.Write("VIEW.EXE", file);
    p.Write("QUIRN.CFG", c.text);
    const auto r = p.Run({"VIEW.EXE"});
    ASSERT_EQ(r.exit_code, 0);
    ASSERT_NE(r.out.find("VIEW.EXE ... Ok.\r\n"), std::string::npos) << r.out;
    std::string expected = file;
    expected.replace(block + kPalette, 48, c.palette);
    expected.replace(block + kSettings, 64, c.settings);
    const std::string got = p.Read("VIEW.EXE");
    ASSERT_EQ(got.size(), expected.size());
    const size_t i = static_cast<size_t>(std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin());
    ASSERT_EQ(i, got.size()) << "first difference at file offset " << i << " (block + " << i - block << "): "
                             << int{static_cast<uint8_t>(got[i])} << " instead of "
                             << int{static_cast<uint8_t>(expected[i])};
  }
}

}  // namespace
}  // namespace quirn::cfgcomp::test
