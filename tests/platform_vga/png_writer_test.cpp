// The own PNG writer: pictures of every shape read back through libpng pixel for pixel, every
// row filter put to use, and text screens within twice the size libpng makes of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>

#include <random>
#include <set>
#include <string>

#include "platform/host/png_writer.hpp"
#include "tests/platform_vga/png_reader.hpp"
#include "tests/platform_vga/vga_fixture.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::test {
namespace {

// Pixels are appended row by row, so (x, y) lands at index y * width + x. The mask clears the top
// byte because the frames read back hold 0x00RRGGBB and are compared as whole words.
host::Frame MakeFrame(int width, int height, const std::function<uint32_t(int, int)>& pixel) {
  host::Frame f;
  f.width = width;
  f.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) f.pixels.push_back(pixel(x, y) & 0xFFFFFF);
  return f;
}

// Depends on the coordinates alone, so a picture is the same on each run and Noise(x, 0) gives a
// row that can be repeated. The unsigned products simply wrap.
uint32_t Noise(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ h >> 15;
}

// The IHDR fields and the filter type of each row, from the file's own chunks.
struct PngLayout {
  // Stays -1 when no IHDR chunk turns up.
  int bit_depth = -1, colour_type = -1;
  std::vector<int> filters;
};

// PNG stores its integers most significant byte first. Each byte is widened before its shift, as a
// promoted int would have its sign bit reached by a byte of 80h or more.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Walks the chunks, joins the bodies of all IDAT chunks, since one zlib stream may be split over
// several, and inflates the result. If that fails, filters stays empty and the callers' check of
// its size fails.
PngLayout Layout(const std::vector<uint8_t>& file) {
  PngLayout l;
  std::vector<uint8_t> idat;
  uint32_t width = 0, height = 0;
  // The first chunk follows the 8-byte signature. A chunk takes at least 12 bytes: length, type
  // and CRC of 4 each around an empty body.
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t n = Be32(file, at);
    const std::string type(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8);
    const auto body = file.begin() + static_cast<long>(at) + 8;
    if (type == "IHDR") {
      width = Be32(file, at + 8);
      height = Be32(file, at + 12);
      l.bit_depth = file[at + 16];
      l.colour_type = file[at + 17];
    }
    if (type == "IDAT") idat.insert(idat.end(), body, body + n);
    // n counts the body alone: an IHDR of 13 bytes at 8 puts the next chunk at 33.
    at += 12 + n;
  }
  // A filter byte, then three bytes a pixel: 300 pixels make rows of 901 bytes. This holds for
  // 8-bit RGB only.
  const size_t row = 3 * size_t{width} + 1;
  std::vector<uint8_t> raw(row * height);
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, idat.data(), idat.size()) != Z_OK || size != raw.size()) return l;
  for (size_t y = 0; y < height; ++y) l.filters.push_back(raw[y * row]);
  return l;
}

// Each picture gets a machine of its own, so no register or cell carries over to the next.
host::Frame TextScreen(const std::function<void(VgaMachine&)>& setup) {
  VgaMachine v;
  setup(v);
  return v.Render();
}

struct PictureCase {
  const char* name;
  host::Frame frame;
};

TEST(PngWriter, EveryShapeReadsBackPixelForPixel) {
  std::mt19937 rng(11);
  std::vector<uint32_t> one_row(640);
  for (uint32_t& p : one_row) p = rng() & 0xFFFFFF;
  const PictureCase cases[] = {
      {"one pixel", MakeFrame(1, 1, [](int, int) { return 0xA5C3E1u; })},
      {"one column", MakeFrame(1, 300, [](int, int y) { return Noise(0, y); })},
      {"one row", MakeFrame(300, 1, [](int x, int) { return Noise(x, 0); })},
      {"noise past 64 KB", MakeFrame(300, 200, Noise)},
      {"a uniform area of 2.3 MB", MakeFrame(1024, 768, [](int, int) { return 0x0000AAu; })},
      {"all rows equal", MakeFrame(640, 480, [&](int x, int) { return one_row[static_cast<size_t>(x)]; })},
      {"a horizontal ramp", MakeFrame(256, 64, [](int x, int) { return static_cast<uint32_t>(x * 0x010101); })},
      {"a diagonal ramp", MakeFrame(200, 200, [](int x, int y) { return static_cast<uint32_t>(((x + y) & 0xFF) << 8 | (x & 0xFF)); })},
      {"a smooth surface", MakeFrame(256, 256, [](int x, int y) { return static_cast<uint32_t>((x * y / 256) << 16 | (x + 2 * y) / 3); })},
      {"ramps with noise", MakeFrame(256, 128, [](int x, int y) { return static_cast<uint32_t>((x + y) * 0x010101) ^ (Noise(x, y) & 0x030303); })},
      {"a text screen", TextScreen([](VgaMachine& v) { for (int a = 0; a < 2000; ++a) v.SetCell(a, static_cast<uint8_t>(a), static_cast<uint8_t>(a * 7)); })},
  };
  // Gathered over all the pictures, since no single one has to bring out all five filters.
  std::set<int> filters_used;
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = host::EncodePng(c.frame);
    const host::Frame back = ReadPngPixels(file);
    EXPECT_EQ(back.width, c.frame.width);
    EXPECT_EQ(back.height, c.frame.height);
    EXPECT_TRUE(back.pixels == c.frame.pixels);
    const PngLayout layout = Layout(file);
    EXPECT_EQ(layout.bit_depth, 8);
    EXPECT_EQ(layout.colour_type, 2);  // RGB, as the snapshots always were
    ASSERT_EQ(layout.filters.size(), static_cast<size_t>(c.frame.height));
    filters_used.insert(layout.filters.begin(), layout.filters.end());
  }
  EXPECT_EQ(filters_used, (std::set<int>{0, 1, 2, 3, 4}));  // None, Sub, Up, Average, Paeth
}

