#pragma once
// A machine whose current directory is a fresh temporary folder and whose console a test reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/machine.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::txtpack {

struct TxtpackFixture : ::testing::Test {
  test::TempDir dir;
  test::WorkingDirectory cwd{dir.path()};
  StringOutputSink console;
  std::unique_ptr<Machine> m;

  void SetUp() override { m = MakeMachine(); }
  void TearDown() override { m.reset(); }

  std::unique_ptr<Machine> MakeMachine(std::vector<std::string> args = {}, uint32_t heap_size = 0) {
    MachineOptions o;
    if (heap_size) o.settings.Set("HEAP_SIZE", std::to_string(heap_size));
    o.args = std::move(args);
    o.host_program_path = dir / "TABSQZ.EXE";
    o.console = &console;
    return std::make_unique<Machine>(std::move(o));
  }

  // Runs `body` as a program on `machine`: its exit code, or the code it stopped with.
  int Run(Machine& machine, const std::function<void(Machine&)>& body) {
    return RunProgram(machine, [&](Machine& mm, const std::vector<std::string>&) {
      body(mm);
      return 0;
    });
  }
};

}  // namespace quirn::txtpack
