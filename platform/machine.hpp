#pragma once
// The virtual PC a program runs on. One per program run; passed by reference, never global.
//
// A program's main():
//   int main(int argc, char** argv) {
//     quirn::Machine m(quirn::Machine::HostOptions(argc, argv));
//     return quirn::RunProgram(m, quirn::cfgcomp::QuirnCfgMain);
//   }
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"
#include "platform/dos/dos_services.hpp"
#include "platform/host/display.hpp"
#include "platform/host/input_script.hpp"
#include "platform/interrupts.hpp"
#include "platform/memory.hpp"
#include "platform/ports.hpp"
#include "platform/runtime/output_sink.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/settings.hpp"

namespace quirn {

struct MachineOptions {
  Settings settings;
  std::vector<std::string> args;  // the command-line parameters, without the program name
  std::string host_program_path;  // the program's own file on the host
  // Receives standard output; nullptr means the host's standard output.
  OutputSink* console = nullptr;
  // The terminal of the direct-to-screen console; tests give a pseudo-terminal.
  std::string tty_path = "/dev/tty";
  // A program that takes over the screen (the viewer) opens the window or the full-screen
  // terminal display; console programs stay on the terminal as they are.
  bool full_screen = false;
  // Paragraphs of memory the program's block asks for, PSP included, as an executable's
  // header asks DOS; 0 takes all free memory. What is not taken stays free for EXEC.
  uint16_t program_paragraphs = 0;
  // Makes the display instead of QUIRN_DISPLAY's choice (tests watch what is presented).
  std::function<std::unique_ptr<host::Display>()> display;
  // Whether the host's window or terminal may be taken when QUIRN_DISPLAY does not say
  // (HostOptions sets it); otherwise the display is headless unless QUIRN_DISPLAY names one,
  // so a machine built in a test never reads the keys of the terminal the tests run in.
  bool host_display = false;
};

class InputRouter;
// The devices and services are declared here only: a change to a device's header rebuilds the
// code that uses that device, not every program. Include the header of the one you use.
class Vga;
class Pic;
class Pit;
class PcSpeaker;
class Keyboard;
class KeyboardController;
class MouseDriver;
namespace bios {
class VideoBios;
}
namespace dos {
class DosKernel;
}
struct MachineDevices;

class Machine {
 public:
  explicit Machine(MachineOptions options);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Options for a program started from the host shell: settings from the environment, the
  // arguments as given, the own path from /proc/self/exe.
  static MachineOptions HostOptions(int argc, char** argv);

  // Port I/O. Each access is an interrupt point and, on the virtual clock, takes 1 us (about
  // an ISA bus cycle), so loops that poll a port (3DAh, 40h, 64h) see time pass.
  uint8_t In(uint16_t port) {
    InterruptPoint(kPortAccessMicros);
    return ports.In(port);
  }
  void Out(uint16_t port, uint8_t value) {
    InterruptPoint(kPortAccessMicros);
    ports.Out(port, value);
  }
  // A word write: the low byte to `port`, the high byte to the next port (index/data pairs).
  void OutWord(uint16_t port, uint16_t value) {
    Out(port, static_cast<uint8_t>(value));
    Out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
  }
  // Software interrupt through the vector table; false when the vector names no handler.
  bool Interrupt(uint8_t n, Registers& r);
  // A far call to a driver entry point (the XMS driver's); false when `entry` names none.
  bool CallFar(FarPtr entry, Registers& r) { return callbacks.Invoke(entry, *this, r); }
  // Calls the routine at `handler` as a replacement interrupt routine chains to the one it
  // replaced (pushf; call far). A program's INT 9 routine, registered with
  // callbacks.Register and installed with memory.SetVector(9, ...), reads port 60h and then
  // either chains, CallHandler(old_vector, r), leaving the EOI to the BIOS routine, or sends
  // it itself, Out(0x20, 0x20). False when `handler` names no routine.
  bool CallHandler(FarPtr handler, Registers& r) { return callbacks.Invoke(handler, *this, r); }

  // The processor's interrupt flag (cli / sti). Hardware interrupts (IRQ 0 timer, IRQ 1
  // keyboard, mouse events to the driver's event routine) are delivered only while it is set,
  // at interrupt points: port I/O, Idle, WaitForInterrupt, WaitMicros. A hardware interrupt
  // routine runs with the flag cleared and gets it back on return, as with IRET; the PIC keeps
  // an IRQ from being delivered again until its routine has sent EOI to port 20h. Everything
  // runs on the program's one thread.
  void Cli() { interrupts_enabled_ = false; }
  void Sti() { interrupts_enabled_ = true; }
  bool InterruptsEnabled() const { return interrupts_enabled_; }
  // The hardware interrupt routines running now (a bit per IRQ, bit 8 the mouse's), and what
  // a halt does to those it jumps out of in a build without exceptions, where nothing unwinds
  // them: they end as their return would end them, the interrupt flag set again.
  uint16_t RunningRoutines() const { return irq_running_; }
  void LeaveRoutinesSince(uint16_t running_before);

  // Busy-wait loops call Idle each pass: an interrupt point after 50 us on the virtual clock,
  // where the time just passes (less than the 64 us of a vertical retrace pulse, so a retrace
  // wait that idles cannot miss one, and loops on ticks or keys end deterministically). On the
  // real clock the program sleeps 2 ms, so that a busy-wait does not burn a host core: each
  // wake-up costs (at 250 us, the viewer waiting out its DelayCLI took 0.5 % of a core at
  // rest) and no wait needs a finer step (keys come in at the display's polls, a few
  // milliseconds apart); a retrace pulse a poll of port 3DAh misses meanwhile is reported to
  // its next poll.
  void Idle();
  // What HLT does: waits until the next hardware event can come (at most 1 ms) and delivers
  // it. On the virtual clock time jumps straight to that event.
  void WaitForInterrupt();
  // Lets `micros` pass, delivering interrupts as they come.
  void WaitMicros(uint64_t micros);