// Rows 0-9 are identical, and so are rows 10-19, so Up turns a repeated row into zeros. Rows 0 and
// 10 have no equal row above them and are left out of the check.
TEST(PngWriter, RowsLikeTheOneAboveAreFilteredUp) {
  const host::Frame f = MakeFrame(50, 20, [](int x, int y) { return y < 10 ? Noise(x, 0) : Noise(x, 1); });
  const PngLayout layout = Layout(host::EncodePng(f));
  ASSERT_EQ(layout.filters.size(), 20u);
  for (size_t y : {1, 2, 9, 11, 19}) EXPECT_EQ(layout.filters[y], 2) << y;
}

TEST(PngWriter, TextScreensAreWithinTwiceLibpngsSize) {
  const PictureCase cases[] = {
      {"80x25 of white A on blue", TextScreen([](VgaMachine& v) { for (int a = 0; a < 2000; ++a) v.SetCell(a, 'A', 0x1F); })},
      {"80x25 of mixed text", TextScreen([](VgaMachine& v) {
         const char* text = "The quick brown fox jumps over the lazy dog; 0123456789 (with punctuation). ";
         // The text repeats every 77 cells, not 80, so each row starts three characters further
         // on. The first and last rows (cells 0-79 and 1920-1999) get the other attribute.
         for (int a = 0; a < 2000; ++a) v.SetCell(a, static_cast<uint8_t>(text[a % 77]), a < 80 || a >= 1920 ? 0x70 : 0x07);
       })},
      {"80x50 of every character and colour", TextScreen([](VgaMachine& v) {
         // The 8-line font fits 50 rows into 400 lines, hence 4000 cells below.
         v.Int10(0x1112);
         for (int a = 0; a < 4000; ++a) v.SetCell(a, static_cast<uint8_t>(a), static_cast<uint8_t>(a / 7));
       })},
      {"an empty screen", TextScreen([](VgaMachine&) {})},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> ours = host::EncodePng(c.frame), theirs = LibpngEncode(c.frame);
    // An empty result means libpng failed, which would leave no size to compare with.
    ASSERT_FALSE(theirs.empty());
    EXPECT_LE(ours.size(), 2 * theirs.size()) << "libpng: " << theirs.size();
    EXPECT_TRUE(ReadPngPixels(ours).pixels == c.frame.pixels);
  }
}

// What a failed write went to stays when it is no regular file (a FIFO here; a device node
// such as /dev/full alike): only a half picture in a file of its own is removed.
TEST(PngWriter, AFailedWriteLeavesTheFifoItWentTo) {
  TempDir dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The child must still be writing when the reader closes. A picture that fitted into the pipe
  // could be written without an error.
  const host::Frame noise = MakeFrame(300, 300, Noise);  // far more than the pipe holds
  // Opening a FIFO for writing blocks until a reader opens it, so writer and reader need a process
  // each.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGPIPE would kill the child before WritePng could report the failed write.
    std::signal(SIGPIPE, SIG_IGN);
    std::string error;
    const bool written = host::WritePng(noise, fifo, error);
    ::_exit(!written && error == fifo + ": write failed" ? 0 : 1);
  }
  const int reader = ::open(fifo.c_str(), O_RDONLY);  // the writer's open goes on now
  char some[16];
  // Waits for the first bytes, so the close below falls into the middle of the write.
  EXPECT_GT(::read(reader, some, sizeof some), 0);
  ::close(reader);  // and its next write fails
  int status = 0;
  // Once the child has ended, whatever WritePng does to the path is done, and the stat below sees
  // the final state.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  struct stat st {};
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace quirn::test
