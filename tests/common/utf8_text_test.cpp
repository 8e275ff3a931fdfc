// UTF-8 texts turned into the viewer's code page 437 and back.
#include "common/utf8_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quirn {
namespace {

// The span borrows the string's bytes, so the string must outlive its use.
std::span<const uint8_t> Bytes(const std::string& s) {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// The whole text must be valid and hold at least one character above 7Fh, so ASCII alone gives
// false, and so does a bad sequence behind good text. F4 90 80 80 would decode to 110000h, one
// past the last code point.
TEST(Utf8Text, RecognisesUtf8BeyondAscii) {
  struct Case {
    const char* what;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"plain ASCII", "plain text\r\n", false},
      {"empty", "", false},
      {"quotes", "\xE2\x80\x98x\xE2\x80\x99", true},
      {"four-byte character", "\xF0\x9F\x98\x80", true},
      {"Latin-1 byte", "caf\xE9\r\n", false},
      {"code page 437 line drawing", std::string(10, '\xC4'), false},
      {"overlong slash", "\xC0\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut short at the end", "ok \xE2\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8BeyondAscii(Bytes(c.bytes)), c.utf8) << c.what;
}

// The replaced count is in characters, not bytes: the ellipsis becomes three dots and counts once,
// and the four bytes F0 9F 98 80 become a single question mark. A dropped byte-order mark counts
// too, an exact equivalent does not.
TEST(Utf8Text, ConvertsToCodePage437) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string cp437;
    size_t replaced;
  } cases[] = {
      {"ASCII and control characters stay", "a\tb\r\n\x1A", "a\tb\r\n\x1A", 0},
      {"characters the code page has", "\xC2\xAB" "caf\xC3\xA9\xC2\xBB \xE2\x94\x80\xC3\x9F\xCF\x80",
       "\xAE" "caf\x82\xAF \xC4\xE1\xE3", 0},
      {"no-break space is FFh", "a\xC2\xA0" "b", "a\xFF" "b", 0},
      {"typographic quotes", "\xE2\x80\x98t\xE2\x80\x99 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x9E", "'t' \"q\" \"", 5},
      {"dashes", "a\xE2\x80\x93" "b\xE2\x80\x94" "c\xE2\x80\x90", "a-b-c-", 3},
      {"ellipsis", "wait\xE2\x80\xA6", "wait...", 1},
      {"blanks", "a\xE2\x80\x83" "b\xE2\x80\xAF" "c\xE3\x80\x80", "a b c ", 3},
      {"anything else", "\xE2\x98\x83 \xF0\x9F\x98\x80", "? ?", 2},
      {"a leading byte-order mark goes", "\xEF\xBB\xBFtext", "text", 1},
  };
  for (const Case& c : cases) {
    const Cp437Text t = Utf8ToCp437(Bytes(c.utf8));
    EXPECT_EQ(t.bytes, c.cp437) << c.what;
    EXPECT_EQ(t.replaced, c.replaced) << c.what;
  }
}

TEST(Utf8Text, CodePage437BackToUtf8) {
  // The literal is split after AE because the hex escape would otherwise take in the letters c, a
  // and f.
  const std::string cp437 = "\xAE" "caf\x82\xAF \xC4\r\n\x01";
  EXPECT_EQ(Cp437ToUtf8(Bytes(cp437)), "\xC2\xAB" "caf\xC3\xA9\xC2\xBB \xE2\x94\x80\r\n\x01");
  // Every character of the upper half comes back as its byte.
  std::string upper;
  for (int b = 0x80; b <= 0xFF; ++b) upper += static_cast<char>(b);
  const std::string utf8 = Cp437ToUtf8(Bytes(upper));
  EXPECT_TRUE(IsUtf8BeyondAscii(Bytes(utf8)));
  // Equality also shows that no two upper bytes share a character, as they could not both come
  // back.
  EXPECT_EQ(Utf8ToCp437(Bytes(utf8)).bytes, upper);
}

}  // namespace
}  // namespace quirn
