// The viewer module is built without exceptions: a halt jumps back to the runtime instead of
// unwinding, and the C++ runtime's failures end the process without a throw. The same program
// built both ways (tests/bare/halt_probe) must end alike on every way out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/test_support.hpp"

namespace quirn::test {
namespace {

#ifdef QUIRN_HALT_PROBE
constexpr const char* kProbe = QUIRN_HALT_PROBE;  // the path without "with" or "without"
#else
constexpr const char* kProbe = "";
#endif

// Both builds under one name, which a run-time error stop's line on standard error gives.
struct Probes {
  TempDir dir;
  Probes() {
    for (const char* build : {"with", "without"}) {
      ::mkdir((dir / build).c_str(), 0755);
      WriteFile(dir / build + "/probe", ReadFile(std::string(kProbe) + build));
      ::chmod((dir / build + "/probe").c_str(), 0755);
    }
  }
  RunResult Run(const std::string& build, const std::string& scenario) const {
    return RunDetached({dir / build + "/probe", scenario}, dir.path(),
                       {{"QUIRN_DISPLAY", "headless"}, {"QUIRN_CLOCK", "virtual"}});
  }
};

TEST(HaltWithoutExceptions, EveryWayOutEndsAsWithExceptions) {
  if (kProbe[0] == '\0') GTEST_SKIP() << "the sanitizer builds have no build without exceptions";
  constexpr int kAborted = 128 + 6;
  const std::string kState = ": interrupts on, routines 0, error ";
  struct Case {
    const char* scenario;
    int code;
    std::string out;  // the start of standard output
    std::string err;
  } cases[] = {
      // Interrupts back on and the routine no longer running, as leaving it would leave them.
      {"halt-in-routine", 5, "exit procedure" + kState + "0\r\nticks after the halt: 3\r\n", ""},
      {"halt-in-exit-procedure", 4,
       "main ends\r\nsecond exit procedure waits\r\nfirst exit procedure" + kState + "0\r\n", ""},
      {"run-time-error", 100, "exit procedure" + kState + "100\r\nRuntime error 100 at ", ""},
      {"host-memory", 203, "exit procedure" + kState + "203\r\nRuntime error 203 at ", ""},
      {"host-memory-in-exit-procedure", kAborted, "",
       "terminate called after throwing an exception\n  what():  std::bad_alloc\n"},
      {"library-failure", kAborted, "",
       "terminate called after throwing an exception\n"
       "  what():  basic_string::at: __n (which is 3) >= this->size() (which is 0)\n"},
      {"halt-before-the-run", kAborted, "", "terminate called after throwing an exception\n"},
  };
  const Probes probes;
  for (const Case& c : cases) {
    const RunResult with = probes.Run("with", c.scenario);
    const RunResult without = probes.Run("without", c.scenario);
    EXPECT_EQ(with.exit_code, c.code) << c.scenario << ": " << with.out << with.err;
    EXPECT_EQ(with.out.substr(0, c.out.size()), c.out) << c.scenario;
    EXPECT_EQ(with.err.substr(0, c.err.size()), c.err) << c.scenario;
    EXPECT_EQ(without.exit_code, with.exit_code) << c.scenario << ": " << without.out << without.err;
    EXPECT_EQ(without.out, with.out) << c.scenario;
    EXPECT_EQ(without.err, with.err) << c.scenario;
  }
}

}  // namespace
}  // namespace quirn::test
