/*
 * Compares two names as given, then as full DOS paths, then as host paths; differing names of
 * which one cannot be resolved count as two files.
 */
#include "txtpack/same_file.hpp"

#include "platform/machine.hpp"

namespace quirn::txtpack {

bool NamesOneFile(Machine& m, const ShortString& a, const ShortString& b) {
  if (a == b) return true;
  std::string full_a, full_b;
  if (m.dos.FullPath(a.Str(), full_a) != dos::kOk || m.dos.FullPath(b.Str(), full_b) != dos::kOk) return false;
  if (full_a == full_b) return true;
  std::string host_a, host_b;
  return m.dos.HostPath(a.Str(), host_a) == dos::kOk && m.dos.HostPath(b.Str(), host_b) == dos::kOk &&
         host_a == host_b;
}

}  // namespace quirn::txtpack
