// Passing the switcher's parameters, taking redirections off a tail, and the result messages.
#include <gtest/gtest.h>

#include "platform/memory.hpp"
#include "switch/caller_params.hpp"
#include "switch/console_steps.hpp"
#include "switch/redirection.hpp"

namespace quirn::switcher {
namespace {

// Copies the terminating zero too, which marks the end of the text for the reader; data()
// guarantees that the byte is there.
void PutText(Memory& mem, FarPtr at, const std::string& s) {
  mem.WriteBlock(at, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size() + 1));
}

// No blank is put before the first parameter: "/A" and X give "/AX ", so an entry that wants them
// apart must end in a blank itself.
TEST(AppendCallerParams, GluesTheFirstParameterToTheEntryAndEndsEachWithABlank) {
  Memory mem;
  MenuChoice c;
  c.ParameterText = ShortString("/A");
  AppendCallerParams(mem, c, {"X", "Y"});
  EXPECT_EQ(c.ParameterText, "/AX Y ");
  c.ParameterText = ShortString("/A ");
  AppendCallerParams(mem, c, {"X", "Y"});
  EXPECT_EQ(c.ParameterText, "/A X Y ");
}

TEST(AppendCallerParams, OnlyParametersInTheSetAndNeverBeyond128Characters) {
  Memory mem;
  MenuChoice c;
  c.PassedParams.reset();
  // Bits count parameters from 1, so bit 2 is "two".
  c.PassedParams.set(2);
  AppendCallerParams(mem, c, {"one", "two", "three"});
  EXPECT_EQ(c.ParameterText, "two ");

  MenuChoice d;
  // 120 characters leave room for 8: the first parameter is cut after "01234567", and neither its
  // blank nor "x" fits.
  d.ParameterText = ShortString(std::string(120, 'e'));
  AppendCallerParams(mem, d, {"0123456789", "x"});
  EXPECT_EQ(d.ParameterText, std::string(120, 'e') + "01234567");

  // Parameters from 65 on are passed only when a P line names them.
  MenuChoice e;
  // The vector counts from 0, so index 64 is parameter 65.
  std::vector<std::string> many(66, "p");
  many[64] = "q";
  many[65] = "r";
  AppendCallerParams(mem, e, many);
  EXPECT_EQ(e.ParameterText.View().find('q'), std::string_view::npos);
}

// The prefix matches in either case, and $12340010 is read as segment 1234, offset 0010. With
// offset 1 the "#" is skipped, so the tail grows from "-t" to "-thello " before the two lone
// blanks.
TEST(FetchMemoryParam, ReadsTheTextAtTheFarAddressFromTheOffsetOn) {
  Memory mem;
  PutText(mem, FarPtr{0x1234, 0x0010}, "#hello");
  MenuChoice c;
  c.MemParamPrefix = ShortString("@MEM:");
  c.MemParamOffset = 1;
  c.ParameterText = ShortString("-t");
  AppendCallerParams(mem, c, {"@mem:$12340010", "plain", "@MEM:nonsense"});
  EXPECT_EQ(c.ParameterText, "-thello   ");  // the plain parameter and the bad number give a blank each

  // A negative offset gives an empty text.
  c.MemParamOffset = -1;
  EXPECT_EQ(FetchMemoryParam(mem, c, ShortString("@MEM:$12340010")), "");

  // Never from the address + 255 onward, and the offset wraps inside the segment.
  c.MemParamOffset = 0;
  // The first 16 bytes reach the end of the segment and the rest continue at its start. 400 bytes
  // exceed the limit, so the limit ends the text and not a zero: 255 characters from offset 0, and
  // 255 - 250 = 5 from offset 250.
  mem.Fill(FarPtr{0x2000, 0xFFF0}, 400, 'a');
  EXPECT_EQ(FetchMemoryParam(mem, c, ShortString("@MEM:$2000FFF0")).Length(), 255u);
  c.MemParamOffset = 250;
  EXPECT_EQ(FetchMemoryParam(mem, c, ShortString("@MEM:$2000FFF0")), "aaaaa");
}

// Targets are indexed by standard handle: 0 input, 1 output, 2 errors. A leading ">" kept in the
// target stands for appending. The tail is cut at the first symbol, and whatever follows a name,
// such as "more words" or "/opt", is dropped; "|" alone is ordinary text.
TEST(ParseRedirections, TakesTheTargetsAndCutsTheTail) {
  const struct {
    const char* tail;
    const char* rest;
    const char* in;
    const char* out;
    const char* err;
  } cases[] = {
      {"a b <in.txt >out.txt", "a b ", "in.txt", "out.txt", ""},
      {"x>out<in", "x", "in", "out", ""},
      {"x >> log", "x ", "", ">log", ""},
      {"x >&err.txt", "x ", "", "", "err.txt"},
      {"x >&>err.txt", "x ", "", "", ">err.txt"},
      {"x > out.txt more words", "x ", "", "out.txt", ""},
      {"x >out/opt", "x ", "", "out", ""},
      {"a|b", "a|b", "", "", ""},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    // The tail is changed in place, so each case needs its own copy.
    ShortString tail(c.tail);
    RedirectionTargets t;
    ASSERT_TRUE(ParseRedirections(tail, t)) << c.tail;
    EXPECT_EQ(tail, c.rest) << c.tail;
    EXPECT_EQ(t.target[0], c.in) << c.tail;
    EXPECT_EQ(t.target[1], c.out) << c.tail;
    EXPECT_EQ(t.target[2], c.err) << c.tail;
  }
}

// A name cannot begin with ";" or "|", so those symbols count as having none. Overwriting and
// appending to the same handle also count as naming it twice.
TEST(ParseRedirections, RefusesASymbolWithoutNameAndAHandleTwice) {
  for (const char* bad : {"x >", "x > ", "x >a >b", "x <a <b", "x >&a >&>b", "x >;a", "x <|a"}) {
    ShortString tail(bad);
    RedirectionTargets t;
    EXPECT_FALSE(ParseRedirections(tail, t)) << bad;
  }
}

// The high byte is the group and the low byte the detail: 0x030B prints 11, 0x0602 prints 2. Codes
// outside the known pairs, such as 0x0103, give no lines at all. Swap errors fit on one line, the
// others take two.
TEST(ResultMessage, EachFailureHasItsLines) {
  using Lines = std::vector<std::string>;
  const Lines swap = {"Switch-Error:Swap-Error !!!"};
  const Lines not_found = {"Switch-Error:", "Program-File not found !!!"};
  const struct {
    uint16_t code;
    Lines lines;
  } cases[] = {
      {0x0101, swap}, {0x0102, swap}, {0x0500, swap}, {0x0501, swap}, {0x0502, swap},
      {0x0200, not_found}, {0x0206, not_found},
      {0x0207, {"Switch-Error:", "COMMAND.COM not found !!!"}},
      {0x0400, {"Switch-Error:", "Error allocating Environment-Buffer !!!"}},
      {0x0600, {"Switch-Error:", "Redirection Syntax-Error !!!"}},
      {0x0602, {"Switch-Error:", "DOS-ERROR Nr.: 2 !!!"}},
      {0x06FF, {"Switch-Error:", "DOS-ERROR Nr.: 255 !!!"}},
      {0x0300, {"Switch-Error:", "DOS-EXEC-ERROR Nr.: 0 !!!"}},
      {0x030B, {"Switch-Error:", "DOS-EXEC-ERROR Nr.: 11 !!!"}},
      {0x0103, {}}, {0x0208, {}}, {0x0401, {}}, {0x0700, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ResultMessage(c.code), c.lines) << std::hex << c.code;
}

}  // namespace
}  // namespace quirn::switcher
