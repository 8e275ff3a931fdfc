// Fonts from the Debian console font files, PNG snapshots, and the vgashot tool end to end.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "platform/host/png_writer.hpp"
#include "tests/platform_vga/png_reader.hpp"
#include "tools/glyph_table/console_font.hpp"
#include "tests/platform_vga/vga_fixture.hpp"
#include "tests/support/started_process.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::test {
namespace {

// Counts over all 32 row slots rather than the font's height, so 0 means that the glyph has no lit
// dot anywhere.
int LitRows(const host::ConsoleFont& f, uint8_t ch) {
  int n = 0;
  for (int r = 0; r < 32; ++r) n += f.rows[ch][static_cast<size_t>(r)] != 0;
  return n;
}

TEST(ConsoleFont, EachHeightHasEveryCp437GlyphWithinItsRows) {
  for (int height : {8, 14, 16}) {
    const host::ConsoleFont& f = host::ConsoleFontFor(height);
    EXPECT_EQ(f.height, height);
    for (int ch = 0; ch < 256; ++ch) {
      // The slots are 32 whatever the font, so for the 8-line font rows 8 to 31 must be zero.
      for (int r = height; r < 32; ++r) ASSERT_EQ(f.rows[static_cast<size_t>(ch)][static_cast<size_t>(r)], 0) << height << " " << ch;
      // The comparison below works both ways: these three codes must be blank, and each of the
      // other 253 must light at least one row.
      const bool blank = ch == 0x00 || ch == 0x20 || ch == 0xFF;
      EXPECT_EQ(LitRows(f, static_cast<uint8_t>(ch)) == 0, blank) << "height " << height << " char " << ch;
    }
    EXPECT_EQ(f.rows[0xDB][0], 0xFF);  // the full block fills the cell
    EXPECT_EQ(f.rows[0xDB][static_cast<size_t>(height - 1)], 0xFF);
  }
}

// Addresses are compared, so the same font object must come back and not just an equal one. Height
// 9 takes the 14-line font and 15 the 16-line one; 32 has no taller font and falls back on 16.
TEST(ConsoleFont, HeightsBetweenTheCutsTakeTheNextTallerOne) {
  EXPECT_EQ(&host::ConsoleFontFor(1), &host::ConsoleFontFor(8));
  EXPECT_EQ(&host::ConsoleFontFor(9), &host::ConsoleFontFor(14));
  EXPECT_EQ(&host::ConsoleFontFor(15), &host::ConsoleFontFor(16));
  EXPECT_EQ(&host::ConsoleFontFor(32), &host::ConsoleFontFor(16));
}

TEST(ConsoleFont, ParserRejectsWhatIsNoFont) {
  host::PsfFont f;
  std::string error;
  EXPECT_FALSE(host::ParsePsf({'h', 'e', 'l', 'l', 'o'}, f, error));
  EXPECT_FALSE(error.empty());
  // A PSF1 header for 256 glyphs of 16 bytes calls for 4096 bytes of bitmaps, but only 100 follow.
  std::vector<uint8_t> cut{0x36, 0x04, 0x00, 0x10};
  cut.resize(4 + 100);
  EXPECT_FALSE(host::ParsePsf(cut, f, error));
  EXPECT_NE(error.find("short"), std::string::npos);
  EXPECT_FALSE(host::LoadPsfFile("/nonexistent/font.psf.gz", f, error));
}

TEST(ConsoleFont, Psf2WithUnicodeTable) {
  // Two glyphs of 8x2; glyph 1 stands for U+2500 and, after a sequence, nothing else.
  std::vector<uint8_t> b = {0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0, 32, 0, 0, 0, 1, 0, 0, 0,
                            2,    0,    0,    0,    2, 0, 0, 0, 2,  0, 0, 0, 8, 0, 0, 0};
  b.insert(b.end(), {0x00, 0x00, 0xFF, 0x81});
  // FFh ends a glyph's entry and FEh starts a sequence. E2 94 80 is U+2500 in UTF-8; the sequence
  // "xy" must not add to the single characters of glyph 1.
  b.insert(b.end(), {'A', 0xFF, 0xE2, 0x94, 0x80, 0xFE, 'x', 'y', 0xFF});
  host::PsfFont f;
  std::string error;
  ASSERT_TRUE(host::ParsePsf(b, f, error)) << error;
  ASSERT_EQ(f.glyphs.size(), 2u);
  EXPECT_EQ(f.glyphs[1], (std::vector<uint8_t>{0xFF, 0x81}));
  EXPECT_EQ(f.unicode[0], (std::vector<char32_t>{U'A'}));
  EXPECT_EQ(f.unicode[1], (std::vector<char32_t>{U'\u2500'}));
}

TEST(PngWriter, PicturesReadBackPixelForPixel) {
  TempDir dir;
  host::Frame f;
  f.width = 3;
  f.height = 2;
  f.pixels = {0x000000, 0xFF0055, 0x0482FB, 0xFFFFFF, 0x123456, 0xAA5500};
  std::string error;
  ASSERT_TRUE(host::WritePng(f, dir / "a.png", error)) << error;
  const host::Frame back = ReadPng(dir / "a.png");
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.pixels, f.pixels);
  EXPECT_FALSE(host::WritePng(f, dir / "no/such/folder.png", error));
  EXPECT_NE(error.find("folder.png"), std::string::npos);
  // Five pixels no longer match 3x2, and the refusal must not leave a file behind.
  f.pixels.pop_back();
  EXPECT_FALSE(host::WritePng(f, dir / "b.png", error));
  EXPECT_FALSE(FileExists(dir / "b.png"));
}

