#include "txtpack/pack_window_lines.hpp"

#include "platform/runtime/binary_file.hpp"
#include "tests/txtpack/txtpack_fixture.hpp"
#include "txtpack/line_reader/buffered_reader.hpp"
#include "txtpack/line_reader/read_line.hpp"
#include "txtpack/pack_line.hpp"

namespace quirn::txtpack {
namespace {

struct PackWindowLinesTest : TxtpackFixture {
  int quick_calls = 0;  // calls of the quick way that packed lines

  // IN.TXT packed through a window of `window` bytes into `name`, each line by ReadLine and
  // PackLine, or by the quick way wherever it takes the line. The heap holds only the window
  // between lines.
  std::string Pack(Machine& mm, uint16_t window, uint8_t level, bool quick, const std::string& name) {
    const std::string_view line_end = level == 2 ? "\n" : "\r\n";
    BufferedReader reader(mm, "IN.TXT", window, nullptr, 0, true);
    BinaryFile output(mm);
    output.Assign(name);
    output.Rewrite();
    {
      LineWriter writer(mm.runtime, output);
      LongString line;
      while (!reader.AtEnd) {
        line.Release();
        EXPECT_EQ(mm.runtime.heap().Used(), (reader.BufSize + 7u) / 8 * 8);
        if (quick && PackWindowLines(reader, writer, level, line_end)) {
          ++quick_calls;
          continue;
        }
        ReadLine(line, reader);
        if (line.IsNull()) break;
        if (level > 0) PackLine(line, level);
        if (line.Length() > 0) writer.Write(line.View());
        if (line.Length() > 0 || level != 3) writer.Write(line_end);
      }
      writer.Flush();
    }
    EXPECT_EQ(reader.Pos, reader.Size);
    reader.Done();
    output.Close();
    return test::ReadFile(dir / name);
  }
};

// Windows from 17 bytes up put line ends, CR LF pairs and blank runs across every window edge;
// the smaller heap cuts lines at 1542 characters.
TEST_F(PackWindowLinesTest, WritesWhatReadLineAndPackLineWrite) {
  std::mt19937 rng(11);
  for (int round = 0; round < 12; ++round) {
    test::WriteFile(dir / "in.txt", RandomText(rng, 1 + rng() % 30000, 2000));
    for (const uint32_t heap : {0u, 16384u + 100 + 3000}) {
      auto mm = MakeMachine({}, heap);
      for (const uint16_t window : {17, 40, 97, 1000, 16384}) {
        for (uint8_t level = 0; level <= 3; ++level) {
          quick_calls = 0;
          const std::string by_lines = Pack(*mm, window, level, false, "LINES.TXT");
          EXPECT_EQ(Pack(*mm, window, level, true, "QUICK.TXT"), by_lines)
              << "round " << round << " heap " << heap << " window " << window << " level " << int{level};
          if (window >= 97) {
            EXPECT_GT(quick_calls, 0);
          }
        }
      }
    }
  }
}

// A run of blanks is packed only where a TAB stands for two blanks or more, and the quick way
// looks only there and at TABs: runs of every length from every column, alone or with a TAB in
// or behind them, on lines that start at every place of the window's 64-byte blocks.
TEST_F(PackWindowLinesTest, PacksEveryRunFromEveryColumnAsPackLineDoes) {
  for (const std::string tail : {"x", "\tx", " \t x", "", " "}) {
    std::string in;
    for (uint32_t column = 0; column < 20; ++column) {
      for (uint32_t blanks = 1; blanks <= 19; ++blanks) {
        // A short first line moves the next one's start through the block.
        in += std::string((column + blanks) % 64, 'a') + "\n";
        in += std::string(column, 'b') + std::string(blanks, ' ') + tail + " y" + std::string(blanks, ' ') + "z\n";
      }
    }
    test::WriteFile(dir / "in.txt", in);
    auto mm = MakeMachine();
    for (const uint8_t level : {1, 2}) {
      quick_calls = 0;
      const std::string by_lines = Pack(*mm, 16384, level, false, "LINES.TXT");
      EXPECT_EQ(Pack(*mm, 16384, level, true, "QUICK.TXT"), by_lines) << "tail \"" << tail << "\" level " << int{level};
      EXPECT_GT(quick_calls, 0);
    }
  }
}

}  // namespace
}  // namespace quirn::txtpack
