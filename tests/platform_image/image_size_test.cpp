#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/image_size.hpp"
#include "tests/support/test_support.hpp"

namespace quirn {
namespace {

ReadAt Over(const std::string& bytes) {
  return [&bytes](uint32_t offset, std::span<uint8_t> out) {
    if (offset > bytes.size() || bytes.size() - offset < out.size()) return false;
    std::memcpy(out.data(), bytes.data() + offset, out.size());
    return true;
  };
}

std::string DosHeader(const char* sig, uint16_t last_page, uint16_t pages) {
  std::string h(sig, 2);
  for (uint16_t v : {last_page, pages}) {
    h += static_cast<char>(v & 0xFF);
    h += static_cast<char>(v >> 8);
  }
  return h + std::string(26, '\0');
}

TEST(ExecutableImage, DosRuleFromThePageCounts) {
  struct Case {
    const char* sig;
    uint16_t last_page, pages;
    uint32_t end;
  } cases[] = {
      {"MZ", 0, 1, 512},      // a full last page
      {"MZ", 16, 3, 1040},    // 2 full pages and 16 bytes
      {"ZM", 511, 2, 1023},   // the other signature
      {"MZ", 1, 1, 1},
      {"MZ", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string file = DosHeader(c.sig, c.last_page, c.pages);
    const auto info = ExecutableImage(Over(file));
    ASSERT_TRUE(info) << c.sig << " " << c.pages;
    EXPECT_EQ(info->kind, ImageKind::kDos);
    EXPECT_EQ(info->image_end, c.end) << c.last_page << "/" << c.pages;
  }
}

TEST(ExecutableImage, NeitherKindOrCutShortIsRefused) {
  for (const std::string& file : {std::string("PK\3\4 some archive"), std::string("M"), std::string("\x7F" "ELF", 4),
                                 std::string("\x7F" "ELF\2\1", 6) + std::string(10, '\0')})
    EXPECT_FALSE(ExecutableImage(Over(file))) << file;
}

TEST(ExecutableImage, OurOwnExecutableEndsWhereItsFileEndsEvenWithDataAppended) {
  const std::string self = test::ReadFile("/proc/self/exe");
  const auto info = ExecutableImage(Over(self));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->kind, ImageKind::kElf);
  EXPECT_EQ(info->image_end, self.size());
  const std::string extended = self + std::string("QOVS") + std::string(996, '\x5A');
  const auto again = ExecutableImage(Over(extended));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->image_end, self.size());
}

}  // namespace
}  // namespace quirn
