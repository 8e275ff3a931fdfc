// The qpack tool, run as a program: round trips, extraction from self-viewing executables and
// its refusals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "tests/codec/codec_fixture.hpp"
#include "tests/support/started_process.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::test {
namespace {

// Runs the built tool with the test's directory as its working directory, so the bare file names
// in args are found there.
RunResult Qpack(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{BinPath("qpack")};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv, dir.path());
}

// Gives the low `width` bytes of value, lowest first: Le(1022, 4) is FE 03 00 00. Higher bytes are
// dropped, so a two-byte field holds 65535 at most.
std::string Le(uint32_t value, int width) {
  std::string s;
  for (int i = 0; i < width; ++i) s.push_back(static_cast<char>(value >> (8 * i)));
  return s;
}

// A self-viewing executable: a program image, the overlay-information block, the
// file-information record, a 116-byte configuration block, then the compressed text.
struct SelfViewing {
  std::string image;
  std::string magic = "QOVS";
  std::string text;
  int64_t text_size = -1;  // as recorded; -1 for the text's real size
  size_t stream_cut = 0;   // bytes cut off the stream's end

  std::string Build() const {
    // The overlay-information block takes 4 + 4 + 2 + 4 + 2 = 16 bytes and the file-information
    // record 4 + 2 = 6, so the configuration block starts 22 bytes behind the image. With an image
    // of 1000 bytes that is offset 1022, and the stream follows at 1022 + 116 = 1138.
    const uint32_t table_start = static_cast<uint32_t>(image.size() + 22);
    std::string file = image + magic + std::string(4, '\xFF') + std::string(2, '\0') +
                       Le(table_start, 4) + Le(116, 2);
    file += Le(table_start + 116, 4) +
            Le(static_cast<uint32_t>(text_size < 0 ? text.size() : text_size), 2);
    file += "QCF1" + std::string(112, '\x07');
    const std::string stream = Compress(text);
    // stream_cut must not exceed the stream's length: the unsigned difference would wrap and
    // substr would keep the whole stream.
    return file + stream.substr(0, stream.size() - stream_cut);
  }
};

// A DOS image of `size` bytes whose header gives that size.
std::string DosImage(uint32_t size, const char* signature = "MZ") {
  // The two fields are the bytes used in the last 512-byte page and the number of pages, that last
  // one included: 1000 gives 488 and 2, 1537 gives 1 and 4. The size must be at least 6, the
  // length of signature and fields, or the padding length wraps.
  std::string image = std::string(signature) + Le(size % 512, 2) + Le((size + 511) / 512, 2);
  image += std::string(size - image.size(), '\x90');
  return image;
}

