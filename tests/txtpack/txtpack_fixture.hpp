#pragma once
// A machine whose current directory is a fresh temporary folder and whose console a test reads.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/machine.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::txtpack {

// A text of about `size` bytes: words, blank runs, TABs, characters 255 and 26, the four line
// ends and CR CR, and runs of 200 to 200 + `longest` letters without a break character.
inline std::string RandomText(std::mt19937& rng, size_t size, size_t longest) {
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  const std::string ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\r"};
  std::string in;
  while (in.size() < size) {
    const size_t kind = pick(100);
    if (kind < 40) {
      for (size_t n = 1 + pick(8); n > 0; --n) in += static_cast<char>('a' + pick(26));
    } else if (kind < 65) {
      in.append(1 + (pick(4) == 0 ? pick(30) : pick(3)), ' ');
    } else if (kind < 72) {
      in += '\t';
    } else if (kind < 75) {
      in += pick(2) ? '\xff' : '\x1a';
    } else if (kind < 77) {
      in.append(200 + pick(longest), pick(2) ? 'x' : '\xe0');
    } else {
      in += ends[pick(5)];
    }
  }
  if (pick(2)) in += ends[pick(5)];
  return in;
}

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
