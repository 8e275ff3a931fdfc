/*
 * Assembles the virtual PC, prepares its options from the host process and takes it down again.
 * The constructor connects console, devices and BIOS services, then loads the input script; an
 * error there is stored in start_error_ rather than thrown. Interrupt sends software interrupts
 * through the vector table to the callbacks.
 */
#include "platform/machine.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <climits>

#include "platform/bios/keyboard_bios.hpp"
#include "platform/bios/rom_fonts.hpp"
#include "platform/bios/timer_bios.hpp"
#include "platform/host/standard_streams.hpp"
#include "platform/input_router.hpp"
#include "platform/machine_devices.hpp"

namespace quirn {

namespace {
// Returns the caller's sink, or creates one for descriptor 1 that `own` keeps alive.
OutputSink& ConsoleOf(MachineOptions& o, std::unique_ptr<OutputSink>& own) {
  if (o.console) return *o.console;
  if (IsUtf8Terminal(1))
    own = std::make_unique<Cp437TerminalSink>(1);
  else
    own = std::make_unique<FdOutputSink>(1);
  return *own;
}
}  // namespace

// Members are built in the order the class declares them: own_console_ must precede console, which
// may refer to it, and devices_ the references taken from it.
Machine::Machine(MachineOptions options)
    : settings(options.settings),
      tty_path(options.tty_path),
      clock(settings.VirtualClock() ? MakeVirtualClock() : MakeRealClock()),
      console(ConsoleOf(options, own_console_)),
      dos(settings, console),
      devices_(std::make_unique<MachineDevices>(*this)),
      vga(devices_->vga),
      pic(devices_->pic),
      pit(devices_->pit),
      speaker(devices_->speaker),
      keyboard(devices_->keyboard),
      keyboard_controller(devices_->keyboard_controller),
      mouse(devices_->mouse),
      video_bios(devices_->video_bios),
      kernel(devices_->kernel),
      runtime(*this, std::move(options.args), options.host_program_path, options.program_paragraphs) {
  vga.SetFontRom(bios::RomFonts());
  bios::InstallTimerBios(*this);
  bios::InstallKeyboardBios(*this);
  mouse.Install();
  display_factory_ = std::move(options.display);
  full_screen_ = options.full_screen;
  host_display_ = options.host_display;
  speaker.SetToneSink([this](double hz) { display().Tone(hz); });
  start_error_ = settings.Fault();
  if (const auto script = settings.Get("INPUT"); start_error_.empty() && script && !script->empty()) {
    std::vector<host::ScriptEvent> events;
    if (host::LoadInputScript(*script, events, start_error_)) {
      script_path_ = *script;
      if (!events.empty()) script_last_event_ = events.back().time_micros;
      for (auto& e : events) ScheduleInput(std::move(e));
    }
  }
  const bool display_named = !settings.Get("DISPLAY").value_or("").empty();
  // Tests the member display_factory_, since the option was moved from above.
  screen_is_output_ = host_display_ && full_screen_ && !display_factory_ && !display_named && own_console_ &&
                      host::IsPipeOrFile(STDOUT_FILENO);
}

Machine::~Machine() {
  console.Flush();
  // Ends the display while the devices still exist; left to member order, it would outlive them.
  display_.reset();
}

// Since open returns the lowest free descriptor, going up from 0 fills the closed handle itself.
MachineOptions Machine::HostOptions(int argc, char** argv) {
  // A standard handle the shell left closed would be taken by the next file opened, and the
  // program's messages would land in that file; give it /dev/null instead.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) == -1 && ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) break;
  MachineOptions o;
  o.settings = Settings::FromEnvironment();
  o.tty_path = o.settings.Get("TTY").value_or("/dev/tty");
  o.host_display = true;
  for (int i = 1; i < argc; ++i) o.args.emplace_back(argv[i]);
  char buf[PATH_MAX];
  // readlink adds no terminator, so the string is built from the returned length; on failure
  // argv[0] serves.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  o.host_program_path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argc > 0 ? argv[0] : "");
  return o;
}

bool Machine::Interrupt(uint8_t n, Registers& r) { return callbacks.Invoke(memory.Vector(n), *this, r); }

}  // namespace quirn
