#pragma once
// The end of a program that a failure nobody handles stops: the C++ runtime's message for an
// uncaught exception (with its what(), when there is one) on standard error, then abort.

namespace quirn {

[[noreturn]] void TerminateAsUncaught(const char* what);

}  // namespace quirn
