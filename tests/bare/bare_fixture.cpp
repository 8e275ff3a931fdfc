#include "tests/bare/bare_fixture.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace quirn::test {

std::vector<std::string> NeededLibraries(const std::string& path) {
  const RunResult r = test::Run({"/usr/bin/readelf", "-d", path});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> needed;
  const std::regex entry(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), entry); it != std::sregex_iterator(); ++it)
    needed.push_back((*it)[1].str());
  return needed;
}

std::string MakeSelfViewing(const TempDir& dir, const std::string& text) {
  WriteFile(dir / "text", text);
  const RunResult r = test::Run({BinPath("selfshow"), "text"}, dir.path(), {{"QUIRN_TTY", "/dev/null"}});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return r.exit_code == 0 ? dir / "TEXT.EXE" : "";
}

}  // namespace quirn::test
