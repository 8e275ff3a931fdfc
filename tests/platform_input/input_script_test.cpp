/*
 * Runs script text through the parser and compares the outcome as text: the timed events of a
 * valid script, or the start of the message for a faulty one. Describe turns the event list into
 * one line per event, so that a whole expected sequence fits in a string and its order is checked
 * along with its contents. The last test covers loading from a file that cannot be read.
 */
#include "platform/host/input_script.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace quirn::host {
namespace {

// One event per line: "TIME down|up CODE[e]", "TIME mouse X Y", "TIME button B down|up",
// "TIME cells|shot PATH", "TIME close"; TIME in ms.
std::string Describe(const std::vector<ScriptEvent>& events) {
  std::ostringstream out;
  for (const ScriptEvent& e : events) {
    // Divided as floating point, so a time that is not a whole millisecond would show its
    // fraction.
    out << e.time_micros / 1000.0 << ' ';
    switch (e.kind) {
      case ScriptEvent::Kind::kKeyDown:
      case ScriptEvent::Kind::kKeyUp:
        // Only the key code is in hexadecimal; the stream is set back to decimal because the mode
        // would otherwise stick for later coordinates and buttons.
        out << (e.kind == ScriptEvent::Kind::kKeyDown ? "down " : "up ") << std::hex << int{e.key.code} << std::dec
            << (e.key.extended ? "e" : "");
        break;
      case ScriptEvent::Kind::kMouseTo:
        out << "mouse " << e.x << ' ' << e.y;
        break;
      case ScriptEvent::Kind::kButton:
        out << "button " << e.button << (e.down ? " down" : " up");
        break;
      case ScriptEvent::Kind::kCells:
        out << "cells " << e.path;
        break;
      case ScriptEvent::Kind::kShot:
        out << "shot " << e.path;
        break;
      case ScriptEvent::Kind::kClose:
        out << "close";
        break;
    }
    out << '\n';
  }
  return out.str();
}

// A press releases its key 40 ms later, and typed characters start 80 ms apart. A time with +
// counts from the time of the line before, not from its release: two presses at +20 start at 20
// and 40 and overlap. Shift goes down before its key and up after it at the same times, so events
// of equal time must keep their order when sorted. A # opens a comment at the start of a word but
// is text inside one, as in C#.
TEST(InputScript, LinesBecomeTimedEvents) {
  struct Case {
    const char* script;
    const char* events;
  };
  const Case cases[] = {
      {"0 press Esc\n", "0 down 1\n40 up 1\n"},
      {"5 down Up\n+10 up Up\n", "5 down 48e\n15 up 48e\n"},
      {"# a comment\n\n   \n100 down KPEnter # trailing comment\n", "100 down 1ce\n"},
      {"+20 press A\n+20 press B\n", "20 down 1e\n40 down 30\n60 up 1e\n80 up 30\n"},
      {"0 type aB\n", "0 down 1e\n40 up 1e\n80 down 2a\n80 down 30\n120 up 30\n120 up 2a\n"},
      {"0 type 1 !\n", "0 down 2\n40 up 2\n80 down 39\n120 up 39\n160 down 2a\n160 down 2\n200 up 2\n200 up 2a\n"},
      {"0 type C# x\n", "0 down 2a\n0 down 2e\n40 up 2e\n40 up 2a\n80 down 2a\n80 down 4\n120 up 4\n120 up 2a\n"
                        "160 down 39\n200 up 39\n240 down 2d\n280 up 2d\n"},
      {"0 type a #b\n", "0 down 1e\n40 up 1e\n"},
      {"7 mouse 639 -1\n8 button middle down\n9 button right up\n", "7 mouse 639 -1\n8 button 2 down\n9 button 1 up\n"},
      {"1 cells out dir/screen.txt\n2 shot s.png\n3 close\n", "1 cells out dir/screen.txt\n2 shot s.png\n3 close\n"},
      {"100 press F12\n50 press \\\n", "50 down 2b\n90 up 2b\n100 down 58\n140 up 58\n"},  // sorted by time
      {"0 press KP.\r\n0 press ;\r\n", "0 down 53\n0 down 27\n40 up 53\n40 up 27\n"},
  };
  for (const auto& c : cases) {
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(c.script, "s.txt", events, error)) << c.script << error;
    EXPECT_EQ(Describe(events), c.events) << c.script;
  }
}

// Comment lines count towards the line number. Key names are case-sensitive, so press a fails
// although type a works. The value 40000 is a whole number but lies outside the accepted range.
TEST(InputScript, FaultyLinesAreNamedByFileAndLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"0 press Foo\n", "in.txt:1: unknown key 'Foo'"},
      {"# fine\n0 press A\nx press A\n", "in.txt:3: bad time 'x'"},
      {"0 press A\n+ press A\n", "in.txt:2: bad time '+'"},
      {"-5 press A\n", "in.txt:1: bad time '-5'"},
      {"10\n", "in.txt:1: an action must follow the time"},
      {"0 jump\n", "in.txt:1: unknown action 'jump'"},
      {"0 press\n", "in.txt:1: press needs a key"},
      {"0 press A B\n", "in.txt:1: unexpected 'B' after the key"},
      {"0 press a\n", "in.txt:1: unknown key 'a'"},
      {"0 type\n", "in.txt:1: type needs a text"},
      {"0 type caf\xc3\xa9\n", "in.txt:1: no key types the character"},
      {"0 mouse 10\n", "in.txt:1: mouse needs X and Y, whole numbers"},
      {"0 mouse 10 40000\n", "in.txt:1: mouse needs X and Y, whole numbers"},
      {"0 button left\n", "in.txt:1: button left needs down or up"},
      {"0 button wheel down\n", "in.txt:1: button needs left, right or middle"},
      {"0 cells\n", "in.txt:1: cells needs a file name"},
      {"0 close now\n", "in.txt:1: close takes no arguments"},
  };
  for (const auto& c : cases) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.script, "in.txt", events, error)) << c.script;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the rest of the message is left free.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.script << " gave: " << error;
  }
}

// With no line to blame, the message begins with the path alone.
TEST(InputScript, MissingFileIsNamed) {
  std::vector<ScriptEvent> events;
  std::string error;
  EXPECT_FALSE(LoadInputScript("/nonexistent/keys.txt", events, error));
  EXPECT_EQ(error.rfind("/nonexistent/keys.txt: cannot read the input script", 0), 0u) << error;
}

}  // namespace
}  // namespace quirn::host
