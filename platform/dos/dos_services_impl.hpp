#pragma once
// The state behind DosServices, shared by the files that implement its calls.
#include "platform/dos/dos_drives.hpp"
#include "platform/dos/dos_handles.hpp"
#include "platform/dos/dos_services.hpp"

namespace quirn::dos {

struct DosServices::Impl {
  Impl(const Settings& settings, OutputSink& out) : drives(settings), console(out) {}

  DriveTable drives;
  HandleTable handles;
  OutputSink& console;
  uint32_t unique_state = 0;  // source of CreateUnique's names
};

}  // namespace quirn::dos
