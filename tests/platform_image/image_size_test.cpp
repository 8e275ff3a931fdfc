/*
 * Checks ExecutableImage, which reads a file through a callback and tells its kind and where the
 * executable's own bytes end. DosHeader and Elf build small files in strings, Over turns a string
 * into the callback, and the expected ends are worked out by hand from the header fields. The last
 * test uses the running test program itself, with and without bytes appended.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "platform/image_size.hpp"
#include "tests/support/test_support.hpp"

namespace quirn {
namespace {

// The reader keeps a reference, so the string must outlive it. A temporary does when the whole
// check is one expression, as in ExecutableImage(Over(Elf(...))).
auto Over(const std::string& bytes) {
  return [&bytes](uint32_t offset, std::span<uint8_t> out) {
    // The offset is compared first so that the subtraction cannot wrap. With 10 bytes, reading 4
    // at offset 8 fails because only 2 are left.
    if (offset > bytes.size() || bytes.size() - offset < out.size()) return false;
    std::memcpy(out.data(), bytes.data() + offset, out.size());
    return true;
  };
}

// Gives 32 bytes: the signature, two little-endian words and zeros.
std::string DosHeader(const char* sig, uint16_t last_page, uint16_t pages) {
  std::string h(sig, 2);
  for (uint16_t v : {last_page, pages}) {
    h += static_cast<char>(v & 0xFF);
    h += static_cast<char>(v >> 8);
  }
  return h + std::string(26, '\0');
}

// A last page of 0 counts as full, giving pages * 512; otherwise the end is (pages - 1) * 512 +
// last_page, so 16 and 3 give 1040. The files here are only 32 bytes long, so the end is taken
// from the header even when it lies past the end of the file.
TEST(ExecutableImage, DosRuleFromThePageCounts) {
  struct Case {
    const char* sig;
    uint16_t last_page, pages;
    uint32_t end;
  } cases[] = {
      {"MZ", 0, 1, 512},      // a full last page
      {"MZ", 16, 3, 1040},    // 2 full pages and 16 bytes
      {"ZM", 511, 2, 1023},   // the other signature
      {"MZ", 1, 1, 1},
      {"MZ", 0, 0, 0},
      {"MZ", 512, 2, 1024},   // a last page counted in full
  };
  for (const auto& c : cases) {
    const std::string file = DosHeader(c.sig, c.last_page, c.pages);
    const auto info = ExecutableImage(Over(file));
    ASSERT_TRUE(info) << c.sig << " " << c.pages;
    EXPECT_EQ(info->kind, ImageKind::kDos);
    EXPECT_EQ(info->image_end, c.end) << c.last_page << "/" << c.pages;
  }
}

TEST(ExecutableImage, NeitherKindCutShortOrImpossibleIsRefused) {
  // The signature is split in two literals because E is a hex digit and would otherwise join the
  // \x7F escape.
  for (const std::string& file : {std::string("PK\3\4 some archive"), std::string("M"), std::string("\x7F" "ELF", 4),
                                 std::string("\x7F" "ELF\2\1", 6) + std::string(10, '\0'),
                                 std::string("\x7F" "ELF\2\2", 6) + std::string(58, '\0'),  // big-endian
                                 DosHeader("MZ", 5, 0)})  // part of a page that is not there
    EXPECT_FALSE(ExecutableImage(Over(file))) << file;
}

// A small ELF file, 32- or 64-bit: one program header at the start and sections as given.
struct Section {
  uint32_t type, offset, size;
};
// ELF section types: the first has its bytes in the file, the second only states a size in memory.
constexpr uint32_t kProgbits = 1, kNobits = 8;

// Writes little-endian and grows the string with zeros when the field lies past its end, so fields
// can be placed in any order.
void Put(std::string& f, size_t at, uint64_t v, size_t width) {
  if (f.size() < at + width) f.resize(at + width, '\0');
  for (size_t i = 0; i < width; ++i) f[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A shentsize of 0 means the normal entry size; another value goes into the header and also sets
// the spacing of the entries.
std::string Elf(bool is64, uint32_t segment_size, uint32_t shoff, const std::vector<Section>& sections,
                uint16_t shentsize = 0) {
  const size_t w = is64 ? 8 : 4, eh = is64 ? 0x40 : 0x34, ph = is64 ? 0x38 : 0x20;
  const uint16_t sh = shentsize ? shentsize : static_cast<uint16_t>(is64 ? 0x40 : 0x28);
  std::string f = std::string("\x7F" "ELF", 4) + static_cast<char>(is64 ? 2 : 1) + '\1';
  f.resize(eh, '\0');
  Put(f, is64 ? 0x20 : 0x1C, eh, w);                // e_phoff
  Put(f, is64 ? 0x28 : 0x20, shoff, w);             // e_shoff
  Put(f, is64 ? 0x36 : 0x2A, ph, 2);                // e_phentsize
  Put(f, is64 ? 0x38 : 0x2C, 1, 2);                 // e_phnum
  Put(f, is64 ? 0x3A : 0x2E, sh, 2);                // e_shentsize
  Put(f, is64 ? 0x3C : 0x30, sections.size(), 2);   // e_shnum
  // The segment starts at 0, so its size is also its end.
  Put(f, eh + (is64 ? 0x08 : 0x04), 0, w);          // p_offset
  Put(f, eh + (is64 ? 0x20 : 0x10), segment_size, w);  // p_filesz
  for (size_t i = 0; i < sections.size(); ++i) {
    const size_t at = shoff + i * sh;
    Put(f, at + 4, sections[i].type, 4);
    Put(f, at + (is64 ? 0x18 : 0x10), sections[i].offset, w);
    Put(f, at + (is64 ? 0x20 : 0x14), sections[i].size, w);
  }
  // 0x2000 lies beyond every end the cases name, even the 0x1400 of the uninitialised section, so
  // none is refused for running past the file.
  f.resize(std::max<size_t>(f.size(), 0x2000), '\0');  // room behind for the data the headers name
  return f;
}

// The end is the largest of the candidates. One section entry at 0x600 ends at 0x628 with 32-bit
// entries of 0x28 bytes and at 0x640 with 64-bit ones of 0x40.
TEST(ExecutableImage, ElfRuleTakesTheLastOfTablesSegmentsAndSectionData) {
  struct Case {
    const char* what;
    uint32_t segment_size, shoff;
    std::vector<Section> sections;
    uint32_t end32, end64;
  } cases[] = {
      {"section data last", 0x200, 0x100, {{0, 0, 0}, {kProgbits, 0x300, 0x50}}, 0x350, 0x350},
      {"uninitialised data takes no file space", 0x200, 0x100,
       {{kProgbits, 0x300, 0x50}, {kNobits, 0x400, 0x1000}}, 0x350, 0x350},
      {"section table last", 0x200, 0x600, {{kProgbits, 0x300, 0x50}}, 0x628, 0x640},
      {"segment last", 0x900, 0x100, {{kProgbits, 0x300, 0x50}}, 0x900, 0x900},
  };
  for (bool is64 : {false, true}) {
    for (const auto& c : cases) {
      const auto info = ExecutableImage(Over(Elf(is64, c.segment_size, c.shoff, c.sections)));
      ASSERT_TRUE(info) << c.what << " " << is64;
      EXPECT_EQ(info->kind, ImageKind::kElf);
      EXPECT_EQ(info->image_end, is64 ? c.end64 : c.end32) << c.what << " " << is64;
    }
  }
}

TEST(ExecutableImage, ElfHeadersThatCannotBeTakenApartAreRefused) {
  std::string cut = Elf(true, 0x200, 0x100, {{kProgbits, 0x300, 0x50}});
  // The one entry covers 0x100 to 0x140, so the cut goes through it.
  cut.resize(0x120);  // the section table runs past the end
  EXPECT_FALSE(ExecutableImage(Over(cut)));
  // Entries too short to hold an offset and a size.
  EXPECT_FALSE(ExecutableImage(Over(Elf(true, 0x200, 0x100, {{kProgbits, 0x300, 0x50}}, 0x10))));
  // A 32-bit entry has its size field at 0x14, just behind an entry of 0x14 bytes.
  EXPECT_FALSE(ExecutableImage(Over(Elf(false, 0x200, 0x100, {{kProgbits, 0x300, 0x50}}, 0x14))));
  // A section whose end wraps around to a small number.
  std::string wraps = Elf(true, 0x200, 0x100, {{kProgbits, 0x300, 0x50}});
  // The offset becomes 2^64 - 16; adding the size 0x50 wraps to 0x40, which a plain maximum would
  // quietly pass over.
  Put(wraps, 0x100 + 0x18, ~uint64_t{0} - 0xF, 8);
  EXPECT_FALSE(ExecutableImage(Over(wraps)));
}

TEST(ExecutableImage, OurOwnExecutableEndsWhereItsFileEndsEvenWithDataAppended) {
  const std::string self = test::ReadFile("/proc/self/exe");
  const auto info = ExecutableImage(Over(self));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->kind, ImageKind::kElf);
  // Holds only while the test program is built with nothing behind its last table or section.
  EXPECT_EQ(info->image_end, self.size());
  // The 1000 bytes added belong to no header, so the end must stay at the old size.
  const std::string extended = self + std::string("QOVS") + std::string(996, '\x5A');
  const auto again = ExecutableImage(Over(extended));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->image_end, self.size());
}

}  // namespace
}  // namespace quirn
