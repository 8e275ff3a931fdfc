#pragma once
// What the fuzz targets share: a folder of their own for the files a parser reads, machines
// whose console is a buffer, and the way a broken property ends the run.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/machine.hpp"

namespace quirn::fuzz {

// The process's own folder (on a memory file system where there is one); it is the current
// directory from the first call on and is removed when the process ends.
const std::string& WorkFolder();

// The process's one machine, in the work folder, its console emptied. A fresh machine per
// input would spend most of the run on mapping its megabyte; instead each run must leave the
// machine as it found it, which CheckLeftClean holds the parser to.
Machine& ReusedMachine();
StringOutputSink& Console();
// Every heap byte given back and no handle beyond the standard ones left open.
void CheckLeftClean(Machine& m);

void WriteHostFile(const std::string& name, std::string_view bytes);
std::string ReadHostFile(const std::string& name);

// A property does not hold: says which, and aborts so that libFuzzer keeps the input.
[[noreturn]] void Broken(const std::string& what);

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace quirn::fuzz
