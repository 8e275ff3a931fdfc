/*
 * Provides the shared surroundings of the fuzz targets: a temporary folder, one console buffer and
 * one machine, each created on first use and kept for later inputs. Asking for the machine creates
 * the folder first and makes it current, then empties the console. Checks and file helpers report
 * failure through Broken, which aborts.
 */
#include "tests/fuzz/fuzz_support.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quirn::fuzz {

namespace {

struct Folder {
  Folder() {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/quirn-fuzz-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name only after this
    // call.
    if (!::mkdtemp(pattern.data())) Broken("cannot make the work folder");
    path = pattern;
    if (::chdir(path.c_str()) != 0) Broken("cannot enter the work folder");
  }
  ~Folder() {
    // With an error code remove_all reports failure without throwing, which would end the process
    // from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

}  // namespace

const std::string& WorkFolder() {
  static Folder folder;
  return folder.path;
}

StringOutputSink& Console() {
  static StringOutputSink console;
  return console;
}

Machine& ReusedMachine() {
  // Held by pointer and never deleted, so the machine's destructor does not run at exit.
  static Machine* machine = [] {
    MachineOptions o;
    o.host_program_path = WorkFolder() + "/PROGRAM.EXE";
    o.console = &Console();
    return new Machine(std::move(o));
  }();
  Console().Clear();
  return *machine;
}

void CheckLeftClean(Machine& m) {
  if (m.runtime.heap().Used() != 0) Broken(std::to_string(m.runtime.heap().Used()) + " heap bytes not given back");
  // Handles 0 to 4 are the standard ones, so the search starts at 5.
  for (dos::Handle h = 5; h < dos::DosServices::kMaxHandles; ++h)
    if (m.dos.IsOpen(h)) Broken("handle " + std::to_string(h) + " left open");
}

void WriteHostFile(const std::string& name, std::string_view bytes) {
  std::ofstream f(WorkFolder() + "/" + name, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) Broken("cannot write " + name);
}

std::string ReadHostFile(const std::string& name) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream f(WorkFolder() + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void Broken(const std::string& what) {
  std::fprintf(stderr, "property broken: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace quirn::fuzz
