#pragma once
// qpack, the codec tool: compresses files into the self-viewing text stream, decompresses
// such streams, and takes the text out of a self-viewing executable.
#include <cstdio>
#include <string>
#include <vector>

namespace quirn::qpack {

// Exit codes.
inline constexpr int kOk = 0;
inline constexpr int kUsage = 1;      // bad command line
inline constexpr int kFileError = 2;  // a file could not be opened, read or written
inline constexpr int kBadData = 3;    // a damaged stream, or not a self-viewing executable

// `args` without the program name; the help goes to `out`, messages to `err`.
int QpackMain(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace quirn::qpack
