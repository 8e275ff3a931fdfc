// The viewer's ways in and out: the module's tail and configuration block, the text load and
// its failures, and what every end gives back.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "platform/bios/bios_data_area.hpp"
#include "tests/viewmod/viewer_fixture.hpp"
#include "viewmod/decompress_text.hpp"

namespace quirn::test {
namespace {

constexpr uint8_t kEsc = 0x01, kCtrl = 0x1D, kAlt = 0x38, kSpace = 0x39, kS = 0x1F;

// Builds repeatable text of exactly `size` bytes; the final resize may cut a word or a CR LF pair
// in half. A line has at most eleven words of six characters and ten blanks, 76 in all, so it fits
// 80 columns without wrapping.
std::string Text(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i) text += "word" + std::to_string(i % 97) + (i % 11 == 10 ? "\r\n" : " ");
  text.resize(size);
  return text;
}

bool ShowsRow(ViewerRun& run, const std::string& text) {
  for (const auto& row : run.Rows())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

TEST(ViewerLifecycle, NoVgaEndsWithCode7) {
  ViewerRun run(SelfViewingFile(Text(100)), {{"VGA", "0"}});
  // A number from Start() is the exit code of a viewer that has already ended; nullopt, expected
  // in other tests, means it is up and Passes() can drive it.
  EXPECT_EQ(run.Start(), 7);
  EXPECT_EQ(run.Output(), "Error: Need VGA-card to run!\x07\r\n");
}

TEST(ViewerLifecycle, TailsThatAreNotValidEndWithCode8) {
  const std::string good = SelfViewingFile(Text(100));
  // The 22 bytes in front of the configuration block are the 16-byte overlay-information block and
  // the 6-byte file-information record, so this is where the four magic bytes stand. Cutting the
  // file at block + 20 keeps the overlay block whole but loses the last two bytes of the record.
  const uint32_t block = ConfigBlockOffset() - 22;
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"no text", SelfViewingFile(CompressedStream(""), 0)},
      {"other magic", std::string(good).replace(block, 4, "QOVX")},
      {"not an executable", std::string(good).replace(0, 4, "PK\3\4")},
      {"cut inside the tail", good.substr(0, block + 20)},
  };
  for (const auto& c : cases) {
    ViewerRun run(c.file);
    EXPECT_EQ(run.Start(), 8) << c.what;
    EXPECT_EQ(run.Output(), "Error: EXE/Data corrupted!\r\n") << c.what;
  }
  // The counterpart to the rejected "QOVX": "QOVR" in the same place is a magic the viewer
  // accepts, so the check is not for "QOVS" alone.
  ViewerRun with_tables(std::string(good).replace(block, 4, "QOVR"));
  EXPECT_EQ(with_tables.Start(), std::nullopt) << with_tables.Output();
}

// A module of the DOS kind: a 512-byte image by its EXE header, the tail behind it.
std::string DosModuleFile(const char* signature, const std::string& text) {
  // The 116 configuration bytes are borrowed from the other builder, so only the image and the
  // tail's offsets differ between the two kinds of module.
  const std::string config = SelfViewingFile(text).substr(ConfigBlockOffset(), 116);
  const std::string stream = CompressedStream(text);
  std::string file(signature, 2);
  file += std::string("\x00\x00\x01\x00", 4);  // last page full, one page: the image ends at 512
  file.resize(512, '\0');
  // Writes the low `width` bytes of a value, lowest first: le(534, 4) gives 16 02 00 00.
  auto le = [](uint32_t v, int width) {
    std::string b;
    for (int i = 0; i < width; ++i) b += static_cast<char>(v >> (8 * i));
    return b;
  };
  // The offsets count from the start of the file: the image ends at 512, the configuration starts
  // at 512 + 22 = 534 and the stream at 534 + 116 = 650. The explicit length 6 is needed because
  // the literal contains zero bytes. The size written last is that of the unpacked text, not of
  // the stream.
  file += "QOVS" + std::string("\xFF\xFF\xFF\xFF\x00\x00", 6) + le(512 + 22, 4) + le(116, 2);
  file += le(512 + 22 + 116, 4) + le(static_cast<uint32_t>(text.size()), 2);
  return file + config + stream;
}

TEST(ViewerLifecycle, DosModulesOfEitherSignatureAreRead) {
  for (const char* signature : {"MZ", "ZM"}) {
    ViewerRun run(DosModuleFile(signature, "a DOS module's text\r\n"));
    ASSERT_EQ(run.Start(), std::nullopt) << signature << run.Output();
    run.Passes(10);
    EXPECT_TRUE(run.Rows()[0].starts_with("a DOS module's text ")) << signature;
  }
}

