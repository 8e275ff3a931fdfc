/*
 * Runs host shell scripts through INT 21h function 4B00h and checks both sides of the call: what
 * the child receives and what the caller gets back. A test calls Start before any DOS call,
 * because the strings and the parameter block lie in the scratch segment that Start allocates. Run
 * then lays out the call, the script leaves its evidence in files of the temporary folder, and the
 * test reads those from the host side. ReturnCode and walks of the memory chain show what the
 * child left behind in the machine.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/dos/dos_kernel.hpp"
#include "tests/platform_exec/machine_fixture.hpp"

namespace quirn::dos {
namespace {

// Run uses fixed places in the scratch segment: the program name at 0x100, the parameter block at
// 0x200, the tail at 0x300. Text and OpenFile write at offset 0 by default and WriteHandle at
// 0x800, so neither disturbs them as long as the strings stay short.
struct Exec : MachineFixture {
  // Writes an executable shell script.
  void Script(const std::string& name, const std::string& body) {
    test::WriteFile(Host(name), "#!/bin/sh\n" + body);
    ::chmod(Host(name).c_str(), 0755);
  }
  // 4B00h with the tail and environment segment given; the registers after the call.
  Registers Run(const std::string& program, const std::string& tail, uint16_t env = 0) {
    // The block holds the environment segment at +0 and far pointers to the tail at +2 and to two
    // FCBs at +6 and +10. The tail is a count byte, the text and a carriage return that is not
    // counted: " arg" gives 4. Text adds a zero as well, so a tail may have up to 125 characters
    // before it reaches the FCB at 0x380.
    const FarPtr block{scratch, 0x200}, tail_at{scratch, 0x300};
    m->memory.Write8(tail_at, static_cast<uint8_t>(tail.size()));
    Text(tail + "\r", 0x301);
    m->memory.Write16(block, env);
    m->memory.Write32(block + 2, tail_at.Packed());
    m->memory.Write32(block + 6, FarPtr(scratch, 0x380).Packed());
    m->memory.Write32(block + 10, FarPtr(scratch, 0x390).Packed());
    Registers r;
    r.ax = 0x4B00;
    r.ds = scratch;
    r.dx = Text(program, 0x100);
    r.es = scratch;
    r.bx = 0x200;
    Dos(r);
    return r;
  }
  // AL holds the exit code and AH the way the child ended. Reading clears it, so call this once
  // for each Run and keep the value if it is needed twice.
  uint16_t ReturnCode() { return Call(0x4D00).ax; }
  // An environment block of our own, in a block of its own.
  uint16_t Environment(const std::vector<std::string>& strings) {
    // 0x40 paragraphs are 1024 bytes; the strings with their zeros, host paths included, have to
    // fit in them.
    const Registers r = Call(0x4800, 0x40);
    std::string bytes;
    for (const auto& s : strings) bytes += s + '\0';
    // An empty string ends the list, so the block closes with two zeros: the last string's own and
    // this one.
    bytes += '\0';
    m->memory.WriteBlock(FarPtr{r.ax, 0},
                         std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return r.ax;
  }
};

TEST_F(Exec, ChildSeesItsArgumentsEnvironmentAndDirectory) {
  Start();
  ASSERT_EQ(::mkdir(Host("sub").c_str(), 0755), 0);
  // The child starts in another directory than the test, so the script writes to the absolute host
  // path in OUT.
  Script("show.sh",
         "{ for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo; pwd; echo \"$PATH\"; echo \"$PROBE\"; } > \"$OUT\"\n");
  // With SUB current, the program has to be named through "..", and pwd must print the host's path
  // of that directory.
  ASSERT_FALSE(Call(0x3B00, 0, 0, Text("SUB")).carry);
  // The empty entry between the two semicolons vanishes on the way to the host form, where it
  // would mean the current directory.
  const uint16_t env = Environment({"PROBE=hello there", "PATH=C:\\BIN;;C:\\USR\\BIN", "OUT=" + Host("seen.txt")});
  // Quotes keep the two blanks inside "two  words", and in the middle of a word they join their
  // text to it: x"y z"w becomes xy zw. The closing tab must not add an empty fourth argument.
  const Registers r = Run("..\\SHOW.SH", " one \"two  words\" x\"y z\"w\t", env);
  ASSERT_FALSE(r.carry) << r.ax;
  EXPECT_EQ(ReturnCode(), 0x0000);
  EXPECT_EQ(test::ReadFile(Host("seen.txt")), "[one][two  words][xy zw]\n" + Host("sub") + "\n/bin:/usr/bin\nhello there\n");
}

TEST_F(Exec, EnvironmentSegmentZeroCopiesTheCallersBlockWithPathInHostForm) {
  ::setenv("QUIRN_EXEC_PROBE", "from the host", 1);
  // The host variable exists only while the machine is built, so the child can get it only from
  // the block made at that time.
  Start(Settings().Set("DOS_PATH", "C:\\USR\\BIN;C:\\BIN"));
  ::unsetenv("QUIRN_EXEC_PROBE");
  Script("env.sh", "{ echo \"$QUIRN_EXEC_PROBE\"; echo \"$PATH\"; } > env.txt\n");
  ASSERT_FALSE(Run("ENV.SH", "").carry);
  EXPECT_EQ(test::ReadFile(Host("env.txt")), "from the host\n/usr/bin:/bin\n");
}

TEST_F(Exec, ChildInheritsExactlyTheHandlesOfTheTable) {
  Start();
  test::WriteFile(Host("in.txt"), "typed input\n");
  Script("handles.sh",
         "cat\n"
         "echo seven >&7; echo nine >&9\n"
         "for fd in 3 4 6 8; do if { true >&$fd; } 2>/dev/null; then echo open$fd; else echo closed$fd; fi; done\n");
  // Opened, not created: a created file takes its name only when its last handle is closed.
  for (const char* name : {"out.txt", "shared.txt", "hidden.txt"}) test::WriteFile(Host(name), "");
  // Handles 0 to 4 are taken at the start, so these two files get 5 and 6.
  const uint16_t out = OpenFile("out.txt", 0x3D02);
  const uint16_t in = OpenFile("in.txt", 0x3D00);
  ASSERT_FALSE(Call(0x4600, out, 1).carry);
  ASSERT_FALSE(Call(0x4600, in, 0).carry);
  // Closing the originals leaves the files open as handles 1 and 0 and frees 5 and 6, which the
  // numbers asserted below depend on.
  ASSERT_FALSE(Call(0x3E00, out).carry);
  ASSERT_FALSE(Call(0x3E00, in).carry);
  const uint16_t seven = OpenFile("shared.txt", 0x3D02);
  ASSERT_EQ(seven, 5);
  ASSERT_FALSE(Call(0x4600, seven, 7).carry);
  ASSERT_FALSE(Call(0x4600, seven, 9).carry);
  const uint16_t hidden = OpenFile("hidden.txt", 0x3D02);
  ASSERT_FALSE(Call(0x4600, hidden, 8).carry);
  const FarPtr psp{m->runtime.PspSegment(), 0};
  // The entry is wiped without a close call, so the file behind it is still open; a child given
  // everything open, rather than what the table lists, would print open8.
  m->memory.Write8(psp + static_cast<uint16_t>(Psp::kHandleTable + 8), 0xFF);
  ASSERT_EQ(hidden, 6);
  // This also makes 6 the lowest free handle again, so the private file below lands there and
  // closed6 tests the mode bit.
  m->memory.Write8(psp + static_cast<uint16_t>(Psp::kHandleTable + 6), 0xFF);
  // Opened "not inherited" (mode bit 7), it stays with the parent.
  test::WriteFile(Host("private.txt"), "");
  ASSERT_EQ(OpenFile("private.txt", 0x3D82), 6);

  const Registers r = Run("HANDLES.SH", "");
  ASSERT_FALSE(r.carry) << r.ax;
  EXPECT_EQ(ReturnCode(), 0);
  EXPECT_EQ(test::ReadFile(Host("out.txt")), "typed input\nopen3\nopen4\nclosed6\nclosed8\n");
  // Handles 7 and 9 name one file entry: one position, and the parent's moved with it.
  EXPECT_EQ(WriteHandle(7, "parent\n"), 7);
  // With a position for each handle, "nine" would overwrite "seven". Sharing one, the child writes
  // 6 and 5 bytes and the parent goes on at 11.
  EXPECT_EQ(test::ReadFile(Host("shared.txt")), "seven\nnine\nparent\n");
}

TEST_F(Exec, ReturnCodeTellsHowTheChildEnded) {
  Start();
  Script("seven.sh", "exit 7\n");
  Script("killed.sh", "kill -TERM $$\n");
  struct Case {
    const char* program;
    uint16_t code;
  } cases[] = {{"SEVEN.SH", 0x0007}, {"KILLED.SH", 0x0100}};
  // The high byte is 0 after a normal exit, with the exit code below it, and 1 after a signal.
  for (const auto& c : cases) {
    const Registers r = Run(c.program, "");
    ASSERT_FALSE(r.carry) << c.program;
    EXPECT_EQ(ReturnCode(), c.code) << c.program;
  }
  // The last child left 0x0100, so a code that survived its first reading would show here.
  EXPECT_EQ(ReturnCode(), 0) << "the code is read once";
}

TEST_F(Exec, ProgramsThatCannotRunGiveTheDosError) {
  Start();
  test::WriteFile(Host("plain.txt"), "not a program");
  ASSERT_EQ(::mkdir(Host("dir").c_str(), 0755), 0);
  struct Case {
    const char* program;
    uint16_t error;
  } cases[] = {
      {"MISSING.EXE", kFileNotFound},
      {"NODIR\\X.EXE", kPathNotFound},
      {"PLAIN.TXT", kBadFormat},
      {"DIR", kAccessDenied},
  };
  for (const auto& c : cases) {
    const Registers r = Run(c.program, "");
    EXPECT_TRUE(r.carry) << c.program;
    EXPECT_EQ(r.ax, c.error) << c.program;
  }
  // Without free memory nothing is started.
  Script("ok.sh", "exit 0\n");
  // The request is too large on purpose: it fails and reports the largest free block in BX, which
  // the next call takes whole.
  Registers r = Call(0x4800, 0xFFFF);
  Call(0x4800, r.bx);
  r = Run("OK.SH", "");
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, kInsufficientMemory);
}

// Where the largest free block begins, and its size.
std::pair<uint16_t, uint16_t> LargestFree(Machine& m) {
  std::vector<McbInfo> blocks;
  m.kernel.blocks().Walk(blocks);
  // Without a free block the result is {1, 0}, so look at the size before using the segment.
  McbInfo best{0, 'Z', 0, 0};
  for (const McbInfo& b : blocks)
    if (b.owner == 0 && b.size >= best.size) best = b;
  return {static_cast<uint16_t>(best.segment + 1), best.size};
}

TEST_F(Exec, ChildImageOverwritesTheMemoryItIsGiven) {
  Start();
  const std::string body = "exit 0\n# " + std::string(3000, 'i') + "\n";
  Script("big.sh", body);
  const auto [start, size] = LargestFree(*m);
  // The block can exceed the 64 KiB one segment reaches, so each paragraph is filled through a
  // segment of its own. The pattern also keeps old bytes from passing for a PSP.
  for (uint32_t i = 0; i < uint32_t{size} * 16; i += 16) m->memory.Fill(FarPtr{static_cast<uint16_t>(start + i / 16), 0}, 16, 0xAA);

  ASSERT_FALSE(Run("BIG.SH", " arg").carry);
  // Environment copy first, then the PSP and behind it the file's bytes.
  const std::string image = "#!/bin/sh\n" + body;
  uint16_t psp = 0;
  // A PSP begins with the bytes CD 20, read here as 0x20CD, and the script's '#' follows 0x100
  // bytes later. The child has ended by now, so this relies on freed memory keeping its contents.
  for (uint16_t seg = start; seg < start + 0x800 && !psp; ++seg)
    if (m->memory.Read16(FarPtr{seg, 0}) == 0x20CD && m->memory.Read8(FarPtr{seg, 0x100}) == '#') psp = seg;
  ASSERT_NE(psp, 0) << "no PSP with the image behind it";
  std::string loaded;
  for (size_t i = 0; i < image.size(); ++i)
    loaded += static_cast<char>(m->memory.Read8(FarPtr{static_cast<uint16_t>(psp + 0x10 + i / 16), static_cast<uint16_t>(i % 16)}));
  EXPECT_EQ(loaded, image);
  EXPECT_EQ(m->memory.Read8(FarPtr{psp, Psp::kCommandTail}), 4);
  // Its memory was given back: the chain is whole and the memory free again.
  EXPECT_EQ(m->kernel.blocks().LargestFree(), size);
}

TEST_F(Exec, ResidentChildKeepsItsMemory) {
  Start(Settings().Set("CHILD_RESIDENT", "1"));
  Script("tsr.sh", "exit 4\n");
  const auto before = LargestFree(*m);
  ASSERT_FALSE(Run("TSR.SH", "").carry);
  // High byte 3 marks a child that stayed resident; the low byte is still its exit code.
  EXPECT_EQ(ReturnCode(), 0x0304);
  std::vector<McbInfo> blocks;
  ASSERT_EQ(m->kernel.blocks().Walk(blocks), kOk);
  int owned = 0;
  for (const McbInfo& b : blocks) owned += b.owner != 0 && b.owner != m->runtime.PspSegment() && b.owner != 8;
  EXPECT_EQ(owned, 2) << "environment and program block";
  EXPECT_LT(m->kernel.blocks().LargestFree(), before.second);
}

TEST_F(Exec, NameWithTrailingDotNamesTheExtensionlessHostFile) {
  Start();
  Script("tool", "echo ran > ran.txt\n");
  test::WriteFile(Host("tool.sh"), "");
  // Find first: the extensionless file, not the one with an extension.
  ASSERT_FALSE(Call(0x4E00, 0, 0, Text("TOOL.")).carry);
  const FarPtr dta = m->kernel.dta();
  // The name comes back without the dot, and the search for more must fail although tool.sh
  // exists.
  EXPECT_EQ(ReadText(dta + 0x1E), "TOOL");
  EXPECT_TRUE(Call(0x4F00).carry);
  const uint16_t h = OpenFile(cwd_dos + "\\TOOL.", 0x3D00);
  EXPECT_FALSE(Call(0x3E00, h).carry);
  ASSERT_FALSE(Run("TOOL.", "").carry);
  EXPECT_EQ(test::ReadFile(Host("ran.txt")), "ran\n");
}

}  // namespace
}  // namespace quirn::dos
