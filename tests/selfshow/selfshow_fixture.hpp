#pragma once
// SELFSHOW run in-process on a pseudo-terminal, with an own file made of a small DOS image and a
// synthetic viewer module behind it.
#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "tests/support/pseudo_terminal.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::test {

// What the banner line shows on the terminal (the beta sign as UTF-8).
inline constexpr std::string_view kShownBanner =
    "\nSELFSHOW V1.0\xC3\x9F  (c) Quirn tools, self-viewing text builder\r\n";

struct ModuleShape {
  uint32_t image_size = 19503;
  uint16_t table_size = 116;
  std::string signature = "MZ";
  std::string magic = "QOVS";
};

// A DOS image of `image_size` bytes: the header, then pseudo-random bytes seeded by `seed`.
std::string DosImage(uint32_t image_size, std::string_view signature = "MZ", uint32_t seed = 1);
// The module as SELFSHOW carries it: image, overlay-information block (FF FF FF FF 00 00,
// TableStart right behind the file-information record), zero file information, and a table
// area beginning with "QCF1".
std::string ViewerModule(const ModuleShape& shape = {});
// The text an executable built by SELFSHOW holds, decoded; empty with a failure when it has none.
std::string DecodedText(const std::string& exe_path);
uint32_t Le32At(const std::string& bytes, size_t at);
uint16_t Le16At(const std::string& bytes, size_t at);

// What a successful run shows: the banner and its eight lines, with `prompt_line` among them.
std::string ShownSuccess(const std::string& input_name, const std::string& prompt_line = "");

struct SelfShowOutcome {
  int exit_code = -1;
  std::string shown;   // what the terminal showed
  std::string stdout;  // standard output (the run-time error report)
};

class SelfShowTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kOwnImageSize = 1200;

  void SetUp() override { InstallOwnFile(module); }

  // SELFSHOW's own file in the test folder: a DOS image with `module` behind it.
  void InstallOwnFile(const std::string& module);
  std::string OwnFilePath() const { return dir / "SELFSHOW.EXE"; }
  // Runs SELFSHOW with these parameters in the test folder, to its end.
  SelfShowOutcome Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& settings = {});
  // Starts a run that is going to ask whether to overwrite; returns once the question is shown
  // and the terminal waits for a key, with what was shown so far in `shown`.
  std::future<SelfShowOutcome> StartUntilPrompt(const std::vector<std::string>& args, std::string& shown,
                                                const std::map<std::string, std::string>& settings = {});

  TempDir dir;
  PseudoTerminal tty;
  std::string module = ViewerModule();
};

}  // namespace quirn::test
