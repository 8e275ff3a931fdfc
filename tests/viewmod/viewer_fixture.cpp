/*
 * Builds self-viewing executables and runs the viewer on them inside the test's own process, one
 * pass at a time. A file is the viewer module with a compressed text appended and two fields after
 * its image filled in. ViewerRun writes such a file, starts a headless machine with a virtual
 * clock, and hands out the screen as rows of characters or attributes. Start must come before
 * Pass, and each way the program can end leads through End, which does the closing work once.
 */
#include "tests/viewmod/viewer_fixture.hpp"

#include <cstring>

#include "platform/hardware/vga/vga_render.hpp"
#include "platform/image_size.hpp"
#include "selfshow/compressor/compress_string.hpp"
#include "viewmod/main_loop.hpp"
#include "viewmod/quirnm.hpp"

namespace quirn::test {

namespace {

std::string Module() { return ReadFile(BinPath("quirnm")); }

// Gives 0 when the file holds no executable image.
uint32_t ImageEnd(const std::string& file) {
  const auto image = ExecutableImage([&file](uint32_t offset, std::span<uint8_t> out) {
    // The offset is compared first, so the subtraction cannot wrap below zero.
    if (offset > file.size() || file.size() - offset < out.size()) return false;
    std::memcpy(out.data(), file.data() + offset, out.size());
    return true;
  });
  return image ? image->image_end : 0;
}

// Overwrites bytes that are already there, lowest first: 0x1234 with width 2 is stored as 34 12.
// The string does not grow, so at + width must lie within it.
void PutLe(std::string& s, size_t at, uint32_t v, int width) {
  for (int i = 0; i < width; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

}  // namespace

std::string CompressedStream(const std::string& text) {
  return selfshow::CompressString(text).value_or("");
}

// The text size is separate from the stream, so a test can combine a stream with a size that does
// not match it.
std::string SelfViewingFile(const std::string& stream, uint16_t text_size) {
  std::string file = Module();
  const uint32_t end = ImageEnd(file);
  // The stream is appended last, so the module's size is also the offset at which the stream will
  // start.
  PutLe(file, end + 16, static_cast<uint32_t>(file.size()), 4);
  PutLe(file, end + 20, text_size, 2);
  return file + stream;
}

std::string SelfViewingFile(const std::string& text) {
  return SelfViewingFile(CompressedStream(text), static_cast<uint16_t>(text.size()));
}

// The block follows the 2-byte text size at image end + 20.
uint32_t ConfigBlockOffset() { return ImageEnd(Module()) + 22; }

ViewerRun::ViewerRun(const std::string& file, std::map<std::string, std::string> settings) {
  WriteFile(dir_ / "readme.exe", file);
  MachineOptions o;
  o.settings.Set("CLOCK", "virtual");
  o.settings.Set("DISPLAY", "headless");
  // These come after the defaults, so a test can replace the clock or the display.
  for (const auto& [name, value] : settings) o.settings.Set(name, value);
  o.host_program_path = dir_ / "readme.exe";
  o.console = &out_;
  o.full_screen = true;
  m_ = std::make_unique<Machine>(std::move(o));
  m_->Start();
  state_ = std::make_shared<viewmod::ViewerState>();
}

ViewerRun::~ViewerRun() {
  if (!ended_) End();
}

// Turns a ProgramExit from inside the viewer into its exit code. Other exceptions pass through to
// the test.
std::optional<int> ViewerRun::Guarded(const std::function<void()>& f) {
  try {
    f();
  } catch (const ProgramExit& e) {
    return End(e.code);
  }
  return std::nullopt;
}

// An empty result means that the viewer is running and Pass may be called.
std::optional<int> ViewerRun::Start() {
  std::optional<int> code;
  if (auto ended = Guarded([&] { code = viewmod::StartViewer(*m_, *state_); })) return ended;
  if (code) return End(*code);
  return std::nullopt;
}

std::optional<int> ViewerRun::Pass() {
  bool end = false;
  if (auto ended = Guarded([&] { end = viewmod::Pass(*m_, *state_); })) return ended;
  if (end) {
    // Set before End, because End runs the exit procedures.
    state_->ending.normal_end = true;
    return End(0);
  }
  return std::nullopt;
}

std::optional<int> ViewerRun::Passes(int count) {
  for (int i = 0; i < count; ++i)
    if (auto code = Pass()) return code;
  return std::nullopt;
}

void ViewerRun::Down(uint8_t code, bool extended) { m_->keyboard.Press(KeyCode{code, extended}, m_->clock->NowMicros()); }
void ViewerRun::Up(uint8_t code, bool extended) { m_->keyboard.Release(KeyCode{code, extended}, m_->clock->NowMicros()); }

// With hold_passes 0 the viewer gets the press and the release without a pass between them.
void ViewerRun::Press(uint8_t code, bool extended, int hold_passes) {
  Down(code, extended);
  Passes(hold_passes);
  Up(code, extended);
}

// Runs f at the first timer tick at or after the given time. The vector is hooked once, and events
// due at the same tick run in the order they were added. f must not call At, since adding to
// events_ during the loop would invalidate it.
void ViewerRun::At(uint64_t micros, std::function<void()> f) {
  events_.emplace_back(micros, std::move(f));
  if (hooked_) return;
  hooked_ = true;
  m_->memory.SetVector(0x1C, m_->callbacks.Register([this](Machine& mm, Registers&) {
    const uint64_t now = mm.clock->NowMicros();
    for (auto& [when, what] : events_) {
      if (what && when <= now) {
        // The event is cleared before it runs, so a tick that arrives while f is working does not
        // start it again.
        auto f = std::move(what);
        what = nullptr;
        f();
      }
    }
  }));
}

int ViewerRun::End(int code) {
  if (ended_) return code;
  // Marked first, so that a call from the destructor does not repeat the closing work if an exit
  // procedure throws.
  ended_ = true;
  m_->runtime.RunExitProcs();
  m_->runtime.WritePendingErrorReport();
  return code;
}

std::vector<std::string> ViewerRun::Rows() {
  const host::TextScanout t = ScanOutText(m_->vga, m_->memory, 0);
  std::vector<std::string> rows;
  for (int r = 0; r < t.rows; ++r) {
    std::string row;
    // These are the character codes of the screen memory, one byte per column, not UTF-8.
    for (int c = 0; c < t.columns; ++c) row += static_cast<char>(t.cells[static_cast<size_t>(r * t.columns + c)].character);
    rows.push_back(row);
  }
  return rows;
}

// Each cell gives two hex digits, background first, so column c starts at index 2 * c and
// attribute 0x1F reads "1F".
std::vector<std::string> ViewerRun::Attributes() {
  const host::TextScanout t = ScanOutText(m_->vga, m_->memory, 0);
  std::vector<std::string> rows;
  static const char* digits = "0123456789ABCDEF";
  for (int r = 0; r < t.rows; ++r) {
    std::string row;
    for (int c = 0; c < t.columns; ++c) {
      const uint8_t a = t.cells[static_cast<size_t>(r * t.columns + c)].attribute;
      row += digits[a >> 4];
      row += digits[a & 15];
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace quirn::test
