// SELFSHOW's check of the viewer module that its file carries, on any module bytes: the image
// rule, the overlay-information block and the file information. A module it accepts has its
// image and both records inside the file.
#include <string>

#include "platform/runtime/binary_file.hpp"
#include "selfshow/selfshow.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quirn::fuzz::Broken;
  quirn::fuzz::WriteHostFile("MODULE.BIN", quirn::fuzz::AsText(data, size));
  quirn::Machine& m = quirn::fuzz::ReusedMachine();
  quirn::selfshow::SelfShow s(m);
  bool accepted = false;
  const int code = quirn::RunProgram(m, [&](quirn::Machine& mm, const std::vector<std::string>&) {
    s.OwnFile.Assign("MODULE.BIN");
    mm.runtime.file_mode = 0;
    s.OwnFile.Reset();
    mm.runtime.CheckIO();
    accepted = quirn::selfshow::CheckViewerModule(s);
    s.OwnFile.Close();
    mm.runtime.IOResult();
    return 0;
  });
  if (code != 0) Broken("the check stopped the program with " + std::to_string(code));
  if (accepted && (s.ModuleImageSize < 0 || uint64_t(s.ModuleImageSize) + 22 > size))
    Broken("a module accepted whose records lie beyond the file");
  quirn::fuzz::CheckLeftClean(m);
  return 0;
}
