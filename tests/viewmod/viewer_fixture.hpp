#pragma once
// Self-viewing files made the way SELFSHOW makes them (the module file, the compressed text
// behind it, the FileInformation patched), and a viewer run on them in this process: the start
// and single passes of the main loop driven by the test, keys pressed on the machine's
// keyboard between passes, and the screen read back as the scan-out shows it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.hpp"
#include "tests/support/test_support.hpp"
#include "viewmod/viewer_state.hpp"
#include "platform/drivers/mouse_driver.hpp"
#include "platform/hardware/vga/vga.hpp"

namespace quirn::test {

std::string CompressedStream(const std::string& text);
// The module file with `stream` behind it and a FileInformation of (module size, text_size).
std::string SelfViewingFile(const std::string& stream, uint16_t text_size);
std::string SelfViewingFile(const std::string& text);
// Offset of the configuration block in the module file.
uint32_t ConfigBlockOffset();

class ViewerRun {
 public:
  // Writes `file` into a temporary folder; the machine runs it with the virtual clock.
  explicit ViewerRun(const std::string& file, std::map<std::string, std::string> settings = {});
  ~ViewerRun();

  // The start-up; the exit code when the program ended in it.
  std::optional<int> Start();
  // One pass of the main loop; the exit code when the program ended in it (emergency exit,
  // run-time error, or the end asked for, after the end procedure).
  std::optional<int> Pass();
  // Passes until the end or `limit` passes.
  std::optional<int> Passes(int count);
  // Key down or up now, by make code (extended for the grey keys).
  void Down(uint8_t code, bool extended = false);
  void Up(uint8_t code, bool extended = false);
  // The mouse moved to driver coordinates, a button (0 left, 1 right, 2 middle) down or up.
  void MouseTo(int x, int y) { m_->mouse.HostMoveTo(x, y); }
  void Button(int button, bool down) { m_->mouse.HostButton(button, down); }
  // Down, then `hold_passes` passes, then up.
  void Press(uint8_t code, bool extended = false, int hold_passes = 1);
  // Runs `f` at the first timer tick at or after `micros` of machine time, from the BIOS
  // timer's user hook: for keys that must come while the start-up waits.
  void At(uint64_t micros, std::function<void()> f);
  // The end procedures, as at the end of the program; the exit code given.
  int End(int code = 0);

  // The scan-out: one string per character row (raw CP437 bytes), and the attributes.
  std::vector<std::string> Rows();
  std::vector<std::string> Attributes();
  uint8_t Crtc(int index) const { return m_->vga.crtc().Register(index); }
  int LineCompare() const { return m_->vga.crtc().LineCompare(); }
  uint16_t StartAddress() const { return m_->vga.crtc().StartAddress(); }
  int PresetRowScan() const { return Crtc(0x08) & 0x1F; }

  Machine& machine() { return *m_; }
  viewmod::ViewerState& state() { return *state_; }
  const std::string& Output() const { return out_.Text(); }

 private:
  std::optional<int> Guarded(const std::function<void()>& f);

  TempDir dir_;
  StringOutputSink out_;
  std::unique_ptr<Machine> m_;
  std::shared_ptr<viewmod::ViewerState> state_;
  bool ended_ = false;
  std::vector<std::pair<uint64_t, std::function<void()>>> events_;
  bool hooked_ = false;
};

}  // namespace quirn::test
