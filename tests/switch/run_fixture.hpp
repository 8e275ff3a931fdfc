#pragma once
// The switcher's run operation called directly, on a switcher whose memory the test can see.
#include <map>
#include <memory>
#include <string>

#include "switch/run_program.hpp"
#include "switch/switcher.hpp"
#include "tests/switch/switch_fixture.hpp"

namespace quirn::switcher {

struct RunFixture : SwitchFixture {
  std::unique_ptr<Switcher> s;

  void TearDown() override {
    s.reset();
    SwitchFixture::TearDown();
  }
  void StartSwitcher() {
    Start();
    s = std::make_unique<Switcher>(*m);
  }
  // A fresh switcher on a machine with only these settings.
  void RestartWith(const std::map<std::string, std::string>& values) {
    settings = Settings();
    for (const auto& [k, v] : values) settings.Set(k, v);
    s.reset();
    StartSwitcher();
  }
  uint16_t Run(const std::string& program, const std::string& params = "") {
    return RunProgram(*s, ShortString(program), ShortString(params));
  }
  // The exit code when the run ends the process, or -1 when it returns.
  int ExitCodeOf(const std::string& program, const std::string& params = "") {
    try {
      Run(program, params);
    } catch (const ProgramExit& e) {
      return e.code;
    }
    return -1;
  }
  uint16_t Psp() const { return s->dos.psp(); }
};

}  // namespace quirn::switcher