TEST(Vgashot, ScriptedRegistersGiveTheFrameTheRendererShows) {
  TempDir dir;
  WriteFile(dir / "s.txt",
            "# white on blue 'A's, then a split screen and 8-dot cells\n"
            "fill B800:0 7D0 1F41\n"
            "poke B800:0 C4 4E C4 4E\n"
            "out 3D4 0F18\n"
            "out 3D4 0F09\n"
            "out 3D4 0F07\n"
            "out 3C4 01\n"
            "out 3C5 01\n"
            "in 3DA\n"
            "int10 0100 0000 2000 0000\n");
  const RunResult r = test::Run({BinPath("vgashot"), dir / "s.txt", dir / "s.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const host::Frame shot = ReadPng(dir / "s.png");
  VgaMachine v;
  v.m->memory.Fill(FarPtr{0xB800, 0}, 0, 0);
  // The same picture as the script's fill: 7D0h is 2000 cells, and the word 1F41h holds 'A' in its
  // low byte and the attribute in its high byte.
  for (int a = 0; a < 2000; ++a) v.SetCell(a, 'A', 0x1F);
  v.SetCell(0, 0xC4, 0x4E);
  v.SetCell(1, 0xC4, 0x4E);
  // The line compare value is spread over three registers. Mode 3 leaves it at 3FFh, so bit 9 in
  // register 09h and bit 8 in register 07h must be cleared too before it becomes 15.
  v.Crtc(0x18, 0x0F);
  v.Crtc(0x09, 0x0F);
  v.Crtc(0x07, 0x0F);
  v.Sequencer(0x01, 0x01);
  // Has the effect of the script's int10 line, where CX=2000h switches the cursor off. A visible
  // cursor would make the two frames differ.
  v.Crtc(0x0A, 0x20);
  const host::Frame expected = v.Render();
  // 80 cells of 8 dots; with the 9-dot cells of the mode set the width would be 720.
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 400);
  EXPECT_EQ(shot.pixels, expected.pixels);
  // Line 16 (after line compare 15) shows row 0 again.
  EXPECT_EQ(FramePixels(shot, 16 + 4, 0, 16), FramePixels(shot, 4, 0, 16));
}

// The content of the file at `path`, "" when there is none.
std::string ContentOf(const std::string& path) { return FileExists(path) ? ReadFile(path) : ""; }

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// What vgashot leaves at its destination, written in full or failing on a full disk: an older
// picture, the file a link names and whatever is no regular file come through a failure as they
// were, and a success gives the bytes a new file gets.
TEST(Vgashot, AFailedShotLeavesTheDestinationAsItWas) {
  const std::string script = "fill B800:0 7D0 1F41\n";
  TempDir ref;
  WriteFile(ref / "s.txt", script);
  ASSERT_EQ(test::Run({BinPath("vgashot"), "s.txt", "ref.png"}, ref.path()).exit_code, 0);
  const std::string picture = ReadFile(ref / "ref.png");
  ASSERT_GT(picture.size(), 1024u);  // more than the full disk below takes
  const mode_t umask = ::umask(0);
  ::umask(umask);
  const std::string older = "an older picture\n";
  // The host refuses to let a file grow past one block: the disk is full.
  const std::string full_disk = "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"";
  struct Case {
    const char* what;
    std::string destination;
    bool full_disk;
    bool fails;
    std::function<bool(const TempDir&)> prepare;  // false: cannot be set up here, skipped
    std::function<void(const TempDir&, const RunResult&)> check;
  };
  const auto nothing = [](const TempDir&) { return true; };
  const auto older_picture = [&](const TempDir& d) {
    WriteFile(d / "pic.png", older);
    return ::chmod((d / "pic.png").c_str(), 0640) == 0 && ::link((d / "pic.png").c_str(), (d / "other.png").c_str()) == 0;
  };
  const auto link_to_older = [&](const TempDir& d) {
    WriteFile(d / "pic.png", older);
    return ::symlink("pic.png", (d / "link.png").c_str()) == 0;
  };
  const Case cases[] = {
      {"a new file", "new.png", false, false, nothing,
       [&](const TempDir& d, const RunResult&) {
         EXPECT_TRUE(ContentOf(d / "new.png") == picture);
         EXPECT_EQ(StatOf(d / "new.png").st_mode & 07777, 0666 & ~umask);
       }},
      {"a new file, disk full", "new.png", true, true, nothing,
       [](const TempDir& d, const RunResult&) { EXPECT_FALSE(FileExists(d / "new.png")); }},
      {"an older picture with two names", "pic.png", false, false, older_picture,
       [&](const TempDir& d, const RunResult&) {
         EXPECT_TRUE(ContentOf(d / "pic.png") == picture);
         EXPECT_EQ(StatOf(d / "pic.png").st_mode & 07777, 0640u);
         EXPECT_TRUE(ContentOf(d / "other.png") == older);  // replaced as a whole, as DOS files are
       }},
      {"an older picture with two names, disk full", "pic.png", true, true, older_picture,
       [&](const TempDir& d, const RunResult&) {
         EXPECT_TRUE(ContentOf(d / "pic.png") == older);
         const struct stat pic = StatOf(d / "pic.png"), other = StatOf(d / "other.png");
         EXPECT_EQ(pic.st_mode & 07777, 0640u);
         EXPECT_EQ(pic.st_nlink, 2u);
         EXPECT_EQ(pic.st_ino, other.st_ino);
       }},
      {"a link to an older picture", "link.png", false, false, link_to_older,
       [&](const TempDir& d, const RunResult&) {
         EXPECT_TRUE(S_ISLNK(StatOf(d / "link.png").st_mode));
         EXPECT_TRUE(ContentOf(d / "pic.png") == picture);
       }},
      {"a link to an older picture, disk full", "link.png", true, true, link_to_older,
       [&](const TempDir& d, const RunResult&) {
         EXPECT_TRUE(S_ISLNK(StatOf(d / "link.png").st_mode));
         EXPECT_TRUE(ContentOf(d / "pic.png") == older);
       }},
      // A full disk does not limit a FIFO: the picture goes through in full.
      {"a FIFO, disk full", "fifo", true, false,
       [](const TempDir& d) { return ::mkfifo((d / "fifo").c_str(), 0600) == 0; },
       [&](const TempDir& d, const RunResult&) { EXPECT_TRUE(S_ISFIFO(StatOf(d / "fifo").st_mode)); }},
      // A full device of our own; pointing this at the machine's would remove it if the fault
      // came back.
      {"a device that is always full", "full", false, true,
       [](const TempDir& d) { return ::mknod((d / "full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0; },
       [](const TempDir& d, const RunResult&) {
         const struct stat st = StatOf(d / "full");
         EXPECT_TRUE(S_ISCHR(st.st_mode));
         EXPECT_EQ(st.st_rdev, ::makedev(1, 7));
       }},
      // A descriptor's name is its file, written in place even when it has no name any more.
      {"a file left with a descriptor only", "/dev/fd/3", false, false, nothing,
       [&](const TempDir&, const RunResult& r) { EXPECT_TRUE(r.out == picture) << r.out.size() << " bytes"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "s.txt", script);
    if (!c.prepare(dir)) {
      std::printf("skipped here: %s\n", c.what);
      continue;
    }
    std::vector<std::string> argv{BinPath("vgashot"), "s.txt", c.destination};
    if (c.destination == "/dev/fd/3")  // the picture read back through the descriptor
      argv = {"/bin/sh", "-c", "exec 3>gone.png; rm gone.png; \"$0\" \"$@\" && cat /dev/fd/3", argv[0], argv[1], argv[2]};
    if (c.full_disk) argv.insert(argv.begin(), {"/bin/sh", "-c", full_disk});
    int reader = -1;  // someone reads the FIFO, so that opening it for writing does not wait
    if (c.destination == "fifo") reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    const RunResult r = test::Run(argv, dir.path());
    if (!c.fails) {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.err, "vgashot: " + c.destination + ": write failed\n");
    }
    if (reader >= 0) {
      std::string got(2 * picture.size(), '\0');
      const ssize_t n = ::read(reader, got.data(), got.size());
      got.resize(n > 0 ? static_cast<size_t>(n) : 0);
      EXPECT_TRUE(got == picture) << got.size() << " bytes";
      ::close(reader);
    }
    c.check(dir, r);
    EXPECT_FALSE(HoldsHiddenFile(dir.path()));
    EXPECT_FALSE(FileExists(dir / "gone.png (deleted)"));
  }
}

// Whether the folder `dir` refuses new files (`on`) or takes them again; false when that cannot
// be set up here. The superuser's writes pass a folder's mode, so the folder is made immutable.
bool RefuseNewFiles(const std::string& dir, bool on) {
  if (::geteuid() != 0) return ::chmod(dir.c_str(), on ? 0555 : 0755) == 0;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

// A folder that takes no new file still has its files written, as opening them for writing
// writes them: the picture goes into the older file in place.
TEST(Vgashot, AFileWeMayWriteInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  TempDir dir;
  WriteFile(dir / "s.txt", "fill B800:0 7D0 1F41\n");
  ASSERT_EQ(test::Run({BinPath("vgashot"), "s.txt", "ref.png"}, dir.path()).exit_code, 0);
  const std::string picture = ReadFile(dir / "ref.png");
  const std::string folder = dir / "shots";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  WriteFile(folder + "/pic.png", "an older picture\n");
  if (!RefuseNewFiles(folder, true)) GTEST_SKIP() << "no folder here refuses new files";
  const RunResult r = test::Run({BinPath("vgashot"), "s.txt", "shots/pic.png"}, dir.path());
  const std::string written = ContentOf(folder + "/pic.png");
  ASSERT_TRUE(RefuseNewFiles(folder, false));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(written == picture) << written.size() << " bytes";
}

// A sticky folder lets anybody add a file but not put it in place of another's: a picture
// file of someone else's that we may write is written in place. Set up as the superuser, run
// as nobody.
TEST(Vgashot, AnothersFileInAStickyFolderIsWrittenInPlace) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs the superuser and setpriv";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  WriteFile(dir / "s.txt", "fill B800:0 7D0 1F41\n");
  ASSERT_EQ(test::Run({BinPath("vgashot"), "s.txt", "ref.png"}, dir.path()).exit_code, 0);
  const std::string picture = ReadFile(dir / "ref.png");
  const std::string folder = dir / "shared";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
  WriteFile(folder + "/pic.png", "an older picture\n");
  ASSERT_EQ(::chmod((folder + "/pic.png").c_str(), 0666), 0);
  const RunResult r = test::Run({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", BinPath("vgashot"),
                                 "s.txt", "shared/pic.png"},
                                dir.path());
  if (r.exit_code == 127 || r.err.find("setpriv") != std::string::npos) GTEST_SKIP() << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(ContentOf(folder + "/pic.png") == picture);
  EXPECT_EQ(StatOf(folder + "/pic.png").st_uid, 0u);
  EXPECT_FALSE(HoldsHiddenFile(folder));
}

struct BadScriptCase {
  const char* script;
  const char* message;
};

TEST(Vgashot, BadScriptsNameTheirLine) {
  const BadScriptCase cases[] = {
      {"in 3DA\nfrob 1\n", ":2: unknown command 'frob'"},
      {"out 3D4 123\n", ":1: out takes"},
      {"\n\nint10 0003 0 0\n", ":3: int10 takes"},
      {"poke B800 41\n", ":1: poke takes"},
      {"poke B800:0 41 1FF\n", ":1: poke: '1FF'"},
      {"fill B800:0 20000 0720\n", ":1: fill takes"},
      {"in 3DAX\n", ":1: in takes"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir / "bad.txt", c.script);
    const RunResult r = test::Run({BinPath("vgashot"), dir / "bad.txt", dir / "bad.png"});
    EXPECT_NE(r.exit_code, 0) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(dir / "bad.png"));
  }
  const RunResult missing = test::Run({BinPath("vgashot"), dir / "none.txt", dir / "x.png"});
  EXPECT_NE(missing.exit_code, 0);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
  // A folder opens but cannot be read: no picture of an empty script.
  const RunResult folder = test::Run({BinPath("vgashot"), dir.path(), dir / "x.png"});
  EXPECT_EQ(folder.exit_code, 1);
  EXPECT_EQ(folder.err, "vgashot: cannot read " + dir.path() + "\n");
  EXPECT_FALSE(FileExists(dir / "x.png"));
  const RunResult usage = test::Run({BinPath("vgashot")});
  EXPECT_EQ(usage.exit_code, 2);
  const RunResult help = test::Run({BinPath("vgashot"), "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("int10 AX BX CX DX"), std::string::npos);
}

}  // namespace
}  // namespace quirn::test
