#include "platform/host/display_select.hpp"

#include <gtest/gtest.h>

namespace quirn::host {
namespace {

TEST(DisplaySelect, SettingAndProgramKindChooseTheDisplay) {
  struct Case {
    const char* setting;
    bool full_screen;
    const char* name;   // nullptr: refused
    const char* error;  // the start of the message when refused
  };
  // No terminal behind the path, so only headless and refusals remain to be told apart.
  const Case cases[] = {
      {"", false, "headless", ""},
      {"terminal", false, "headless", ""},  // a console program keeps the terminal as it is
      {"headless", true, "headless", ""},
      {"terminal", true, nullptr, "QUIRN_DISPLAY=terminal: /nonexistent/tty is not a terminal"},
      {"vga", true, nullptr, "QUIRN_DISPLAY: unknown display 'vga'"},
      {"vga", false, nullptr, "QUIRN_DISPLAY: unknown display 'vga'"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto display = OpenDisplay(DisplayRequest{c.setting, c.full_screen, "/nonexistent/tty", "t"}, error);
    if (c.name) {
      ASSERT_NE(display, nullptr) << c.setting << error;
      EXPECT_EQ(display->Name(), c.name) << c.setting;
    } else {
      EXPECT_EQ(display, nullptr) << c.setting;
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
}

}  // namespace
}  // namespace quirn::host
