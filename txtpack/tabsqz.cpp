/*
 * Runs one packing job from command line to closing statistics: arguments are checked and turned
 * into the settings, then lines flow from the reader through packing into the writer. Whole lines
 * in the reader's window take the quick way; a line that cannot goes singly through ReadLine,
 * PackLine and WriteLine, after which the quick way is tried again. Both ways share reader and
 * writer, so the output keeps the input's order.
 */
#include "txtpack/tabsqz.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "common/same_file.hpp"
#include "common/string_helpers.hpp"
#include "platform/machine.hpp"
#include "txtpack/line_reader/buffered_reader.hpp"
#include "txtpack/line_writer.hpp"
#include "txtpack/pack_line.hpp"
#include "txtpack/pack_window_lines.hpp"
#include "txtpack/line_reader/read_line.hpp"
#include "txtpack/statistics.hpp"
#include "txtpack/tabsqz_options.hpp"
#include "txtpack/tabsqz_state.hpp"

namespace quirn::txtpack {
namespace {

constexpr uint16_t kInputBufferSize = 16384;

constexpr std::string_view kBanner = "\nTABSQZ V1.3  (c) Quirn tools, text packer\r\n";

// Three pieces, each written with CR LF behind it; the lines inside a piece are split by LF CR.
constexpr std::string_view kUsage[] = {
    "\tReduces the size of textfiles by replacing SPACE-sequences with\n\r"
    "\tequivalent TABs and removing TABs/SPACEs from the end of lines.\n\r",
    "commandline:\tTABSQZ <infile> <outfile> [/<Level>] [/C|/L]\n\r"
    " <Level> : what TABSQZ is allowed to change:\n\r"
    "\t0: don't compress at all, but convert TABs to SPACEs -> losless\n\r"
    "\t1: replace SPACE-sequences w/ TABs -> losless (DEFAULT)",
    "\t2: process ASCII-255 like SPACE, else the same as Level 1 -> losless\n\r"
    "\t3: skip empty lines, else the same as Level 2 -> lossy\n\r"
    " /C|/L : terminate a line with a single CR|LF, instead of CR+LF",
};

// Indexed by TabSqzState::LineEndMode, so the order must match the LineEnd values: 0 is CR LF, 1
// CR, 2 LF.
constexpr std::string_view kLineEnds[] = {"\r\n", "\r", "\n"};

// Length is tested after packing, so a line that packing emptied counts as empty too. With
// LineEndMode 1, an empty line gives a lone CR at Level 2 and nothing at Level 3.
void WriteLine(LineWriter& out, const LongString& line, const TabSqzState& state) {
  if (line.Length() > 0) out.Write(line.View());
  if (line.Length() == 0 && state.Level == 3) return;
  out.Write(kLineEnds[state.LineEndMode]);
}

}  // namespace

int TabSqzMain(Machine& m, const std::vector<std::string>& args) {
  Runtime& rt = m.runtime;
  TabSqzState state;

  rt.Write(kBanner);
  if (args.size() < 2) {
    for (std::string_view piece : kUsage) rt.WriteLn(piece);
    return 0;
  }
  // A name is held in 255 characters; a longer one would be cut to the name of another file.
  for (const auto& [arg, which] : {std::pair{&args[0], "Infile"}, std::pair{&args[1], "Outfile"}}) {
    if (arg->size() > ShortString::kMaxLength) {
      rt.WriteLn(std::string("ERROR: ") + which + " name longer than 255 characters!");
      return 1;
    }
  }
  state.InName = UpperCaseCopy(ShortString(args[0]));
  state.OutName = UpperCaseCopy(ShortString(args[1]));

  if (auto message = ReadOptions(std::vector<std::string>(args.begin() + 2, args.end()), state)) {
    rt.WriteLn(*message);
    return 1;
  }
  // Must come before Rewrite, which would empty the input if both names meant one file.
  if (NamesOneFile(m, state.InName, state.OutName)) {
    rt.WriteLn("ERROR: Infile and outfile must be different!");
    return 1;
  }

  BufferedReader reader(m, state.InName, kInputBufferSize, nullptr, 0, true);
  BinaryFile output(m);
  output.Assign(state.OutName.Str());
  output.Rewrite();
  rt.CheckIO();

  rt.Write("-Compressing '" + state.InName.Str() + "' to '" + state.OutName.Str() + "' with Level " +
           std::to_string(state.Level) + "...");
  {
    LineWriter writer(rt, output);
    LongString line;
    while (!reader.AtEnd) {
      // The last line's string goes back first, since PackWindowLines stops when the heap is
      // short.
      line.Release();
      if (PackWindowLines(reader, writer, state.Level, kLineEnds[state.LineEndMode])) continue;
      ReadLine(line, reader);
      // Null differs from empty: an empty line is still written, a null one ends the loop.
      if (line.IsNull()) break;
      // At Level 0 the line goes out just as ReadLine gave it.
      if (state.Level > 0) PackLine(line, state.Level);
      WriteLine(writer, line, state);
    }
    // Needed before FileSize below, which would otherwise miss the bytes still in the writer's
    // block.
    writer.Flush();
  }

  const auto out_size = static_cast<int32_t>(output.FileSize());
  rt.CheckIO();
  rt.Write(StatisticsText(reader.Size, out_size));

  reader.Done();
  output.Close();
  rt.CheckIO();
  return 0;
}

}  // namespace quirn::txtpack
