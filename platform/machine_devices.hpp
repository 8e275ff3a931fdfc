#pragma once
#include <memory>
#include <vector>

// The devices and services a Machine owns, in the order they come up (each may use the ones
// before it and the machine's memory, ports, clock, settings and DOS file services).
#include "platform/bios/video_bios.hpp"
#include "platform/dos/dos_kernel.hpp"
#include "platform/drivers/mouse_driver.hpp"
#include "platform/hardware/input/keyboard.hpp"
#include "platform/hardware/input/keyboard_controller.hpp"
#include "platform/hardware/pc_speaker.hpp"
#include "platform/hardware/pic.hpp"
#include "platform/hardware/pit.hpp"
#include "platform/hardware/vga/vga.hpp"
#include "platform/machine.hpp"
#include "platform/machine_services.hpp"

namespace quirn {

struct MachineDevices {
  explicit MachineDevices(Machine& m)
      : vga(m.ports, *m.clock, m.settings.HasVga()),
        pic(m.ports),
        pit(m.ports, *m.clock),
        speaker(m.ports, pit, *m.clock),
        keyboard_controller(m.ports, pic, keyboard),
        mouse(m, m.settings.MouseButtons()),
        video_bios(m, vga, bios::GeometryForRows(m.settings.TextRows())),
        kernel(m) {
    if (InstallProgramServices) InstallProgramServices(m, kernel, services);
  }

  Vga vga;
  Pic pic;
  Pit pit;
  PcSpeaker speaker;
  Keyboard keyboard;
  KeyboardController keyboard_controller;
  MouseDriver mouse;
  bios::VideoBios video_bios;
  dos::DosKernel kernel;
  std::vector<std::shared_ptr<void>> services;  // what InstallProgramServices set up
};

}  // namespace quirn
