/*
 * Checks byte-by-byte reading through a window that is refilled from a DOS file, and the same
 * reading over a block of memory. Start is the file offset of the window's first byte and Index
 * counts from 1 inside it, so the next byte lies at Start + Index - 1. Reads and seeks stay in the
 * window while they can and otherwise load another one. The constructor's last argument decides
 * whether a failure halts the program with a run-time error or is left in ErrorCode, and Done
 * closes the reader and gives its heap memory back.
 */
#include "txtpack/line_reader/buffered_reader.hpp"

#include <regex>

#include "tests/txtpack/txtpack_fixture.hpp"
#include "txtpack/line_reader/memory_reader.hpp"

namespace quirn::txtpack {
namespace {

using BufferedReaderTest = TxtpackFixture;

// Each run of 26 bytes holds every letter once, and the next run is shifted by one, so the text
// repeats only after 676 bytes. Neither 1000 nor 16384 is a multiple of that, so a window loaded
// from the wrong place shows up as wrong letters.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return s;
}

// Stops on AtEnd alone and does not look at ErrorCode, so AtEnd has to turn true together with the
// last byte; one read later, a stray zero byte would be appended.
std::string ReadAll(TextReader& r) {
  std::string got;
  while (!r.AtEnd) {
    uint8_t c = 0;
    r.ReadChar(c);
    got += static_cast<char>(c);
  }
  return got;
}

TEST_F(BufferedReaderTest, AnEmptyFileIsAtItsEndAtOnce) {
  test::WriteFile(dir / "empty.txt", "");
  BufferedReader r(*m, "EMPTY.TXT", 16384, nullptr, 0, true);
  EXPECT_TRUE(r.Opened);
  EXPECT_TRUE(r.AtEnd);
  EXPECT_EQ(r.Size, 0);
  r.Done();
  EXPECT_FALSE(r.Opened);
  EXPECT_EQ(m->runtime.heap().Used(), 0u);
}

TEST_F(BufferedReaderTest, ReadsFilesAroundTheWindowSize) {
  // At 16384 and 3 * 16384 the file ends exactly with a full window, so the end must be known
  // without trying another refill; 16385 leaves a single byte for the second window.
  for (size_t size : {1u, 16383u, 16384u, 16385u, 3u * 16384u, 40000u}) {
    const std::string text = Pattern(size);
    test::WriteFile(dir / "in.txt", text);
    BufferedReader r(*m, "IN.TXT", 16384, nullptr, 0, true);
    std::string got;
    while (!r.AtEnd) {
      uint8_t c = 0;
      r.ReadChar(c);
      got += static_cast<char>(c);
      EXPECT_EQ(r.AtEnd, got.size() == size) << size;  // true exactly with the last byte
    }
    EXPECT_EQ(got, text) << size;
    EXPECT_EQ(r.ErrorCode, 0) << size;
    r.Done();
  }
}

TEST_F(BufferedReaderTest, AReadPastTheDataIsError100) {
  test::WriteFile(dir / "in.txt", "ab");
  BufferedReader r(*m, "IN.TXT", 16384, nullptr, 0, false);
  uint8_t c = 'x';
  r.ReadChar(c);
  r.ReadChar(c);
  EXPECT_TRUE(r.AtEnd);
  c = 'x';
  r.ReadChar(c);
  // A failed read leaves the caller's variable and the position as they were.
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(r.ErrorCode, 100);
  EXPECT_EQ(r.Pos, 2);
}

TEST_F(BufferedReaderTest, SeeksInsideBeyondAndBeforeTheWindow) {
  const std::string text = Pattern(100000);
  test::WriteFile(dir / "in.txt", text);
  BufferedReader r(*m, "IN.TXT", 1000, nullptr, 0, true);
  auto next = [&] {
    uint8_t c = 0;
    r.ReadChar(c);
    return static_cast<char>(c);
  };

  // Step back by one right after a refill: still inside the new window.
  for (int i = 0; i < 1001; ++i) next();
  // The first window held bytes 0 to 999, so the 1001st read loaded the next one and Pos is now
  // 1001.
  EXPECT_EQ(r.Start, 1000);
  r.Seek(r.Pos - 1);
  EXPECT_EQ(r.Start, 1000);
  EXPECT_EQ(next(), text[1000]);

  // Up to the window's end the file is not touched; the next read refills.
  r.Seek(2000);
  // Start is still 1000, and 1000 + 1001 - 1 = 2000, one past the window's last byte.
  EXPECT_EQ(r.Index, 1001);
  EXPECT_EQ(next(), text[2000]);
  EXPECT_EQ(r.Start, 2000);

  // Far forward.
  r.Seek(50000);
  EXPECT_EQ(next(), text[50000]);
  EXPECT_EQ(r.Start, 50000);

  // Backward: the target sits BufSize / BackDivisor bytes into the new window.
  r.Seek(30000);
  // 1000 / 2 = 500, so the window starts at 29501 and bytes before the target are at hand for
  // further steps back.
  EXPECT_EQ(r.Start, 30000 - 500 + 1);
  EXPECT_EQ(r.Index, 500);
  EXPECT_EQ(next(), text[30000]);
  r.Seek(29600);  // still inside
  EXPECT_EQ(r.Start, 29501);
  EXPECT_EQ(next(), text[29600]);

  r.BackDivisor = 4;
  r.Seek(10000);
  EXPECT_EQ(r.Start, 10000 - 250 + 1);
  EXPECT_EQ(next(), text[10000]);

  // Near the start the window begins at 0.
  r.Seek(100);
  // 100 - 250 + 1 would be negative, so the start is held at 0.
  EXPECT_EQ(r.Start, 0);
  EXPECT_EQ(next(), text[100]);

  r.Seek(99999);
  EXPECT_FALSE(r.AtEnd);
  EXPECT_EQ(next(), text[99999]);
  EXPECT_TRUE(r.AtEnd);
  r.Seek(100000);
  EXPECT_TRUE(r.AtEnd);
  r.Done();
}

TEST_F(BufferedReaderTest, StartsAtTheGivenPositionAndUsesACallersBuffer) {
  const std::string text = Pattern(5000);
  test::WriteFile(dir / "in.txt", text);
  std::vector<uint8_t> own(512);
  {
    BufferedReader r(*m, "IN.TXT", 512, own.data(), 4000, true);
    EXPECT_EQ(m->runtime.heap().Used(), 0u);
    EXPECT_EQ(ReadAll(r), text.substr(4000));
    // The second window overwrote the first in the caller's buffer: 4000 + 512 = 4512.
    EXPECT_EQ(std::string(own.begin(), own.begin() + 8), text.substr(4512, 8));
    r.Done();
  }
  EXPECT_EQ(m->runtime.heap().Used(), 0u);
}

TEST_F(BufferedReaderTest, TheWindowShrinksToWhatTheHeapHas) {
  test::WriteFile(dir / "in.txt", Pattern(20000));
  struct Case {
    uint32_t heap;
    uint16_t want_buf;  // 0: no buffer can be had
  };
  // The reader leaves 100 bytes of the heap free and takes the rest, up to the size asked for:
  // 1000 gives 900. It needs at least 2 bytes, so 102 is just enough and 101 is not; with 50 the
  // subtraction must not wrap round to a huge size.
  const Case cases[] = {{16484, 16384}, {16483, 16383}, {1000, 900}, {102, 2}, {101, 0}, {50, 0}};
  for (const auto& c : cases) {
    auto mm = MakeMachine({}, c.heap);
    BufferedReader r(*mm, "IN.TXT", 16384, nullptr, 0, false);
    if (c.want_buf == 0) {
      EXPECT_FALSE(r.Opened) << c.heap;
      EXPECT_EQ(r.ErrorCode, 203) << c.heap;
      // The failed reader keeps no file open: the name can be deleted and created at once.
      EXPECT_EQ(mm->dos.Delete("IN.TXT"), 0) << c.heap;
      // Delete has removed the file, and the next case needs it again.
      test::WriteFile(dir / "in.txt", Pattern(20000));
    } else {
      EXPECT_TRUE(r.Opened) << c.heap;
      EXPECT_EQ(r.BufSize, c.want_buf) << c.heap;
      EXPECT_EQ(ReadAll(r), Pattern(20000)) << c.heap;
      r.Done();
    }
  }
}

TEST_F(BufferedReaderTest, FailuresHaltOrAreRecorded) {
  // Recorded: construction fails with the operating system's code.
  BufferedReader missing(*m, "NOSUCH.TXT", 16384, nullptr, 0, false);
  EXPECT_FALSE(missing.Opened);
  EXPECT_EQ(missing.ErrorCode, 2);
  BufferedReader no_dir(*m, "NODIR\\X.TXT", 16384, nullptr, 0, false);
  EXPECT_EQ(no_dir.ErrorCode, 3);

  // Halting: the run-time error stop with the same code.
  const int code = Run(*m, [](Machine& mm) { BufferedReader r(mm, "NOSUCH.TXT", 16384, nullptr, 0, true); });
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(std::regex_match(console.Text(), std::regex("Runtime error 2 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
      << console.Text();

  // The file loses its tail after it was opened: the refill finds no data.
  console.Clear();
  test::WriteFile(dir / "shrinks.txt", Pattern(10));
  EXPECT_EQ(Run(*m,
                [&](Machine& mm) {
                  BufferedReader r(mm, "SHRINKS.TXT", 4, nullptr, 0, true);
                  test::WriteFile(dir / "shrinks.txt", Pattern(2));
                  uint8_t c = 0;
                  // The window holds 4 bytes, so the fifth read needs a refill at offset 4, beyond
                  // the 2 bytes now in the file.
                  for (int i = 0; i < 5; ++i) r.ReadChar(c);
                }),
            100);
  EXPECT_EQ(console.Text().rfind("Runtime error 100 at ", 0), 0u) << console.Text();

  console.Clear();
  test::WriteFile(dir / "big.txt", Pattern(30000));
  // 90 bytes are less than the 100 the reader leaves free, so no buffer can be had, however small.
  auto small = MakeMachine({}, 90);
  EXPECT_EQ(Run(*small, [](Machine& mm) { BufferedReader r(mm, "BIG.TXT", 16384, nullptr, 0, true); }), 203);
  EXPECT_EQ(small->runtime.heap().Used(), 0u);
}

TEST_F(BufferedReaderTest, AReaderOverMemoryNeedsNoFile) {
  std::string text = "line one\r\nline two";
  MemoryReader r(m->runtime, FarBytes(text.data()), static_cast<uint16_t>(text.size()), false);
  EXPECT_TRUE(r.Opened);
  // The whole text is the one and only window, so a read or seek that leaves it cannot be met by a
  // refill and gives error 100.
  EXPECT_TRUE(r.LastBlock);
  EXPECT_TRUE(r.ExternalBuffer);
  EXPECT_EQ(r.Count, text.size());
  EXPECT_EQ(ReadAll(r), text);
  uint8_t c = 'x';
  r.ReadChar(c);  // would need a refill
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(r.ErrorCode, 100);

  // Cleared by hand so that the later check for 0 speaks only for the seeks and reads after this
  // point.
  r.ErrorCode = 0;
  r.Seek(5);
  EXPECT_FALSE(r.AtEnd);
  EXPECT_EQ(ReadAll(r), text.substr(5));
  r.Seek(0);
  r.ReadChar(c);
  EXPECT_EQ(c, 'l');
  EXPECT_EQ(r.ErrorCode, 0);
  r.Seek(-1);
  EXPECT_EQ(r.ErrorCode, 100);
  r.Done();
  EXPECT_FALSE(r.Opened);
  EXPECT_EQ(m->runtime.heap().Used(), 0u);

  // With no bytes at all the reader must be at its end without trying to read, since here an error
  // would halt.
  MemoryReader empty(m->runtime, FarBytes(), 0, true);
  EXPECT_TRUE(empty.AtEnd);
}

}  // namespace
}  // namespace quirn::txtpack
