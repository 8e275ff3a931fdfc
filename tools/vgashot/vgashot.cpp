/*
 * Turns a text script into a picture. VgashotMain reads the whole script, builds one Machine and
 * hands the lines to ApplyScriptLine in order, then renders one frame from the machine's VGA and
 * memory and writes it as a PNG. Each line works on the state the earlier ones left, so their
 * order matters. ApplyScriptLine parses a whole line before it touches the machine, so a malformed
 * line changes nothing itself; it does end the run before a picture is written.
 */
#include "tools/vgashot/vgashot.hpp"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/hardware/vga/vga_render.hpp"
#include "platform/host/png_writer.hpp"
#include "platform/machine.hpp"
#include "platform/hardware/vga/vga.hpp"

namespace quirn::vgashot {

namespace {

constexpr uint16_t kScratchSegment = 0x9000;

constexpr const char* kHelp =
    "usage: vgashot SCRIPT OUT.png\n"
    "\n"
    "Starts a fresh machine in text mode 3 (80x25, 16-line characters, 400 lines, 9-dot\n"
    "cells), applies SCRIPT line by line, runs one frame and writes it 1:1 as a PNG\n"
    "(720x400 with 9-dot cells, 640x400 with 8-dot cells).\n"
    "\n"
    "Script lines (all numbers hexadecimal, without prefix; '#' starts a comment):\n"
    "  int10 AX BX CX DX          calls INT 10h; ES and DS are 9000h, free for buffers\n"
    "  out PORT VALUE             VALUE of two digits writes a byte; of four, an index/data\n"
    "                             pair as a word (low byte to PORT, high byte to PORT+1)\n"
    "  in PORT                    reads a port (e.g. 3DA resets the attribute flip-flop)\n"
    "  poke SEG:OFF BYTE...       writes bytes to memory\n"
    "  fill SEG:OFF COUNT WORD    writes COUNT words of WORD to memory\n"
    "\n"
    "Example: fill B800:0 7D0 1F41   (the screen full of 'A' in white on blue)\n";

// Shifts the digits in from the left: 1F41 passes through 1, 1F and 1F4. The digit limit also
// bounds the value, so four digits fit the 16-bit casts of the callers. After a bad character
// `value` holds the digits read so far and must not be used.
bool ParseHex(const std::string& s, size_t max_digits, uint32_t& value) {
  if (s.empty() || s.size() > max_digits) return false;
  value = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    value = value << 4 | static_cast<uint32_t>(d);
  }
  return true;
}

struct Words {
  std::vector<std::string> w;
  // A missing word fails just like a malformed one, so callers need no separate bounds check.
  bool Hex(size_t i, size_t max_digits, uint32_t& v) const { return i < w.size() && ParseHex(w[i], max_digits, v); }
};

// The words of a line, split at the C locale's white space.
std::vector<std::string> SplitWords(const std::string& line) {
  constexpr const char* kSpace = " \t\n\v\f\r";
  std::vector<std::string> words;
  for (size_t at = line.find_first_not_of(kSpace); at != std::string::npos; at = line.find_first_not_of(kSpace, at)) {
    const size_t end = line.find_first_of(kSpace, at);
    // For the last word `end` is npos: substr then takes the rest of the line, and the next
    // search, starting at npos, finds nothing and ends the loop.
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

void Put(std::FILE* to, const std::string& text) { std::fwrite(text.data(), 1, text.size(), to); }

// Splits at the first colon; a second one fails as a bad digit of the offset. `p` is set only when
// both halves parse.
bool ParseFarPtr(const std::string& s, FarPtr& p) {
  const auto colon = s.find(':');
  uint32_t seg, off;
  if (colon == std::string::npos || !ParseHex(s.substr(0, colon), 4, seg) || !ParseHex(s.substr(colon + 1), 4, off))
    return false;
  p = FarPtr{static_cast<uint16_t>(seg), static_cast<uint16_t>(off)};
  return true;
}

}  // namespace

bool ApplyScriptLine(Machine& m, const std::string& raw, std::string& error) {
  // The '#' cuts the line wherever it stands, even inside a word. Without one, find gives npos and
  // the whole line is kept; a line with nothing before the '#' has no words and succeeds.
  std::string line = raw.substr(0, raw.find('#'));
  Words words{SplitWords(line)};
  if (words.w.empty()) return true;
  const std::string& op = words.w[0];
  const size_t args = words.w.size() - 1;
  if (op == "int10") {
    uint32_t ax, bx, cx, dx;
    if (args != 4 || !words.Hex(1, 4, ax) || !words.Hex(2, 4, bx) || !words.Hex(3, 4, cx) || !words.Hex(4, 4, dx)) {
      error = "int10 takes four hexadecimal words: AX BX CX DX";
      return false;
    }
    Registers r;
    r.ax = static_cast<uint16_t>(ax);
    r.bx = static_cast<uint16_t>(bx);
    r.cx = static_cast<uint16_t>(cx);
    r.dx = static_cast<uint16_t>(dx);
    // `r` is dropped after the call, so a script gets only the effects of the interrupt on the
    // machine, not its results.
    r.es = r.ds = kScratchSegment;
    m.Interrupt(0x10, r);
    return true;
  }
  if (op == "out") {
    uint32_t port, value;
    // The number of digits, not the value, picks the width: 02 is a byte and 0002 a word. One or
    // three digits are refused because they would leave the width open.
    if (args != 2 || !words.Hex(1, 4, port) || !ParseHex(words.w[2], 4, value) ||
        (words.w[2].size() != 2 && words.w[2].size() != 4)) {
      error = "out takes a port and a value of two (byte) or four (word) hexadecimal digits";
      return false;
    }
    if (words.w[2].size() == 2) m.Out(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
    else m.OutWord(static_cast<uint16_t>(port), static_cast<uint16_t>(value));
    return true;
  }
  if (op == "in") {
    uint32_t port;
    if (args != 1 || !words.Hex(1, 4, port)) {
      error = "in takes a hexadecimal port";
      return false;
    }
    // The value read is dropped; the command exists for what the read does to the device.
    m.In(static_cast<uint16_t>(port));
    return true;
  }
  if (op == "poke") {
    FarPtr p;
    if (args < 2 || !ParseFarPtr(words.w[1], p)) {
      error = "poke takes SEG:OFF and one or more bytes";
      return false;
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 2; i < words.w.size(); ++i) {
      uint32_t b;
      if (!words.Hex(i, 2, b)) {
        error = "poke: '" + words.w[i] + "' is not a hexadecimal byte";
        return false;
      }
      bytes.push_back(static_cast<uint8_t>(b));
    }
    m.memory.WriteBlock(p, bytes);
    return true;
  }
  if (op == "fill") {
    FarPtr p;
    uint32_t count, word;
    // Five digits are let through only so that 10000 can be written; the comparison then refuses
    // anything above it.
    if (args != 3 || !ParseFarPtr(words.w[1], p) || !words.Hex(2, 5, count) || count > 0x10000 ||
        !words.Hex(3, 4, word)) {
      error = "fill takes SEG:OFF, a count of words (at most 10000) and a word, in hexadecimal";
      return false;
    }
    // The offset step is cut to 16 bits: from i = 8000h on, 2 * i starts again at 0 and the same
    // words are written once more. In the help's example the last i is 7CFh, which gives offset
    // F9Eh, the last of the 2000 cells.
    for (uint32_t i = 0; i < count; ++i) m.memory.Write16(p + static_cast<uint16_t>(2 * i), static_cast<uint16_t>(word));
    return true;
  }
  error = "unknown command '" + op + "' (int10, out, in, poke, fill)";
  return false;
}

// The lines of the file at `path` without their line ends; false when it cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::FILE* in = std::fopen(path.c_str(), "r");
  if (!in) return false;
  char* buffer = nullptr;
  size_t capacity = 0;
  // getline reuses and enlarges the one buffer, which is therefore freed once after the loop. It
  // returns -1 both at the end of the file and on an error.
  for (ssize_t n; (n = ::getline(&buffer, &capacity, in)) >= 0;) {
    lines.emplace_back(buffer, static_cast<size_t>(n));
    if (lines.back().ends_with('\n')) lines.back().pop_back();
  }
  std::free(buffer);
  // Tells a read error from a normal end, and has to be asked before fclose ends the stream's
  // life.
  const bool read = !std::ferror(in);
  std::fclose(in);
  return read;
}

// Returns 2 for a wrong number of arguments and 1 when reading the script, applying it, rendering
// or writing fails.
int VgashotMain(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kHelp, out);
    // A full or closed standard output is a write that failed, as for --version.
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
  }
  if (args.size() != 2) {
    std::fputs(kHelp, err);
    return 2;
  }
  std::vector<std::string> lines;
  if (!ReadLines(args[0], lines)) {
    Put(err, "vgashot: cannot read " + args[0] + "\n");
    return 1;
  }
  // Declared before the Machine and so destroyed after it, since the options carry only its
  // address.
  StringOutputSink console;
  MachineOptions options;
  options.settings.Set("CLOCK", "virtual");
  options.console = &console;
  options.tty_path = "/dev/null";
  Machine m(options);
  std::string error;
  for (size_t number = 1; number <= lines.size(); ++number) {
    std::string& line = lines[number - 1];
    // ReadLines removes just the '\n', so a script with CRLF line ends still has its '\r' here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!ApplyScriptLine(m, line, error)) {
      Put(err, "vgashot: " + args[0] + ":" + std::to_string(number) + ": " + error + "\n");
      return 1;
    }
  }
  host::Frame frame;
  try {
    // Only std::runtime_error is turned into a message and exit code 1; other exceptions pass on
    // to the caller.
    RenderFrame(m.vga, m.memory, m.vga.FrameNumber(), frame);
  } catch (const std::runtime_error& e) {
    Put(err, std::string("vgashot: ") + e.what() + "\n");
    return 1;
  }
  if (!host::WritePng(frame, args[1], error)) {
    Put(err, "vgashot: " + error + "\n");
    return 1;
  }
  return 0;
}

}  // namespace quirn::vgashot
