// The module file as the build leaves it: its tail behind the ELF image, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/image_size.hpp"
#include "tests/support/test_support.hpp"

namespace quirn {
namespace {

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The loop variable must be unsigned: a plain char of 80h or more could be negative, and c >> 4
  // would then index in front of the digits. Byte E7h gives "E7".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Works from the highest byte down, so the bytes 10 02 00 00 give 210h. The string must hold four
// bytes from `at` on.
uint32_t Le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return v;
}

TEST(ModuleFile, CarriesOverlayBlockEmptyFileInformationAndConfigurationBlock) {
  const std::string file = test::ReadFile(test::BinPath("quirnm"));
  const auto image = ExecutableImage([&file](uint32_t offset, std::span<uint8_t> out) {
    // The offset is checked first, so the subtraction behind it cannot wrap below zero.
    if (offset > file.size() || file.size() - offset < out.size()) return false;
    std::memcpy(out.data(), file.data() + offset, out.size());
    return true;
  });
  ASSERT_TRUE(image);
  ASSERT_EQ(image->kind, ImageKind::kElf);
  const size_t end = image->image_end;
  // 16 bytes of overlay block, 6 of FileInformation, and 116 of configuration: 4 of signature, 48
  // of palette, 64 of settings. It is an ASSERT because the fixed offsets below rely on this
  // length.
  ASSERT_EQ(file.size(), end + 16 + 6 + 116);

  const std::string block = file.substr(end, 16);
  // The explicit length 10 keeps the two zero bytes, at which a plain literal would end.
  EXPECT_EQ(block.substr(0, 10), std::string("QOVS\xFF\xFF\xFF\xFF\0\0", 10));
  EXPECT_EQ(Le32(block, 10), end + 22) << "TableStart names the configuration block";
  EXPECT_EQ(Hex(block.substr(14, 2)), "7400") << "TableSize 116";
  EXPECT_EQ(file.substr(end + 16, 6), std::string(6, '\0'));

  const std::string config = file.substr(end + 22);
  EXPECT_EQ(config.substr(0, 4), "QCF1");
  // Sixteen colours of three bytes, each component at most 3Fh.
  EXPECT_EQ(Hex(config.substr(4, 48)),
            "000000"
            "000A23"
            "002A00"
            "002A2A"
            "2A0000"
            "2A002A"
            "00141E"
            "2A2A2A"
            "151515"
            "15153F"
            "153F15"
            "003F3F"
            "3F1515"
            "3F153F"
            "3F3F15"
            "3F3F3F");
  // Words are stored low byte first, so 0429 is 2904h = 10500, and E7 read as a signed byte is 231
  // - 256 = -25.
  EXPECT_EQ(Hex(config.substr(52, 64)),
            "0000" "0000" "00" "FF" "0429"                      // ScanLines .. DelayCLI 10500
            "01" "00" "01" "01" "01" "00" "01" "00" "00" "01"  // UseMouse .. Sound
            "00" "00" "08" "08" "02" "05" "03" "01" "01" "00"  // NoCLI .. MsVertBttn
            "03" "04" "10" "0A" "E7"                            // MsEndBttn .. ReaderSpeed -25
            "1B" "18" "2F" "35" "7E" "1F" "78" "3C" "58" "60"  // TxtAttr .. PosBarAttr
            "7E" "78" "18"                                      // reserved, reserved, MarkAttr
            "FFFF" "FFFF" "0000" "00" "FFFF" "0600" "4600"      // DefChrTabIndex .. MsgDelay
            "0000000000");
}

TEST(ModuleFile, RunAsItIsRefusesItselfForItCarriesNoText) {
  const test::RunResult r = test::Run({test::BinPath("quirnm")}, "", {{"QUIRN_DISPLAY", "headless"}, {"QUIRN_CLOCK", "virtual"}});
  EXPECT_EQ(r.exit_code, 8);
  EXPECT_EQ(r.out, "Error: EXE/Data corrupted!\r\n");
}

}  // namespace
}  // namespace quirn
