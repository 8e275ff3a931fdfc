#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>

#include "selfshow/compressor/compress_text.hpp"
#include "tests/selfshow/selfshow_fixture.hpp"

namespace quirn::test {
namespace {

TEST_F(SelfShowTest, TheExampleModuleIsCopiedWithItsFileInformationFilledIn) {
  const std::string text(1000, 'q');
  WriteFile(dir / "README.TXT", text);
  // Both orders of the signature letters are accepted in the module's header.
  for (const char* signature : {"MZ", "ZM"}) {
    SCOPED_TRACE(signature);
    ModuleShape shape;
    shape.signature = signature;
    module = ViewerModule(shape);
    ASSERT_EQ(module.size(), 19641u);
    InstallOwnFile(module);
    std::remove((dir / "README.EXE").c_str());
    ASSERT_EQ(Run({"README.TXT"}).exit_code, 0);
    const std::string exe = ReadFile(dir / "README.EXE");
    ASSERT_GT(exe.size(), 19641u);
    EXPECT_EQ(exe.substr(19519, 6), std::string("\xB9\x4C\x00\x00\xE8\x03", 6));  // 19,641 and 1,000
    std::string expected = module;
    // Taking the six bytes from the result leaves every other byte to be compared with the module.
    expected.replace(19519, 6, exe.substr(19519, 6));
    EXPECT_EQ(exe.substr(0, 19641), expected);
    EXPECT_EQ(DecodedText(dir / "README.EXE"), text);
  }
}

// The offset 10000 in the record stays, while the size changes from 5 to the new text's 3. That
// offset lies inside this module's image, so the text is not decoded here.
TEST_F(SelfShowTest, AModuleCarryingATextKeepsItsTextOffset) {
  // Only an empty record makes the text follow the module; a filled one is taken as it is.
  module.replace(19519, 6, std::string("\x10\x27\x00\x00\x05\x00", 6));
  InstallOwnFile(module);
  WriteFile(dir / "README.TXT", "abc");
  ASSERT_EQ(Run({"README.TXT"}).exit_code, 0);
  const std::string exe = ReadFile(dir / "README.EXE");
  EXPECT_EQ(Le32At(exe, 19519), 10000u);
  EXPECT_EQ(Le16At(exe, 19523), 3u);
}

TEST_F(SelfShowTest, ADestinationThatNamesAFileTheCopyReadsIsRefused) {
  WriteFile(dir / "readme.txt", "the text");
  ASSERT_EQ(::symlink("readme.txt", (dir / "link.txt").c_str()), 0);
  // The symbolic and the hard link give the same files other names, so comparing names would not
  // be enough to refuse them.
  ASSERT_EQ(::link(OwnFilePath().c_str(), (dir / "again.exe").c_str()), 0);
  // Climbing out of the test folder and back in, and the full path with a drive letter, are two
  // more spellings of the input.
  const std::string folder = dir.path().substr(dir.path().find_last_of('/') + 1);
  std::string absolute = "C:" + dir.path() + "\\README.TXT";
  for (char& c : absolute)
    if (c == '/') c = '\\';
  struct Case {
    std::string dest, shown_dest, refusal;
  } cases[] = {
      {"README.TXT", "README.TXT", "is the inputfile itself!"},
      {"..\\" + folder + "\\Readme.Txt", "", "is the inputfile itself!"},
      {absolute, "", "is the inputfile itself!"},
      {"link.txt", "LINK.TXT", "is the inputfile itself!"},
      {"selfshow.exe", "SELFSHOW.EXE", "is SELFSHOW's own file!"},
      {"again.exe", "AGAIN.EXE", "is SELFSHOW's own file!"},
  };
  const std::string own_before = ReadFile(OwnFilePath());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dest);
    const SelfShowOutcome r = Run({"readme.txt", c.dest});
    EXPECT_EQ(r.exit_code, 1);
    // The searched text is 20 characters long, so last_line starts right behind it. An error there
    // means that no overwrite question came first, though the destination exists.
    const std::string last_line = r.shown.substr(r.shown.find("ViewerModule...Ok.\r\n") + 20);
    EXPECT_TRUE(last_line.starts_with("ERROR: Destination '")) << r.shown;
    EXPECT_TRUE(last_line.ends_with("' " + c.refusal + "\x07\r\n")) << last_line;
    if (!c.shown_dest.empty()) {
      EXPECT_NE(last_line.find("'" + c.shown_dest + "'"), std::string::npos);
    }
    EXPECT_EQ(ReadFile(dir / "readme.txt"), "the text");
    EXPECT_EQ(ReadFile(OwnFilePath()), own_before);
  }
}