TEST(Qpack, CompressesAndDecompressesFiles) {
  TempDir dir;
  const std::string text = WordText(200000, 31);
  WriteFile(dir / "in.txt", text);
  RunResult r = Qpack(dir, {"c", "in.txt", "packed"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "packed"), Compress(text));
  r = Qpack(dir, {"d", "packed", "out.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "out.txt"), text);
  // Through standard output.
  r = Qpack(dir, {"d", "packed", "-"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, text);
}

// A descriptor's name (/dev/stdout, /dev/fd/N) is written in place: its file is the one the
// descriptor holds, which may be opened for appending or have no name any more.
TEST(Qpack, ADescriptorsNameIsWrittenThroughTheDescriptor) {
  const std::string text = WordText(20000, 5);
  const std::string earlier = "earlier lines\n";
  struct Case {
    const char* what;
    const char* shell;  // $0 is qpack
    std::string log;    // what log.txt then holds
    std::string out;    // standard output
  } cases[] = {
      {"standard output appended to a log", "\"$0\" d packed /dev/stdout >>log.txt", earlier + text, ""},
      {"a file left with a descriptor only", "exec 3>gone.txt; rm gone.txt; \"$0\" d packed /dev/fd/3 && cat /dev/fd/3",
       "", text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "packed", Compress(text));
    WriteFile(dir / "log.txt", earlier);
    const RunResult r = test::Run({"/bin/sh", "-c", c.shell, BinPath("qpack")}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.out == c.out) << r.out.size() << " bytes";
    if (!c.log.empty()) {
      EXPECT_TRUE(ReadFile(dir / "log.txt") == c.log) << ReadFile(dir / "log.txt").size() << " bytes";
    }
    EXPECT_FALSE(FileExists(dir / "gone.txt (deleted)"));
  }
}

TEST(Qpack, ExplainsItselfAndRefusesBadCommandLines) {
  TempDir dir;
  RunResult r = Qpack(dir, {"--help"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("qpack x FILE.EXE [OUT]"), std::string::npos);
  // In turn: no command, no output name, one name too many, no executable name, an unknown
  // command.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"c", "a"}, {"d", "a", "b", "c"}, {"x"}, {"z", "a", "b"}}) {
    r = Qpack(dir, args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("usage: qpack"), std::string::npos);
  }
}

TEST(Qpack, ReportsFileAndStreamFailuresAndLeavesNoOutput) {
  TempDir dir;
  const std::string stream = Compress(WordText(30000, 32));
  WriteFile(dir / "cut", stream.substr(0, stream.size() / 2));
  WriteFile(dir / "text", "some text");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  };
  // Exit code 2 goes with files that cannot be opened or created, 3 with a bad stream. The last
  // case spells one file in two ways, so comparing the names as text would not catch it.
  for (const Case& c : {Case{{"c", "missing", "out"}, 2, "cannot open missing"},
                        Case{{"d", "missing", "out"}, 2, "cannot open missing"},
                        Case{{"c", "text", "no/such/dir/out"}, 2, "cannot create"},
                        Case{{"d", "cut", "out"}, 3, "ends before its end marker"},
                        Case{{"d", "text", "./text"}, 1, "same file"}}) {
    const RunResult r = Qpack(dir, c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[1];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(dir / "out")) << c.args[1];
  }
  // The refusal has to come before the output is opened for writing, which would empty the input.
  EXPECT_EQ(ReadFile(dir / "text"), "some text");
}

// A run that fails leaves an existing output exactly as it was, names the file at fault, and
// never removes what is not a regular file.
TEST(Qpack, AFailedRunLeavesAnExistingOutputAsItWas) {
  TempDir dir;
  const std::string text = WordText(400000, 36);
  WriteFile(dir / "big.txt", text);
  const std::string stream = Compress(WordText(30000, 32));
  WriteFile(dir / "cut", stream.substr(0, stream.size() / 2));
  WriteFile(dir / "packed", Compress(text));
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Someone reads the FIFO, so that opening it for writing does not wait.
  const int reader = ::open((dir / "fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string precious = "precious\n";
  // The host refuses to let a file grow past 40 blocks: the disk is full.
  const std::string full_disk = "trap '' XFSZ; ulimit -f 40; exec \"$0\" \"$@\"";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool full_disk;
    int exit_code;
    std::string message;
  } cases[] = {
      {"damaged stream", {"d", "cut", "out.txt"}, false, 3, "the stream ends before its end marker: cut"},
      {"full disk compressing", {"c", "big.txt", "out.txt"}, true, 2, "write error: out.txt"},
      {"full disk decompressing", {"d", "packed", "out.txt"}, true, 2, "write error: out.txt"},
      {"damaged stream into a FIFO", {"d", "cut", "fifo"}, false, 3, "the stream ends before its end marker: cut"},
      {"damaged stream into a device", {"d", "cut", "dev"}, false, 3, "the stream ends before its end marker: cut"},
  };
  // A null device of our own (only where device nodes can be made): removing /dev/null itself
  // would break the machine for everyone.
  const bool device = ::mknod((dir / "dev").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.args[2] == "dev" && !device) continue;
    WriteFile(dir / "out.txt", precious);
    std::vector<std::string> argv{BinPath("qpack")};
    if (c.full_disk) argv.insert(argv.begin(), {"/bin/sh", "-c", full_disk});
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult r = test::Run(argv, dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err, "qpack: " + c.message + "\n");
    EXPECT_EQ(ReadFile(dir / "out.txt"), precious);
    EXPECT_FALSE(HoldsHiddenFile(dir.path()));
  }
  struct stat st {};
  EXPECT_TRUE(::stat((dir / "fifo").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
  if (device) {
    EXPECT_TRUE(::stat((dir / "dev").c_str(), &st) == 0 && S_ISCHR(st.st_mode));
  }
  ::close(reader);
}

// SIGINT, SIGTERM or SIGHUP while the output is being written: the run ends by the signal and an
// existing output comes through byte for byte.
TEST(Qpack, AnEndingSignalWhileWritingLeavesAnExistingOutputAsItWas) {
  TempDir dir;
  const std::string text = WordText(3000000, 37);
  WriteFile(dir / "big.txt", text);
  WriteFile(dir / "packed", Compress(text));
  const std::string precious = "precious\n";
  for (const char* command : {"c", "d"}) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(command) + " " + ::strsignal(sig));
      const auto prepare = [&] { WriteFile(dir / "out.txt", precious); };
      const std::string in = std::string(command) == "c" ? "big.txt" : "packed";
      EXPECT_EQ(SignalMidWrite(dir.path(), {BinPath("qpack"), command, in, "out.txt"}, sig, prepare), 128 + sig);
      EXPECT_EQ(ReadFile(dir / "out.txt"), precious);
      EXPECT_FALSE(HoldsHiddenFile(dir.path()));
    }
  }
}

TEST(Qpack, ExtractsTheTextOfASelfViewingExecutable) {
  TempDir dir;
  SelfViewing exe;
  exe.image = DosImage(1000);
  // 65535 is the largest size the record's two bytes can hold.
  exe.text = WordText(65535, 33);
  WriteFile(dir / "README.EXE", exe.Build());
  RunResult r = Qpack(dir, {"x", "README.EXE", "readme.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "readme.txt"), exe.text);

  // The other accepted magic and signature, with a last page of a single byte. Without an output
  // name the text goes to standard output.
  exe.magic = "QOVR";
  exe.image = DosImage(1537, "ZM");
  WriteFile(dir / "OTHER.EXE", exe.Build());
  r = Qpack(dir, {"x", "OTHER.EXE"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, exe.text);
}

TEST(Qpack, ExtractsFromBehindAHostExecutable) {
  TempDir dir;
  SelfViewing exe;
  // The tool's own binary serves as the image, so its end has to be found in the host's executable
  // format.
  exe.image = ReadFile(BinPath("qpack"));
  exe.text = WordText(5000, 34);
  WriteFile(dir / "host_viewer", exe.Build());
  const RunResult r = Qpack(dir, {"x", "host_viewer"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, exe.text);
}

TEST(Qpack, RefusesFilesThatCarryNoGoodText) {
  TempDir dir;
  struct Case {
    const char* name;
    SelfViewing exe;
    const char* message;
  };
  const std::string text = WordText(3000, 35);
  // The values follow SelfViewing's member order. The text has 3000 bytes, so 2999 and 3001 miss
  // it by one on either side. The -1 keeps the recorded size true, which leaves the 40 missing
  // bytes as the only thing wrong.
  std::vector<Case> cases = {
      {"foreign magic", {DosImage(600), "QOVX", text}, "no overlay-information block"},
      {"no text", {DosImage(600), "QOVS", "", 0}, "carries no text"},
      {"shorter size recorded",
       {DosImage(600), "QOVS", text, 2999},
       "more text than the file says"},
      {"longer size recorded",
       {DosImage(600), "QOVS", text, 3001},
       "3000 bytes of text, the file says 3001"},
      {"stream cut short", {DosImage(600), "QOVS", text, -1, 40}, "ends before its end marker"},
      {"not an executable", {std::string(600, 'x'), "QOVS", text}, "not an executable"},
  };
  for (const Case& c : cases) {
    WriteFile(dir / "bad.exe", c.exe.Build());
    const RunResult r = Qpack(dir, {"x", "bad.exe", "out.txt"});
    EXPECT_EQ(r.exit_code, 3) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(FileExists(dir / "out.txt")) << c.name;
  }
  WriteFile(dir / "short.exe", DosImage(600));
  const RunResult r = Qpack(dir, {"x", "short.exe"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.err.find("nothing behind the program image"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quirn::test
