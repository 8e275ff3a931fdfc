/*
 * Compares two names as text first, so equal names match without any DOS call.
 */
#include "common/same_file.hpp"

#include "platform/machine.hpp"

namespace quirn {

bool NamesOneFile(Machine& m, const ShortString& a, const ShortString& b) {
  if (a == b) return true;
  bool same = false;
  return m.dos.SameFile(a.Str(), b.Str(), same) == dos::kOk && same;
}

}  // namespace quirn
