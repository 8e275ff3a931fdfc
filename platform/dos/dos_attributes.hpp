#pragma once
// DOS attribute bits of host files.
//
// Directories get 10h, everything else 20h (archive). Read-only (01h) is set when the owner's
// write bit is clear or the host refuses writing; the owner bit counts even for a privileged
// user, so a file made read-only keeps behaving as read-only under DOS rules. Hidden (02h)
// marks names starting with "." other than "." and "..".
#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace quirn::dos {

bool IsReadOnly(const std::string& host_path, const struct stat& st);
uint8_t HostAttributes(const std::string& host_path, const std::string& name, const struct stat& st);

}  // namespace quirn::dos
