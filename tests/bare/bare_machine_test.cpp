// What a program file needs of the machine it runs on: the C library alone, and a window only
// where SDL can be loaded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <dirent.h>
#include <unistd.h>

#include <thread>

#include "tests/bare/bare_fixture.hpp"
#include "tests/support/pseudo_terminal.hpp"

namespace quirn::test {
namespace {

// glibc's parts: the C library, its maths, and its dynamic loader (which the static C++
// runtime's unwinder and thread-local storage call into).
bool IsCLibrary(const std::string& name) {
  return name == "libc.so.6" || name == "libm.so.6" || name == "ld-linux-x86-64.so.2";
}

// Every ELF file in build/bin (the DOS files there are not the host's).
std::vector<std::string> HostProgramsInBin() {
  std::vector<std::string> files;
  const std::string bin = BinPath("");
  if (DIR* d = ::opendir(bin.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string path = bin + e->d_name;
      if (e->d_name[0] != '.' && ReadFile(path).compare(0, 4, "\x7F" "ELF") == 0) files.push_back(path);
    }
    ::closedir(d);
  }
  return files;
}

TEST(BareMachine, EveryProgramAndASelfViewingFileNeedOnlyTheCLibrary) {
#ifndef QUIRN_BARE_RUNTIME
  GTEST_SKIP() << "the sanitizer builds link the C++ runtime as a shared library";
#endif
  TempDir dir;
  std::vector<std::string> files = HostProgramsInBin();
  ASSERT_GE(files.size(), 8u);  // COMMAND.COM, qpack, quirncfg, quirnm, selfshow, switch, tabsqz, vgashot
  files.push_back(MakeSelfViewing(dir, "Shown on a bare machine.\r\n"));
  for (const std::string& file : files) {
    ASSERT_FALSE(file.empty());
    const std::vector<std::string> needed = NeededLibraries(file);
    EXPECT_FALSE(needed.empty()) << file << ": not linked against the C library";
    for (const std::string& library : needed) EXPECT_TRUE(IsCLibrary(library)) << file << " needs " << library;
  }
}

// The settings of a scripted run that cannot load the window's library.
std::map<std::string, std::string> WithoutSdl(const std::string& script, const std::string& tty) {
  return {{"QUIRN_SDL_LIBRARY", "/nonexistent/libSDL2-2.0.so.0"},
          {"QUIRN_CLOCK", "virtual"},
          {"QUIRN_INPUT", script},
          {"QUIRN_TTY", tty},
          {"DISPLAY", ":0"}};
}

TEST(BareMachine, NamingTheWindowWithoutItsLibraryStopsBeforeTheStart) {
  TempDir dir;
  const std::string exe = MakeSelfViewing(dir, "Text.\r\n");
  WriteFile(dir / "script", "100 press Esc\n");
  auto env = WithoutSdl(dir / "script", "/nonexistent/tty");
  env["QUIRN_DISPLAY"] = "window";
  const RunResult r = test::Run({exe}, dir.path(), env);
  EXPECT_EQ(r.exit_code, 125);
  EXPECT_NE(r.err.find("QUIRN_DISPLAY=window: /nonexistent/libSDL2-2.0.so.0 cannot be loaded"), std::string::npos)
      << r.err;
}

// Standard output goes to `out` (not a pipe), as a user's would.
RunResult RunWithOutputTo(const std::string& exe, const std::string& out, const std::string& cwd,
                          const std::map<std::string, std::string>& env) {
  return test::Run({"/bin/sh", "-c", "exec \"$0\" >\"$1\"", exe, out}, cwd, env);
}

TEST(BareMachine, WithoutTheWindowsLibraryTheViewerRunsHeadlessSilently) {
  TempDir dir;
  const std::string exe = MakeSelfViewing(dir, "Shown headless.\r\n");
  WriteFile(dir / "script", "1000 cells " + (dir / "cells.txt") + "\n1100 press Esc\n");
  const RunResult r = RunWithOutputTo(exe, "/dev/null", dir.path(), WithoutSdl(dir / "script", "/nonexistent/tty"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(ReadFile(dir / "cells.txt").find("Shown headless."), std::string::npos);
}

TEST(BareMachine, WithoutTheWindowsLibraryTheViewerTakesTheTerminal) {
  TempDir dir;
  const std::string exe = MakeSelfViewing(dir, "Shown in the terminal.\r\n");
  WriteFile(dir / "script", "300 press Esc\n");
  PseudoTerminal tty;
  RunResult r;
  std::thread run([&] { r = RunWithOutputTo(exe, tty.SlavePath(), dir.path(), WithoutSdl(dir / "script", tty.SlavePath())); });
  const std::string shown = tty.ShownUpTo("\x1b[?1049l");  // the terminal given back
  run.join();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(shown.find("\x1b[?1049h"), std::string::npos);  // the full-screen terminal display
  EXPECT_NE(shown.find("Shown in the terminal."), std::string::npos);
}

// The viewer module is carried by every self-viewing file, which for a text of some 35 KB is to
// stay within 256 KiB: the module is about 200 KiB now (built for size, without exceptions),
// the compressed text some 14 KB. Neither is to grow past the limit unnoticed.
constexpr off_t kSizeLimit = 256 * 1024;

TEST(BareMachine, TheViewerModuleStaysSmall) {
#ifndef QUIRN_BARE_RUNTIME
  GTEST_SKIP() << "the sanitizer builds are not built for size";
#endif
  struct stat st {};
  ASSERT_EQ(::stat(BinPath("quirnm").c_str(), &st), 0);
  EXPECT_LE(st.st_size, kSizeLimit) << "the viewer module has grown to " << st.st_size << " bytes";
}

TEST(BareMachine, ASelfViewingFileOfA35KbTextStaysSmall) {
#ifndef QUIRN_BARE_RUNTIME
  GTEST_SKIP() << "the sanitizer builds are not built for size";
#endif
  // A licence text as a user would hand one on: 35 KB of English prose, every Debian has it.
  const std::string licence = "/usr/share/common-licenses/GPL-3";
  if (::access(licence.c_str(), R_OK) != 0) GTEST_SKIP() << licence << " is not there";
  const std::string text = ReadFile(licence);
  ASSERT_GE(text.size(), 30000u);
  TempDir dir;
  const std::string exe = MakeSelfViewing(dir, text);
  ASSERT_FALSE(exe.empty());
  struct stat st {};
  ASSERT_EQ(::stat(exe.c_str(), &st), 0);
  EXPECT_LE(st.st_size, kSizeLimit) << "a self-viewing file of " << text.size() << " bytes of text has "
                                    << st.st_size << " bytes";
}

}  // namespace
}  // namespace quirn::test
