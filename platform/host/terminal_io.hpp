#pragma once
// Small helpers for the terminal displays: opening a terminal, whole writes, reads that do not
// wait, the size.
#include <cstddef>
#include <string>

namespace quirn::host {

// An fd for `path` when it is a terminal, else -1.
int OpenTerminal(const std::string& path);
// Writes all of `bytes` (a gone terminal swallows them). Safe in a signal handler.
void WriteAll(int fd, const char* bytes, size_t size);
inline void WriteAll(int fd, const std::string& bytes) { WriteAll(fd, bytes.data(), bytes.size()); }
// Appends what is waiting to be read, without waiting.
void ReadAvailable(int fd, std::string& out);
// Columns and rows; 80 x 25 when the terminal does not say.
void TerminalSize(int fd, int& columns, int& rows);

}  // namespace quirn::host
