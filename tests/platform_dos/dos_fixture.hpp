#pragma once
// A DosServices on a fresh temporary folder that is also the host's current directory, with
// D: on a folder inside it, N: a drive that is not ready and E: one whose folder is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>

#include "platform/dos/dos_path.hpp"
#include "platform/dos/dos_services.hpp"
#include "platform/runtime/output_sink.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::dos {

struct DosFixture : ::testing::Test {
  test::TempDir tmp;
  test::WorkingDirectory working{tmp.path()};
  StringOutputSink out;
  std::string cwd;       // the temporary folder as the host names it
  std::string cwd_dos;   // ... and as DOS shows it, "C:\TMP\QUIRN-TEST-..."
  std::unique_ptr<DosServices> dos;

  void SetUp() override {
    char buf[PATH_MAX];
    cwd = ::getcwd(buf, sizeof buf);
    cwd_dos = "C:" + UpperAscii(cwd);
    for (char& c : cwd_dos)
      if (c == '/') c = '\\';
    ASSERT_EQ(::mkdir("ddrive", 0777), 0);
    Settings s;
    s.Set("DRIVE_D", cwd + "/ddrive").Set("DRIVE_N", "notready").Set("DRIVE_E", cwd + "/gone");
    dos = std::make_unique<DosServices>(s, out);
  }
  void TearDown() override { dos.reset(); }

  std::string Host(const std::string& name) const { return cwd + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) const { test::WriteFile(Host(name), bytes); }

  // The whole content of an open handle from its current position.
  std::string ReadAll(Handle h) {
    std::string text;
    uint8_t buf[64];
    uint32_t got = 0;
    while (dos->Read(h, buf, got) == kOk && got > 0) text.append(buf, buf + got);
    return text;
  }
  uint16_t WriteText(Handle h, const std::string& text) {
    uint32_t done = 0;
    return dos->Write(h, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), done);
  }
  // Opens `path` for reading and returns its content, or "error N".
  std::string Content(const std::string& path) {
    Handle h = 0;
    if (const uint16_t err = dos->Open(path, Access::kRead, h)) return "error " + std::to_string(err);
    std::string text = ReadAll(h);
    dos->Close(h);
    return text;
  }
};

}  // namespace quirn::dos
