#pragma once
// The state behind DosServices, shared by the files that implement its calls.
#include "platform/dos/dos_drives.hpp"
#include "platform/dos/dos_faults.hpp"
#include "platform/dos/dos_handles.hpp"
#include "platform/dos/dos_services.hpp"

namespace quirn::dos {

struct DosServices::Impl {
  Impl(const Settings& settings, OutputSink& out)
      : drives(settings), console(out), faults(settings), remote_drives(settings.Get("REMOTE").value_or("")) {}

  // Takes `bytes` of the room QUIRN_DISK_FULL_AFTER leaves; false (taking nothing) when short.
  bool TakeRoom(uint64_t bytes) {
    if (!faults.disk_room) return true;
    if (*faults.disk_room < bytes) return false;
    *faults.disk_room -= bytes;
    return true;
  }

  DriveTable drives;
  HandleTable handles;
  OutputSink& console;
  FaultSettings faults;
  std::string remote_drives;  // letters of drives reported as remote (QUIRN_REMOTE)
  uint32_t unique_state = 0;  // source of CreateUnique's names
};

}  // namespace quirn::dos