// A name is held in 255 characters: a longer one would be cut to another file's name, so it is
// refused before anything is read or written.
TEST_F(SelfShowTest, NamesLongerThanTheirStringAreRefused) {
  WriteFile(dir / "readme.txt", "the text");
  // The first 255 characters of the input's name name a file of its own.
  const std::string long_input = std::string(255, 'i') + "i";
  WriteFile(dir / long_input.substr(0, 255), "another text");
  const auto files_here = [this] {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++n;
    return n;
  };
  const size_t before = files_here();

  const SelfShowOutcome to = Run({"readme.txt", std::string(300, 'd') + ".exe"});
  EXPECT_EQ(to.exit_code, 1);
  EXPECT_TRUE(to.shown.ends_with("ViewerModule...Ok.\r\nERROR: Destination name longer than 255 characters!\x07\r\n"))
      << to.shown;
  const SelfShowOutcome from = Run({long_input});
  EXPECT_EQ(from.exit_code, 1);
  EXPECT_TRUE(from.shown.ends_with("-Searching inputfile...Inputfile name longer than 255 characters!\x07\r\n"))
      << from.shown;
  EXPECT_EQ(files_here(), before);
  // A destination of 256 characters, given or made from the input's name (254 characters and
  // ".EXE"), whose first 255 characters would name a file.
  const std::string long_dest = std::string(251, 'e') + ".EXEX";
  WriteFile(dir / long_dest.substr(0, 255), "an executable");
  const std::string no_dot(254, 'n');
  WriteFile(dir / no_dot, "the text");
  const size_t with_those = files_here();
  for (const auto& args : {std::vector<std::string>{"readme.txt", long_dest}, std::vector<std::string>{no_dot}}) {
    const SelfShowOutcome r = Run(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.shown.ends_with("ViewerModule...Ok.\r\nERROR: Destination name longer than 255 characters!\x07\r\n"))
        << r.shown;
  }
  EXPECT_EQ(ReadFile(dir / long_dest.substr(0, 255)), "an executable");
  EXPECT_EQ(files_here(), with_those);
}

TEST_F(SelfShowTest, AHeapSmallerThanTheModuleCopiesItInRounds) {
  ModuleShape big;
  big.image_size = 60000;
  module = ViewerModule(big);
  InstallOwnFile(module);
  WriteFile(dir / "README.TXT", "text");
  // Leaves the compressor its work area and 64 bytes. The module has 60000 + 16 + 6 + 116 = 60138
  // bytes, and the check below makes sure that it cannot fit in this heap at once.
  const uint32_t heap = selfshow::CompressWorkSize() + 64;
  ASSERT_LT(heap, module.size());
  const SelfShowOutcome r = Run({"README.TXT"}, {{"HEAP_SIZE", std::to_string(heap)}});
  EXPECT_EQ(r.exit_code, 0);
  const std::string exe = ReadFile(dir / "README.EXE");
  // The bytes compared are the image; the file information, which the run changes, starts at
  // 60016.
  EXPECT_EQ(exe.substr(0, 60000), module.substr(0, 60000));
  EXPECT_EQ(DecodedText(dir / "README.EXE"), "text");
}

TEST_F(SelfShowTest, ADestinationThatCannotBeCreatedFailsTheCopy) {
  WriteFile(dir / "README.TXT", "text");
  const SelfShowOutcome r = Run({"README.TXT", "nofolder\\OUT.EXE"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.shown.ends_with("-Checking ViewerModule...Ok.\r\n-Copying viewer...Error!\x07\r\n")) << r.shown;
}


// Failures from the copy on leave nothing of the run behind: no destination where there was
// none, and an older destination byte for byte as it was.
TEST_F(SelfShowTest, FailuresWhileWritingTheDestinationLeaveNothingBehind) {
  std::string text(30000, '\0');
  uint32_t x = 1;
  for (char& c : text) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);  // hardly compressible
  WriteFile(dir / "README.TXT", text);
  const std::string older = "an older README.EXE\r\n" + std::string(40000, 'o');
  struct Case {
    const char* what;
    std::map<std::string, std::string> settings;
    std::string shown_tail;
    int exit_code = 1;
    bool asks = true;  // gets as far as the question about the older file
  } cases[] = {
      {"disk full during the copy", {{"DISK_FULL_AFTER", "1000"}}, "-Copying viewer...Error!\x07\r\n"},
      {"writes to the destination fail", {{"FAIL_WRITE", "README.EXE"}}, "-Copying viewer...Error!\x07\r\n"},
      {"disk full during the compression", {{"DISK_FULL_AFTER", std::to_string(module.size() + 100)}},
       "-Copying viewer...Ok.\r\n-Compressing inputfile...Error!\x07\r\n"},
      {"the input cannot be read", {{"FAIL_READ", "README.TXT"}},
       "-Copying viewer...Ok.\r\n-Compressing inputfile...Error!\x07\r\n"},
      {"no memory for the compressor", {{"HEAP_SIZE", std::to_string(selfshow::CompressWorkSize() - 1)}},
       "-Copying viewer...Ok.\r\n-Compressing inputfile...", 203},
      {"the own file cannot be read", {{"FAIL_READ", "SELFSHOW.EXE"}},
       "-Checking EXE-Header...EXE-Header corrupted!\x07\r\n", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((dir / "README.EXE").c_str());
    SelfShowOutcome r = Run({"README.TXT"}, c.settings);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_TRUE(r.shown.ends_with(c.shown_tail)) << r.shown;
    if (c.exit_code == 203) {
      EXPECT_TRUE(r.stdout.starts_with("Runtime error 203 at ")) << r.stdout;
    }
    EXPECT_FALSE(FileExists(dir / "README.EXE"));
    if (!c.asks) continue;

    WriteFile(dir / "README.EXE", older);
    std::string shown;
    auto run = StartUntilPrompt({"README.TXT"}, shown, c.settings);
    tty.Type("y");
    r = run.get();
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_TRUE(r.shown.ends_with(c.shown_tail)) << r.shown;
    EXPECT_EQ(ReadFile(dir / "README.EXE"), older);
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "left behind: " << entry.path();
}

}  // namespace
}  // namespace quirn::test