TEST(ViewerLifecycle, ConfigurationBlockIsTakenOnlyWhenItsMagicIsRight) {
  const uint32_t config = ConfigBlockOffset();
  struct Case {
    const char* what;
    char magic;
    uint8_t text_attr;
    uint8_t blue_of_colour_1;  // the carried palette gives (0, 10, 35), the start-up one (0, 0, 42)
  } cases[] = {
      {"valid", 'Q', 0x4E, 35},
      {"damaged", 'X', 0x1B, 42},
  };
  for (const auto& c : cases) {
    std::string file = SelfViewingFile(Text(100));
    file[config] = c.magic;
    // Both cases carry 4E here. With the damaged magic the viewer must show 1B instead, which
    // proves that the whole block was passed over and not just its first byte.
    file[config + 52 + 33] = 0x4E;  // TxtAttr
    ViewerRun run(file);
    ASSERT_EQ(run.Start(), std::nullopt) << c.what;
    run.Passes(10);
    EXPECT_EQ(run.Attributes()[0].substr(0, 2), (c.text_attr == 0x4E ? "4E" : "1B")) << c.what;
    // Colour 1 reaches the DAC through the attribute controller, so the DAC entry is looked up by
    // the palette register's value instead of assuming entry 1.
    const uint8_t dac = run.machine().vga.attribute().PaletteRegister(1);
    EXPECT_EQ(run.machine().vga.dac().Entry(dac).b, c.blue_of_colour_1) << c.what;
  }
}

TEST(ViewerLifecycle, FailedLoadShowsItsMessageAndWaitsForAKey) {
  // The true size is 3000, so 2999 and 3001 miss it by one byte either way. The heap case is one
  // byte below work size + text + 100, the sum that the longest-text test below shows to be
  // enough.
  const std::string text = Text(3000);
  const std::string stream = CompressedStream(text);
  struct Case {
    const char* what;
    std::string file;
    std::map<std::string, std::string> settings;
  } cases[] = {
      {"stream cut short", SelfViewingFile(stream.substr(0, stream.size() / 2), 3000), {}},
      {"stream longer than TextSize", SelfViewingFile(stream, 2999), {}},
      {"stream shorter than TextSize", SelfViewingFile(stream, 3001), {}},
      {"too little heap", SelfViewingFile(stream, 3000),
       {{"HEAP_SIZE", std::to_string(viewmod::kDecompressWorkSize + 3000 + 100 - 1)}}},
  };
  for (const auto& c : cases) {
    ViewerRun run(c.file, c.settings);
    bool shown = false;
    // The events are queued before Start() because it returns only once the viewer has ended. The
    // screen is read at 1.0 s and the key goes down at 1.1 s, so the message must still be
    // standing with no key pressed.
    run.At(1'000'000, [&] { shown = ShowsRow(run, "Error loading/decrunching text!"); });
    run.At(1'100'000, [&] { run.Down(kSpace); });
    run.At(1'200'000, [&] { run.Up(kSpace); });
    EXPECT_EQ(run.Start(), 0) << c.what;
    EXPECT_TRUE(shown) << c.what;
    EXPECT_EQ(run.Output(), "") << c.what;
  }
}

TEST(ViewerLifecycle, HeapForTextAndDecoderIsEnoughForTheLongestText) {
  // 65535 is the largest size that the two-byte text size in the tail can hold.
  const std::string text = Text(65535);
  ViewerRun run(SelfViewingFile(text), {{"HEAP_SIZE", std::to_string(viewmod::kDecompressWorkSize + 65535 + 100)}});
  ASSERT_EQ(run.Start(), std::nullopt) << run.Output();
  run.Passes(10);
  EXPECT_EQ(run.Rows()[0].substr(0, 20), text.substr(0, 20));
}

// What every way out gives back: the BIOS keyboard routine, a blank screen in 07h, the
// registers of the text mode, the palette; and what each way writes.
void ExpectGivenBack(ViewerRun& run, FarPtr int9_before) {
  Machine& m = run.machine();
  EXPECT_EQ(m.memory.Vector(9), int9_before);
  for (const auto& a : run.Attributes()) EXPECT_EQ(a, [] {
    std::string s;
    for (int i = 0; i < 80; ++i) s += "07";
    return s;
  }());
  for (const auto& r : run.Rows()) EXPECT_EQ(r, std::string(80, ' '));
  EXPECT_EQ(run.StartAddress(), 0);
  EXPECT_EQ(run.PresetRowScan(), 0);
  // All ten bits set put the line compare beyond the last scan line, which switches the split
  // screen off.
  EXPECT_EQ(run.LineCompare(), 0x3FF);
  // 42 is the blue of colour 1 in the start-up palette; the palette the module carries has 35
  // there.
  EXPECT_EQ(m.vga.dac().Entry(1).b, 42);
  Registers r;
  // Mouse function 3 returns the pointer's position in CX and DX; PlacePointer() sets it with
  // function 4.
  r.ax = 0x0003;
  m.Interrupt(0x33, r);
  EXPECT_EQ(r.cx, 200);
  EXPECT_EQ(r.dx, 96);
}

