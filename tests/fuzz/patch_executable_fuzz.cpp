// The patcher on any executable file: its header, overlay-information block and configuration
// block search. A file it does not report as done must keep every byte; a file it reports as
// done must hold the record.
#include <string>

#include "cfgcomp/config_record.hpp"
#include "cfgcomp/patch_executable.hpp"
#include "cfgcomp/quirncfg.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quirn::fuzz::Broken;
  const std::string before(quirn::fuzz::AsText(data, size));
  quirn::fuzz::WriteHostFile("VIEWER.EXE", before);

  quirn::Machine& m = quirn::fuzz::ReusedMachine();
  quirn::cfgcomp::QuirnCfg cfg(m);
  quirn::cfgcomp::RegisterOptions(cfg.config);
  quirn::cfgcomp::DisposeOptions(cfg.config.OptionList);
  const int code = quirn::RunProgram(m, [&](quirn::Machine&, const std::vector<std::string>&) {
    quirn::cfgcomp::PatchExecutable(cfg, quirn::ShortString("VIEWER.EXE"), false);
    return 0;
  });
  quirn::fuzz::CheckLeftClean(m);
  if (code != 0) Broken("the patcher stopped the program with " + std::to_string(code));

  const std::string after = quirn::fuzz::ReadHostFile("VIEWER.EXE");
  const std::string& said = quirn::fuzz::Console().Text();
  // Every outcome but " Ok." is a failure, whether its line says "Failed!" or names the problem.
  const bool done = said.find(" Ok.") != std::string::npos;
  if (!done && after != before) Broken("a file reported as failed was changed");
  if (done) {
    // All of the record but its last field, which the table writer fills in afterwards.
    const auto& record = cfg.config.record.Bytes();
    const std::string written(reinterpret_cast<const char*>(record.data()), quirn::cfgcomp::rec::kAttrTablesOffset);
    if (after.find(written) == std::string::npos)
      Broken("a file reported as done does not hold the record");
  }
  return 0;
}
