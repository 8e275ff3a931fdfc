#include "tests/selfshow/selfshow_fixture.hpp"

#include <chrono>
#include <cstdio>
#include <random>

#include "platform/machine.hpp"
#include "selfshow/selfshow.hpp"
#include "tools/qpack/self_viewing.hpp"
#include "tools/qpack/stream_files.hpp"

namespace quirn::test {

namespace {

// Writes the low byte first: 19641 in two bytes gives B9 4C. The string must already reach to at +
// width.
void PutLe(std::string& s, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

std::string Le(uint32_t value, int width) {
  std::string s(static_cast<size_t>(width), '\0');
  PutLe(s, 0, value, width);
  return s;
}

}  // namespace

uint32_t Le32At(const std::string& b, size_t at) {
  uint32_t v = 0;
  // The step through uint8_t keeps a byte from 0x80 up from being sign-extended over the higher
  // ones; at() throws past the end.
  for (size_t i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(b.at(at + i))} << (8 * i);
  return v;
}

uint16_t Le16At(const std::string& b, size_t at) { return static_cast<uint16_t>(Le32At(b + "\0\0", at)); }

std::string DosImage(uint32_t image_size, std::string_view signature, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string image(image_size, '\0');
  for (char& c : image) c = static_cast<char>(rng());
  // The header gives the size as 512-byte pages, rounded up, and the bytes used in the last one:
  // 19503 is 39 pages with 47 bytes in the last. A full last page is written as 0.
  const uint32_t pages = (image_size + 511) / 512;
  image.replace(0, 2, signature);
  PutLe(image, 2, image_size % 512, 2);
  PutLe(image, 4, pages, 2);
  return image;
}

std::string ViewerModule(const ModuleShape& shape) {
  // Behind the image come 16 bytes of block and 6 of file information, so the default table starts
  // at 19525. table_size must be at least 4, the length of the letters the table begins with.
  const uint32_t table_start = shape.image_size + 16 + 6;
  std::string table = "QCF1" + std::string(shape.table_size - 4u, '\x2A');
  return DosImage(shape.image_size, shape.signature, 7) + shape.magic + "\xFF\xFF\xFF\xFF" + std::string(2, '\0') +
         Le(table_start, 4) + Le(shape.table_size, 2) + std::string(6, '\0') + table;
}

std::string DecodedText(const std::string& exe_path) {
  std::FILE* exe = std::fopen(exe_path.c_str(), "rb");
  if (!exe) {
    ADD_FAILURE() << "cannot open " << exe_path;
    return {};
  }
  std::string error, text;
  const auto location = qpack::LocateText(exe, error);
  std::FILE* out = std::tmpfile();
  if (!location) {
    ADD_FAILURE() << error;
  } else if (std::fseek(exe, static_cast<long>(location->text_offset), SEEK_SET) != 0 ||
             qpack::DecompressFile(exe, out, location->text_size).exit_code != 0) {
    ADD_FAILURE() << "the stream of " << exe_path << " does not decode";
  } else {
    // The file's position is still behind what was just written.
    std::rewind(out);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) text.append(buf, n);
  }
  std::fclose(out);
  std::fclose(exe);
  return text;
}

void SelfShowTest::InstallOwnFile(const std::string& module_bytes) {
  WriteFile(OwnFilePath(), DosImage(kOwnImageSize) + module_bytes);
}

SelfShowOutcome SelfShowTest::Run(const std::vector<std::string>& args,
                                  const std::map<std::string, std::string>& settings) {
  const WorkingDirectory here(dir.path());
  StringOutputSink out;
  MachineOptions o;
  for (const auto& [name, value] : settings) o.settings.Set(name, value);
  o.args = args;
  o.host_program_path = OwnFilePath();
  o.console = &out;
  o.tty_path = tty.SlavePath();
  SelfShowOutcome outcome;
  {
    // The inner block destroys the machine before the outputs are read, so anything it writes
    // while going away is included.
    Machine m(std::move(o));
    outcome.exit_code = RunProgram(m, selfshow::SelfShowMain);
  }
  outcome.shown = tty.ShownSoFar();
  outcome.stdout = out.Text();
  return outcome;
}

std::future<SelfShowOutcome> SelfShowTest::StartUntilPrompt(const std::vector<std::string>& args,
                                                            std::string& shown,
                                                            const std::map<std::string, std::string>& settings) {
  auto run = std::async(std::launch::async, [this, args, settings] { return Run(args, settings); });
  shown = tty.ShownUpTo("[YN]");
  // The keys are typed only once the terminal no longer echoes: the run waits for a key then.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (tty.Echoes() && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  EXPECT_FALSE(tty.Echoes()) << "the prompt does not wait for a key";
  return run;
}

// The question comes between the module check and the copy; prompt_line must bring its own line
// ending.
std::string ShownSuccess(const std::string& input_name, const std::string& prompt_line) {
  return std::string(kShownBanner) + "-Searching inputfile...-'" + input_name + "' found.\r\n" +
         "-Checking inputsize...Ok.\r\n-Checking EXE-Header...Ok.\r\n-Checking ViewerModule...Ok.\r\n" +
         prompt_line + "-Copying viewer...Ok.\r\n-Compressing inputfile...Ok.\r\n" +
         "-Writing file-information...Ok.\r\nDone.\r\n";
}

}  // namespace quirn::test
