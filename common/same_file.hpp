#pragma once
// Whether two DOS names lead to one file.
#include "common/short_string.hpp"

namespace quirn {

class Machine;

// Equal as typed, or two spellings of one host file (another case, a path through another
// directory, a link). Names that DOS cannot resolve count as different: opening them reports
// the real problem.
bool NamesOneFile(Machine& m, const ShortString& a, const ShortString& b);

}  // namespace quirn
