// DECODE STREAM [OUT]: the viewer's decoder on one stream file, built by
// bench/dos_decoder_instructions.sh from the same sources and with the DOS build's flags, but as
// a 32-bit Linux program that callgrind can count. The read routine hands over 8,192-byte blocks
// (DOS reads them itself in DOSBox, without instructions of the program); the write routine
// copies each ring with `rep movsl`, as the DOS build copies it into the far text block.
#include <cstdio>
#include <cstring>

#include "viewmod/decompress_text.hpp"

namespace {

unsigned char in[1 << 20];
unsigned in_size, in_pos;
unsigned char out[1 << 17];
unsigned out_size;
unsigned char work[quirn::viewmod::kDecompressWorkSize];

uint16_t Read(void*, uint8_t* buffer, uint16_t* count) {
  unsigned n = in_size - in_pos;
  if (n > *count) n = *count;
  std::memcpy(buffer, in + in_pos, n);
  in_pos += n;
  *count = static_cast<uint16_t>(n);
  return 0;
}

uint16_t Write(void*, const uint8_t* buffer, uint16_t count) {
  if (out_size + count > sizeof out) return 1;
  unsigned char* to = out + out_size;
  const uint8_t* from = buffer;
  unsigned words = count >> 2u, rest = count & 3u;
  asm volatile("rep movsl\n\tmovl %3, %%ecx\n\trep movsb"
               : "+D"(to), "+S"(from), "+c"(words)
               : "r"(rest)
               : "memory");
  out_size += count;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  FILE* f = std::fopen(argv[1], "rb");
  if (!f) return 2;
  in_size = static_cast<unsigned>(std::fread(in, 1, sizeof in, f));
  std::fclose(f);
  const uint16_t result = quirn::viewmod::DecompressText(nullptr, Read, Write, work);
  if (argc > 2) {
    FILE* o = std::fopen(argv[2], "wb");
    if (!o) return 2;
    std::fwrite(out, 1, out_size, o);
    std::fclose(o);
  }
  std::printf("decoder result %u, %u bytes\n", result, out_size);
  return result == 0 ? 0 : 1;
}
