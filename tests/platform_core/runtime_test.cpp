/*
 * Runs small program bodies on a Machine and checks what DOS-style code observes: exit codes, exit
 * procedures, command line, memory blocks, environment, heap budget, clock and settings. Tests of
 * a program's end register their procedures first, pass a body to RunProgram, then compare the
 * returned code or the captured text. The other tests question the machine, a clock or the
 * settings directly. The console sink is handed over by address, so it has to outlive the machine
 * writing to it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <regex>

#include "platform/machine.hpp"
#include "tests/support/test_support.hpp"

namespace quirn {
namespace {

struct RuntimeFixture : ::testing::Test {
  StringOutputSink out;
  std::unique_ptr<Machine> MakeMachine(std::vector<std::string> args = {}, Settings s = {}) {
    MachineOptions o;
    o.settings = s;
    o.args = std::move(args);
    o.host_program_path = "/opt/tools/x.exe";
    o.console = &out;
    return std::make_unique<Machine>(std::move(o));
  }
};

TEST_F(RuntimeFixture, RunErrorPrintsCodeAndLocationAndEndsWithTheCode) {
  auto m = MakeMachine();
  std::vector<std::string> order;
  m->runtime.AddExitProc([&] { order.push_back("first"); });
  m->runtime.AddExitProc([&] { order.push_back("second"); });
  // The RunError call has to stay on the line directly below: this constant names that line, and
  // the report is checked against it. Anything put between the two breaks the test.
  const int line = __LINE__ + 1;
  const int code = RunProgram(*m, [](Machine& mm, const std::vector<std::string>&) -> int { mm.runtime.RunError(101); });
  EXPECT_EQ(code, 101);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(out.Text(), match, std::regex("Runtime error 101 at ([0-9A-F]{4}):([0-9A-F]{4})\\.\r\n")))
      << out.Text();
  EXPECT_EQ(std::stoi(match[2].str(), nullptr, 16), line);
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
}

TEST_F(RuntimeFixture, ExitProceduresSeeTheErrorStopAndWriteBeforeItsReport) {
  auto m = MakeMachine();
  std::vector<uint16_t> seen;
  m->runtime.AddExitProc([&] {
    seen.push_back(m->runtime.ErrorCode());
    m->runtime.WriteLn("last words");
  });
  EXPECT_EQ(RunProgram(*m, [](Machine& mm, const std::vector<std::string>&) -> int { mm.runtime.RunError(100); }), 100);
  EXPECT_TRUE(std::regex_match(out.Text(), std::regex("last words\r\nRuntime error 100 at [0-9A-F:]{9}\\.\r\n")))
      << out.Text();
  // A later run of the same machine that ends normally is no error stop.
  m->runtime.AddExitProc([&] { seen.push_back(m->runtime.ErrorCode()); });
  EXPECT_EQ(RunProgram(*m, [](Machine&, const std::vector<std::string>&) { return 0; }), 0);
  // Exactly two entries also show that a procedure serves one run only: the first one adds 100 and
  // is not called again in the second run, where the new one adds 0.
  EXPECT_EQ(seen, (std::vector<uint16_t>{100, 0}));
}

TEST_F(RuntimeFixture, ExitProceduresRunOnEveryWayOut) {
  struct Case {
    const char* name;
    ProgramMain body;
    int code;
  };
  const Case cases[] = {
      {"return", [](Machine&, const std::vector<std::string>&) { return 3; }, 3},
      {"halt", [](Machine& m, const std::vector<std::string>&) -> int { m.runtime.Halt(7); }, 7},
      {"heap exhausted", [](Machine& m, const std::vector<std::string>&) -> int {
         // One byte more than the largest free block cannot fit whatever the heap size, so GetMem
         // ends the program with 203 and the return below is not reached.
         m.runtime.GetMem(m.runtime.heap().MaxAvail() + 1);
         return 0;
       }, 203},
  };
  for (const auto& c : cases) {
    auto m = MakeMachine();
    int ran = 0;
    m->runtime.AddExitProc([&] { ++ran; });
    EXPECT_EQ(RunProgram(*m, c.body), c.code) << c.name;
    EXPECT_EQ(ran, 1) << c.name;
  }
}

TEST_F(RuntimeFixture, CommandLineOwnPathAndEnvironmentBlock) {
  auto m = MakeMachine({"ONE", "two words"});
  EXPECT_EQ(m->runtime.ParamCount(), 2u);
  EXPECT_EQ(m->runtime.ParamStr(0), "C:\\OPT\\TOOLS\\X.EXE");
  EXPECT_EQ(m->runtime.ParamStr(2), "two words");
  EXPECT_EQ(m->runtime.ParamStr(3), "");

  const FarPtr psp{m->runtime.PspSegment(), 0};
  // Read as a little-endian word, the bytes CD 20 give 0x20CD: the INT 20h instruction that opens
  // a PSP.
  EXPECT_EQ(m->memory.Read16(psp), 0x20CD);
  EXPECT_EQ(m->memory.Read16(psp + 0x2C), m->runtime.EnvSegment());
  // The tail starts with a space and ends with a carriage return that the count byte at 80h leaves
  // out: 15 characters here, so the count is 14.
  const std::string tail = " ONE two words\r";
  EXPECT_EQ(m->memory.Read8(psp + 0x80), tail.size() - 1);
  for (size_t i = 0; i < tail.size(); ++i)
    EXPECT_EQ(m->memory.Read8(psp + static_cast<uint16_t>(0x81 + i)), static_cast<uint8_t>(tail[i]));
  // The MCB in front of the PSP belongs to it and reaches the top of conventional memory.
  const FarPtr mcb{static_cast<uint16_t>(m->runtime.PspSegment() - 1), 0};
  EXPECT_EQ(m->memory.Read8(mcb), 'Z');
  EXPECT_EQ(m->memory.Read16(mcb + 1), m->runtime.PspSegment());
  // The MCB's size is in paragraphs of 16 bytes, so the sum is a segment: A000h, the 640 KB mark.
  EXPECT_EQ(m->runtime.PspSegment() + m->memory.Read16(mcb + 3), 0xA000);
}

TEST_F(RuntimeFixture, PathIsGivenInDosFormAndLookupIgnoresCase) {
  ::setenv("PATH", "/usr/local/bin:/bin:relative", 1);
  ::setenv("quirn_probe", "yes", 1);
  auto m = MakeMachine();
  // Colons become semicolons, each directory gets the C: form in capitals, and the relative entry
  // is dropped because it has no such form.
  EXPECT_EQ(m->runtime.GetEnv("PATH").value_or("?"), "C:\\USR\\LOCAL\\BIN;C:\\BIN");
  EXPECT_EQ(m->runtime.GetEnv("QUIRN_PROBE").value_or("?"), "yes");
  EXPECT_FALSE(m->runtime.GetEnv("QUIRN_NO_SUCH_VARIABLE").has_value());
  ::unsetenv("quirn_probe");
}

TEST_F(RuntimeFixture, HeapCapacityIsTheSettingAndBlocksCountRoundedUp) {
  auto m = MakeMachine({}, Settings().Set("HEAP_SIZE", "4096"));
  Heap& heap = m->runtime.heap();
  EXPECT_EQ(heap.MaxAvail(), 4096u);
  void* a = heap.Allocate(10);
  ASSERT_NE(a, nullptr);
  // The 10 bytes are charged as 16, leaving 4080, so the request for 4096 below is refused.
  // Release is told the requested size, 10, and gives back all 16.
  EXPECT_EQ(heap.MaxAvail(), 4096u - 16);
  EXPECT_EQ(heap.Allocate(4096), nullptr);
  heap.Release(a, 10);
  EXPECT_EQ(heap.MaxAvail(), 4096u);
}

// A large block given back is kept for the next request of its size; the budget counts it as
// free all the same, and a request that no longer fits is refused even then.
TEST_F(RuntimeFixture, AReusedLargeBlockCountsLikeANewOne) {
  auto m = MakeMachine({}, Settings().Set("HEAP_SIZE", "65536"));
  Heap& heap = m->runtime.heap();
  void* work = heap.Allocate(40000);
  ASSERT_NE(work, nullptr);
  std::memset(work, 1, 40000);
  heap.Release(work, 40000);
  EXPECT_EQ(heap.MaxAvail(), 65536u);
  void* again = heap.Allocate(40000);
  ASSERT_NE(again, nullptr);
  std::memset(again, 2, 40000);
  // 40000 is a multiple of 16, so nothing is added by rounding: 25536 bytes stay free, enough for
  // the 20000 that follow.
  EXPECT_EQ(heap.MaxAvail(), 65536u - 40000);
  void* other = heap.Allocate(20000);
  ASSERT_NE(other, nullptr);
  heap.Release(again, 40000);
  EXPECT_EQ(heap.Allocate(50000), nullptr) << "only 45,536 bytes are free";
  void* last = heap.Allocate(40000);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(heap.MaxAvail(), 65536u - 60000);
  heap.Release(last, 40000);
  heap.Release(other, 20000);
  EXPECT_EQ(heap.MaxAvail(), 65536u);
}

TEST(Clock, VirtualTimeAdvancesOnlyWhenWaiting) {
  auto clock = MakeVirtualClock();
  EXPECT_EQ(clock->BiosTicks(), 0u);
  clock->Wait(1'000'000);
  // One second is 18.2 ticks of the BIOS timer, and only whole ticks count.
  EXPECT_EQ(clock->BiosTicks(), 18u);
  EXPECT_EQ(clock->PitClocks(), 1193182u);
  clock->Wait(10'000'000);
  EXPECT_EQ(clock->BiosTicks(), 200u);  // 11 s * 18.2065
}

TEST(Settings, DrivesFromTheirVariables) {
  Settings s;
  // Set returns the settings, so calls chain. Drives are keyed by letter from A = 0, whatever the
  // order they were set in.
  s.Set("DRIVE_D", "/tmp").Set("DRIVE_A", "notready").Set("DRIVE_C", "/srv");
  const auto drives = s.Drives();
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_FALSE(drives.at(0).ready);
  EXPECT_EQ(drives.at(2).host_root, "/srv");
  EXPECT_EQ(drives.at(3).host_root, "/tmp");
  EXPECT_EQ(Settings().DosMajor(), 6);
  EXPECT_EQ(Settings().Set("DOS_VERSION", "3.30").DosMinor(), 30);
}

}  // namespace
}  // namespace quirn

namespace quirn {
namespace {

TEST(RuntimeOutput, AWriteThatCannotArriveIsRunTimeError101) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  FdOutputSink sink(full);
  MachineOptions o;
  o.console = &sink;
  Machine m(std::move(o));
  // The body itself returns 0; the failed write to the full device still makes the run's result
  // 101.
  const int code = RunProgram(m, [](Machine& mm, const std::vector<std::string>&) {
    mm.runtime.WriteLn("lost");
    return 0;
  });
  ::close(full);
  EXPECT_EQ(code, 101);
}

}  // namespace
}  // namespace quirn
