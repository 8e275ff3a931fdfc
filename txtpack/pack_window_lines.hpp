#pragma once
// The packer's quick way for the lines that lie wholly inside the reader's window: each is
// packed from the window straight into the writer's block, with no heap string, and comes out
// exactly as ReadLine, PackLine and the writing of one line would give it.
#include <cstdint>
#include <string_view>

#include "txtpack/line_reader/text_reader.hpp"
#include "txtpack/line_writer.hpp"

namespace quirn::txtpack {

// Reads, packs as Level asks and writes the next lines, each with `line_end` (one or two bytes;
// none for an empty line at Level 3), while they lie wholly in the window. Stops before the
// first line that needs ReadLine: it reaches beyond the window or the line limit, the heap is
// short, or the writer's block has no room for the line before it is packed. False when that is
// the next line.
bool PackWindowLines(TextReader& reader, LineWriter& writer, uint8_t Level, std::string_view line_end);

}  // namespace quirn::txtpack
