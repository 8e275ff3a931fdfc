#include "tests/bare/bare_fixture.hpp"

#include <gtest/gtest.h>

namespace quirn::test {

std::vector<std::string> NeededLibraries(const std::string& path) {
  const RunResult r = test::Run({"/usr/bin/readelf", "-d", path});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Lines such as " 0x0000000000000001 (NEEDED)  Shared library: [libc.so.6]".
  std::vector<std::string> needed;
  const std::string kEntry = "(NEEDED)";
  for (size_t at = r.out.find(kEntry); at != std::string::npos; at = r.out.find(kEntry, at + 1)) {
    const size_t open = r.out.find('[', at), close = r.out.find(']', at);
    const size_t line_end = r.out.find('\n', at);
    if (open < close && close < line_end) needed.push_back(r.out.substr(open + 1, close - open - 1));
  }
  return needed;
}

std::string MakeSelfViewing(const TempDir& dir, const std::string& text) {
  WriteFile(dir / "text", text);
  const RunResult r = test::Run({BinPath("selfshow"), "text"}, dir.path(), {{"QUIRN_TTY", "/dev/null"}});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return r.exit_code == 0 ? dir / "TEXT.EXE" : "";
}

}  // namespace quirn::test
