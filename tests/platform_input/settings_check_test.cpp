// Every QUIRN_ setting held to its forms before a built program starts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "platform/machine.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::test {
namespace {

// Starts a real program with one setting in its environment, so the check is seen as a user meets
// it: by exit code, error text and output.
struct SettingsCheck : ::testing::Test {
  TempDir dir;

  RunResult RunWith(const std::string& name, const std::string& value) {
    // The namespace is spelled out because the base class ::testing::Test has a member named Run,
    // which would be found first.
    return test::Run({BinPath("tabsqz")}, dir.path(), {{"QUIRN_" + name, value}});
  }
};

// Each refused value must give exactly one line on the error stream, naming the variable and
// quoting the value as given. The texts are compared whole, so a change of wording in the settings
// code has to be made here too.
TEST_F(SettingsCheck, AValueOutsideItsFormsStopsTheStart) {
  // One byte more than the limit, the smallest file that must be refused. The FIFO below has no
  // writer: an ordinary blocking open for reading would hang on it, so it has to be recognised by
  // its type.
  WriteFile(dir / "big.txt", std::string(host::kInputScriptLimit + 1, '\n'));
  ::mkfifo((dir / "fifo").c_str(), 0600);
  // The shared middle of the number messages, beginning with the quote that closes the value:
  // '65536 plus this plus the unit and range gives the full text for XMS.
  const std::string numbers = "' is not a number of ";
  // Range cases sit one past the largest value: 655361, 524273, 65536 and 18446744073709551616,
  // which is 2 to the 64th and no longer fits 64 bits. The others show that a number is plain
  // decimal digits, with no sign, hex prefix or leading space, and that words must match in case
  // and length ("Virtual" and "025" fail).
  struct Case {
    std::string name, value, err;
  } cases[] = {
      {"CLOCK", "fast", "QUIRN_CLOCK: unknown clock 'fast' (real or virtual)"},
      {"CLOCK", "Virtual", "QUIRN_CLOCK: unknown clock 'Virtual' (real or virtual)"},
      {"VGA", "2", "QUIRN_VGA: unknown value '2' (0 or 1)"},
      {"TEXT_ROWS", "30", "QUIRN_TEXT_ROWS: unknown number of rows '30' (25, 28, 43 or 50)"},
      {"TEXT_ROWS", "025", "QUIRN_TEXT_ROWS: unknown number of rows '025' (25, 28, 43 or 50)"},
      {"MOUSE", "1", "QUIRN_MOUSE: unknown mouse '1' (0, 2 or 3)"},
      {"EMS_VERSION", "4", "QUIRN_EMS_VERSION: unknown version '4' (3.2 or 4.0)"},
      {"TRACE_ERRORS", "yes", "QUIRN_TRACE_ERRORS: unknown value 'yes' (0 or 1)"},
      {"CHILD_RESIDENT", "2", "QUIRN_CHILD_RESIDENT: unknown value '2' (0 or 1)"},
      {"WHEEL", "off", "QUIRN_WHEEL: unknown value 'off' (0 or 1)"},
      {"HEAP_SIZE", "abc", "QUIRN_HEAP_SIZE: 'abc" + numbers + "bytes from 0 to 655360"},
      {"HEAP_SIZE", "655361", "QUIRN_HEAP_SIZE: '655361" + numbers + "bytes from 0 to 655360"},
      {"HEAP_SIZE", "-1", "QUIRN_HEAP_SIZE: '-1" + numbers + "bytes from 0 to 655360"},
      {"HEAP_SIZE", "0x1000", "QUIRN_HEAP_SIZE: '0x1000" + numbers + "bytes from 0 to 655360"},
      {"HEAP_SIZE", " 4096", "QUIRN_HEAP_SIZE: ' 4096" + numbers + "bytes from 0 to 655360"},
      {"EMS", "524273", "QUIRN_EMS: '524273" + numbers + "KiB from 0 to 524272"},
      {"XMS", "65536", "QUIRN_XMS: '65536" + numbers + "KiB from 0 to 65535"},
      {"DISK_FULL_AFTER", "abc", "QUIRN_DISK_FULL_AFTER: 'abc" + numbers + "bytes from 0 to 18446744073709551615"},
      {"DISK_FULL_AFTER", "18446744073709551616",
       "QUIRN_DISK_FULL_AFTER: '18446744073709551616" + numbers + "bytes from 0 to 18446744073709551615"},
      {"DOS_VERSION", "6", "QUIRN_DOS_VERSION: '6' is not a version major.minor (each 0 to 255)"},
      {"DOS_VERSION", "6.x", "QUIRN_DOS_VERSION: '6.x' is not a version major.minor (each 0 to 255)"},
      {"DOS_VERSION", "256.0", "QUIRN_DOS_VERSION: '256.0' is not a version major.minor (each 0 to 255)"},
      {"DOS_VERSION", ".22", "QUIRN_DOS_VERSION: '.22' is not a version major.minor (each 0 to 255)"},
      {"REMOTE", "C:", "QUIRN_REMOTE: 'C:' is not a list of drive letters"},
      {"DRIVE_1", "/tmp", "QUIRN_DRIVE_1: unknown drive '1' (A to Z)"},
      {"DRIVE_d", "/tmp", "QUIRN_DRIVE_d: unknown drive 'd' (A to Z)"},
      {"INPUT", "/dev/zero", "QUIRN_INPUT: '/dev/zero' is not a regular file"},
      {"INPUT", dir.path(), "QUIRN_INPUT: '" + dir.path() + "' is not a regular file"},
      {"INPUT", dir / "fifo", "QUIRN_INPUT: '" + (dir / "fifo") + "' is not a regular file"},
      {"INPUT", dir / "big.txt", "QUIRN_INPUT: '" + (dir / "big.txt") + "' is larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + "=" + c.value);
    const RunResult r = RunWith(c.name, c.value);
    // The exit code of its own tells a refused setting from a failure of the program itself.
    EXPECT_EQ(r.exit_code, Machine::kStartFailureExitCode);
    EXPECT_EQ(r.err, c.err + "\n");
    EXPECT_EQ(r.out, "");  // the program did not start
  }
}

TEST_F(SettingsCheck, EveryDocumentedFormStarts) {
  // Exactly at the limit, the counterpart of the file that is one byte too large.
  WriteFile(dir / "limit.txt", std::string(host::kInputScriptLimit, '\n'));
  // The range ends refused by one above are accepted here, and so are a few looser forms: drive
  // letters in either case for REMOTE, a host path that does not exist for DRIVE_E, empty entries
  // in DOS_PATH. A name that no setting has is passed over without a message.
  struct Case {
    std::string name, value;
  } cases[] = {
      {"CLOCK", "real"},
      {"CLOCK", "virtual"},
      {"DISPLAY", "headless"},
      {"DISPLAY", "terminal"},
      {"VGA", "0"},
      {"TEXT_ROWS", "43"},
      {"MOUSE", "3"},
      {"EMS_VERSION", "3.2"},
      {"TRACE_ERRORS", "1"},
      {"CHILD_RESIDENT", "0"},
      {"WHEEL", "0"},
      {"WHEEL", "1"},
      {"HEAP_SIZE", "655360"},
      {"HEAP_SIZE", "0"},
      {"EMS", "524272"},
      {"XMS", "65535"},
      {"DISK_FULL_AFTER", "18446744073709551615"},
      {"DOS_VERSION", "3.30"},
      {"DOS_VERSION", "255.255"},
      {"REMOTE", "cD"},
      {"DRIVE_Z", "notready"},
      {"DRIVE_E", "/nonexistent"},
      {"TTY", "/dev/null"},
      {"DOS_PATH", "C:\\BIN;;"},
      {"FAIL_READ", "*.SWP"},
      {"INPUT", dir / "limit.txt"},
      {"UNKNOWN_NAME", "anything"},
  };
  // The reference run, with no setting added. It must succeed, or the comparisons below would say
  // nothing about the settings.
  const RunResult usage = test::Run({BinPath("tabsqz")}, dir.path());
  ASSERT_EQ(usage.exit_code, 0) << usage.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + "=" + c.value);
    const RunResult r = RunWith(c.name, c.value);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    // Identical output shows that the setting was accepted and that it did not disturb what the
    // program prints.
    EXPECT_EQ(r.out, usage.out);
  }
}

// An empty value is a value too (the runs above cannot give one: an empty value there removes
// the variable). It is a form of its own only where it means something.
TEST(SettingsFault, AnEmptyValueIsSoundOnlyWhereItMeansSomething) {
  // Here sound means that Fault() returns an empty string. Names that need a word or a number
  // reject the empty value; those holding text, a path or a list take it.
  const struct {
    const char* name;
    bool sound;
  } cases[] = {
      {"CLOCK", false}, {"VGA", false}, {"HEAP_SIZE", false}, {"DISK_FULL_AFTER", false},
      {"DOS_VERSION", false}, {"DISPLAY", true}, {"INPUT", true}, {"DRIVE_D", true}, {"REMOTE", true},
      {"TTY", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set directly on a Settings object in this process, with no environment and no child program
    // involved.
    const std::string fault = Settings().Set(c.name, "").Fault();
    EXPECT_EQ(fault.empty(), c.sound) << fault;
    if (!c.sound) {
      // A search backwards from position 0 can match just at the start, so this tests for the
      // prefix: the message has to name its variable first.
      EXPECT_EQ(fault.rfind(std::string("QUIRN_") + c.name + ": ", 0), 0u) << fault;
    }
  }
}

}  // namespace
}  // namespace quirn::test
