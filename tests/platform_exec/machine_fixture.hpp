#pragma once
// A machine in a fresh temporary folder that is also the host's current directory, with a
// scratch block of DOS memory for the strings and records that INT 21h calls take.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>

#include "platform/machine.hpp"
#include "tests/support/test_support.hpp"

namespace quirn::dos {

struct MachineFixture : ::testing::Test {
  test::TempDir tmp;
  test::WorkingDirectory working{tmp.path()};
  StringOutputSink out;
  std::string cwd;
  std::string cwd_dos;  // the temporary folder as DOS shows it
  std::unique_ptr<Machine> m;
  uint16_t scratch = 0;  // 4 KiB of DOS memory owned by the program

  void SetUp() override {
    char buf[PATH_MAX];
    cwd = ::getcwd(buf, sizeof buf);
    cwd_dos = "C:" + cwd;
    for (char& c : cwd_dos) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }

  // Builds the machine; the program's block is `paragraphs` large (0 = all memory).
  void Start(Settings s = {}, uint16_t paragraphs = 0x1000) {
    MachineOptions o;
    o.settings = std::move(s);
    o.host_program_path = cwd + "/PROG.EXE";
    o.console = &out;
    o.program_paragraphs = paragraphs;
    m = std::make_unique<Machine>(std::move(o));
    Registers r;
    r.set_ah(0x48);
    r.bx = 0x100;
    ASSERT_TRUE(Dos(r));
    scratch = r.ax;
  }

  // INT 21h; true when carry is clear.
  bool Dos(Registers& r) {
    EXPECT_TRUE(m->Interrupt(0x21, r));
    return !r.carry;
  }
  Registers Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.ds = scratch;
    Dos(r);
    return r;
  }
  // Puts a zero-terminated text at scratch:offset and returns the offset.
  uint16_t Text(const std::string& s, uint16_t offset = 0) {
    m->memory.WriteBlock(FarPtr{scratch, offset},
                         std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
    m->memory.Write8(FarPtr{scratch, static_cast<uint16_t>(offset + s.size())}, 0);
    return offset;
  }
  std::string ReadText(FarPtr p) const {
    std::string s;
    for (uint8_t c; (c = m->memory.Read8(p)) != 0; p = p + 1) s += static_cast<char>(c);
    return s;
  }
  // Opens or creates through INT 21h; returns the handle or fails the test.
  uint16_t OpenFile(const std::string& name, uint16_t ax) {
    const Registers r = Call(ax, 0, 0, Text(name));
    EXPECT_FALSE(r.carry) << name << " error " << r.ax;
    return r.ax;
  }
  uint16_t WriteHandle(uint16_t h, const std::string& bytes) {
    m->memory.WriteBlock(FarPtr{scratch, 0x800},
                         std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    const Registers r = Call(0x4000, h, static_cast<uint16_t>(bytes.size()), 0x800);
    return r.carry ? 0xFFFF : r.ax;
  }
  std::string Host(const std::string& name) const { return cwd + "/" + name; }
};

}  // namespace quirn::dos
