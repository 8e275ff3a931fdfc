/*
 * Checks which viewer modules may be attached to a host program and how the joined file is laid
 * out. Modules are built as strings, damaged in one way at a time and passed to CheckModule, which
 * gives the module's length or an error text. Attach is then run on the built selfshow program to
 * show that its output is the host image followed directly by the module.
 */
#include <gtest/gtest.h>

#include "platform/image_size.hpp"
#include "tests/selfshow/selfshow_fixture.hpp"
#include "tools/attach_module/attach_module.hpp"

namespace quirn::test {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(AttachModule, OnlyACompleteModuleWithAnEmptyRecordIsAttached) {
  const std::string good = ViewerModule();
  std::string filled = good;
  // One nonzero byte makes the record count as filled; the length is unchanged.
  filled[19523] = 1;
  struct Case {
    const char* what;
    std::string module;
    bool taken;
  } cases[] = {
      {"the example module", good, true},
      {"no executable", "PK" + good.substr(2), false},
      {"cut inside the block", good.substr(0, 19510), false},
      {"a table area cut short", good.substr(0, good.size() - 1), false},
      {"bytes behind the table area", good + "x", false},
      {"a text in the record", filled, false},
      {"the other magic", ViewerModule(ModuleShape{19503, 116, "MZ", "QOVR"}), false},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto length = attach::CheckModule(Bytes(c.module), error);
    EXPECT_EQ(length.has_value(), c.taken) << c.what << ": " << error;
    if (length) {
      EXPECT_EQ(*length, c.module.size()) << c.what;
    }
  }
}

TEST(AttachModule, TheModuleFollowsTheHostImage) {
  const std::string host = ReadFile(std::string(QUIRN_HOST_DIR) + "/selfshow");
  const std::string module = ViewerModule();
  std::string error;
  // Bytes behind the host's image must be dropped, or the module would not begin where the image
  // ends.
  const auto joined = attach::Attach(Bytes(host + "stale bytes behind the image"), Bytes(module), error);
  ASSERT_TRUE(joined) << error;
  const std::string out(joined->begin(), joined->end());
  ASSERT_EQ(out.size(), host.size() + module.size());
  EXPECT_EQ(out.substr(0, host.size()), host);
  EXPECT_EQ(out.substr(host.size()), module);
}

}  // namespace
}  // namespace quirn::test