// The pointer somewhere else than the driver's reset puts it.
void PlacePointer(ViewerRun& run) {
  Registers r;
  r.ax = 0x0004;
  r.cx = 200;
  r.dx = 96;
  run.machine().Interrupt(0x33, r);
}

TEST(ViewerLifecycle, EveryEndGivesTheMachineBack) {
  struct Case {
    const char* what;
    std::function<std::optional<int>(ViewerRun&)> end;
    int code;
    const char* output;
  } cases[] = {
      {"Esc",
       [](ViewerRun& run) {
         run.Down(kEsc);
         return run.Passes(5);
       },
       0, ""},
      {"emergency exit",
       [](ViewerRun& run) {
         run.Down(kCtrl);
         // Ctrl and Alt must already be down when Esc arrives; Esc by itself is the normal end of
         // the case above.
         run.Down(kAlt);
         run.Down(kEsc);
         return run.Passes(5);
       },
       0, "QUIRN: Emergency exit!\r\n"},
      {"run-time error",
       [](ViewerRun& run) {
         // Queued for the current time, not called here, so the error strikes while Passes() is
         // running the viewer and its exit code comes back from there.
         run.At(run.machine().clock->NowMicros(), [&] { run.machine().runtime.RunError(100); });
         return run.Passes(10);
       },
       100, "QUIRN: Fatal Runtime-Error occured!\r\nRuntime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
  };
  for (const auto& c : cases) {
    ViewerRun run(SelfViewingFile(Text(5000)));
    const FarPtr int9 = run.machine().memory.Vector(9);
    PlacePointer(run);
    ASSERT_EQ(run.Start(), std::nullopt) << c.what;
    run.Passes(10);
    // Shows that the viewer did replace the keyboard vector; without this, finding the old value
    // at the end would prove nothing.
    EXPECT_NE(run.machine().memory.Vector(9), int9) << c.what;
    EXPECT_EQ(c.end(run), c.code) << c.what;
    // The expected output is a pattern because the error address varies. regex_match must cover
    // the whole output, so the empty pattern of the Esc case accepts no output at all.
    EXPECT_TRUE(std::regex_match(run.Output(), std::regex(c.output))) << c.what << ": " << run.Output();
    ExpectGivenBack(run, int9);
  }
}

TEST(ViewerLifecycle, OwnFileGoneBeforeTheTextIsReadIsARunTimeErrorAfterTheEndProcedure) {
  ViewerRun run(SelfViewingFile(Text(3000)));
  const FarPtr int9 = run.machine().memory.Vector(9);
  PlacePointer(run);
  // The tail and the configuration are read at once; the text after the loading message opened.
  const std::string host = run.machine().runtime.ParamStr(0);
  // The DOS name has to be turned into the host's path before std::remove can delete the file.
  // `path` is captured by reference and must outlive Start(), in which the event fires.
  std::string path;
  run.machine().dos.HostPath(host, path);
  run.At(1, [&] { std::remove(path.c_str()); });
  // Code 2 is the DOS error "file not found". The viewer ends while still loading, so the code
  // comes from Start() and no pass is run.
  EXPECT_EQ(run.Start(), 2);
  EXPECT_TRUE(std::regex_match(run.Output(), std::regex("QUIRN: Fatal Runtime-Error occured!\r\n"
                                                        "Runtime error 2 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
      << run.Output();
  ExpectGivenBack(run, int9);
}

TEST(ViewerLifecycle, NormalEndEmptiesTheBiosKeyboardBuffer) {
  std::string file = SelfViewingFile(Text(5000));
  file[ConfigBlockOffset() + 52 + 19] = 1;  // CallOldKbHandler: the BIOS buffer fills
  ViewerRun chained(file);
  ASSERT_EQ(chained.Start(), std::nullopt);
  chained.Press(kS);
  chained.Passes(3);
  Machine& m = chained.machine();
  // Head and tail differ while keys are waiting and are equal when the buffer is empty. This check
  // makes sure there was something for the normal end to clear.
  EXPECT_NE(m.memory.Read16(bda::At(bda::kKeyboardHead)), m.memory.Read16(bda::At(bda::kKeyboardTail)));
  chained.Down(kEsc);
  EXPECT_EQ(chained.Passes(5), 0);
  EXPECT_EQ(m.memory.Read16(bda::At(bda::kKeyboardHead)), m.memory.Read16(bda::At(bda::kKeyboardTail)));
}

}  // namespace
}  // namespace quirn::test
