#pragma once
// A machine whose current directory is a fresh temporary folder and whose console a test reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/machine.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::txtpack {

struct TxtpackFixture : ::testing::Test {
  test::TempDir dir;
  StringOutputSink console;
  std::string old_cwd;
  std::unique_ptr<Machine> m;

  void SetUp() override {
    char buf[4096];
    old_cwd = ::getcwd(buf, sizeof buf);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    m = MakeMachine();
  }
  void TearDown() override {
    m.reset();
    ASSERT_EQ(::chdir(old_cwd.c_str()), 0);
  }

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