  // Brings the devices up to the program's start: input scripted for time 0 is delivered, so a
  // key pressed then is in the BIOS buffer before the program reads it. False, with the
  // message on standard error, when the machine cannot start (an unreadable input script).
  bool Start();
  static constexpr int kStartFailureExitCode = 125;

  // Whether a full-screen program puts what it shows on standard output instead of a screen:
  // started from the host with no QUIRN_DISPLAY named and standard output a pipe or a regular
  // file (`./README.EXE > README.TXT`, `./README.EXE | grep word`). No display is opened then.
  bool ScreenIsOutput() const { return screen_is_output_; }
  // Whether input can still come to a program started from the host: a window or a terminal,
  // events of the input script still to come, or standard input not at its end. Always true
  // on a machine made in-process, whose owner may give it keys at any time.
  bool InputCanArrive();
  // A full-screen program started from the host with no window, no terminal and no input to
  // come: it notes kNothingToShowOnMessage and ends with exit code kNothingToShowOnExitCode.
  bool NothingToShowOn();
  // A line to the host's standard error, for the user rather than the program: DOS's
  // standard error handle leads to the console, as on DOS.
  void HostNote(std::string_view text);
  static constexpr const char* kNothingToShowOnMessage = "no window, terminal or input script to show the screen on";
  static constexpr int kNothingToShowOnExitCode = 1;
  // On the virtual clock, a program still running this long after the last event of its
  // script, with no other input to come, is stopped with kScriptEndedExitCode.
  static constexpr uint64_t kScriptGraceMicros = 60'000'000;
  static constexpr int kScriptEndedExitCode = 124;

  // Host input at a machine time, as the input script gives it (QUIRN_INPUT loads one at start).
  void ScheduleInput(host::ScriptEvent event);
  // The display the screen goes to, opened at Start or at the first interrupt point.
  host::Display& display();
  // Shows the screen as it is now, then gives the host back what the display took (terminal
  // modes): before a child program runs and on the way out. The next interrupt point takes
  // the display again.
  void ReleaseDisplay();

  static constexpr uint32_t kPortAccessMicros = 1;
  static constexpr uint32_t kIdleMicros = 50;
  static constexpr uint32_t kRealIdleMicros = 2000;

  Settings settings;
  // The terminal the direct-to-screen console opens (DirectConsole::Open).
  std::string tty_path;
  Memory memory;
  CallbackTable callbacks;
  PortBus ports;
  std::unique_ptr<Clock> clock;

 private:
  void InterruptPoint(uint32_t virtual_micros, bool waiting = false);
  void ServiceDevices(uint64_t now, bool waiting = false);
  void RunInput(uint64_t now);
  void ApplyInput(const host::ScriptEvent& e);
  void OpenDisplay();
  void ServiceDisplay(uint64_t now, bool waiting);
  void PresentFrame();
  // When the frame of the coming retrace is shown: a while after the retrace begins, so that
  // the registers a program changes in the retrace (the preset row scan) are in the picture,
  // and so that the drawing does not eat the retrace pulse the program is polling for.
  static constexpr uint64_t kPresentAfterRetraceMicros = 1000;
  uint64_t NextPresentTime(uint64_t now) const;
  void DeliverInterrupts();
  void CheckScriptEnd(uint64_t now);
  void RunHardwareInterrupt(int irq, uint8_t vector);
  uint64_t NextDeviceEvent(uint64_t now) const;

  std::unique_ptr<OutputSink> own_console_;
  bool interrupts_enabled_ = true;
  uint16_t irq_running_ = 0;     // IRQs whose routine is running (never re-entered); bit 8 mouse
  uint64_t timer_requests_ = 0;  // channel 0 periods taken as IRQ 0 so far
  std::string start_error_;
  std::multimap<uint64_t, host::ScriptEvent> input_;
  std::function<std::unique_ptr<host::Display>()> display_factory_;
  bool full_screen_ = false;
  bool host_display_ = false;
  bool screen_is_output_ = false;
  std::string script_path_;         // QUIRN_INPUT when a script was loaded
  uint64_t script_last_event_ = 0;  // its last event's time
  uint64_t next_script_check_ = 0;
  bool stopped_ = false;            // a no-input rule has ended the program
  std::unique_ptr<host::Display> display_;
  std::unique_ptr<InputRouter> host_input_;
  bool display_shows_ = false;  // not headless: frames are worth scanning out
  // The last scan-out, kept while the screen is left alone: its ScanOutKey (and a scratch
  // one), the text and, for a display that wants them, the pixels.
  std::vector<uint8_t> frame_key_, next_frame_key_;
  host::TextScanout text_;
  host::Frame frame_;
  bool scanned_out_ = false;
  bool frame_drawn_ = false;
  uint64_t next_poll_ = 0;
  uint64_t next_present_ = 0;

 public:
  OutputSink& console;
  dos::DosServices dos;

 private:
  std::unique_ptr<MachineDevices> devices_;

 public:
  Vga& vga;
  Pic& pic;
  Pit& pit;
  PcSpeaker& speaker;
  Keyboard& keyboard;
  KeyboardController& keyboard_controller;
  MouseDriver& mouse;
  bios::VideoBios& video_bios;
  dos::DosKernel& kernel;
  Runtime runtime;
};

}  // namespace quirn
