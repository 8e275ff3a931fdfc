#pragma once
// The virtual PC a program runs on. One per program run; passed by reference, never global.
//
// A program's main():
//   int main(int argc, char** argv) {
//     quirn::Machine m(quirn::Machine::HostOptions(argc, argv));
//     return quirn::RunProgram(m, quirn::cfgcomp::QuirnCfgMain);
//   }
#include <memory>
#include <string>
#include <vector>

#include "platform/bios/video_bios.hpp"
#include "platform/clock.hpp"
#include "platform/dos/dos_kernel.hpp"
#include "platform/dos/dos_services.hpp"
#include "platform/drivers/ems_driver.hpp"
#include "platform/drivers/xms_driver.hpp"
#include "platform/hardware/vga.hpp"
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
};

class Machine {
 public:
  explicit Machine(MachineOptions options);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Options for a program started from the host shell: settings from the environment, the
  // arguments as given, the own path from /proc/self/exe.
  static MachineOptions HostOptions(int argc, char** argv);

  // Port I/O; each access is an interrupt point.
  uint8_t In(uint16_t port) {
    Idle();
    return ports.In(port);
  }
  void Out(uint16_t port, uint8_t value) {
    Idle();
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
  // Called by busy-wait loops each pass: delivers pending hardware interrupts.
  void Idle() {}

  Settings settings;
  // The terminal the direct-to-screen console opens (DirectConsole::Open).
  std::string tty_path;
  Memory memory;
  CallbackTable callbacks;
  PortBus ports;
  std::unique_ptr<Clock> clock;

 private:
  std::unique_ptr<OutputSink> own_console_;

 public:
  OutputSink& console;
  dos::DosServices dos;
  Vga vga;
  bios::VideoBios video_bios;
  dos::DosKernel kernel;
  EmsDriver ems;
  XmsDriver xms;
  Runtime runtime;
};

}  // namespace quirn
