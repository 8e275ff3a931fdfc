// A PNG writer of its own, so that a snapshot needs no image library on the machine that takes
// it: 8-bit RGB, no filtering, the image data in one deflate block of the fixed Huffman codes
// with greedy LZ77 matching (text-mode frames repeat a great deal, so this keeps them small).
#include "platform/host/png_writer.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace quirn::host {

namespace {

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t Adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

// Deflate's bits go out least significant first; Huffman codes are sent from their top bit.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Bits(uint32_t value, int count) {
    buffer_ |= static_cast<uint64_t>(value) << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_.push_back(static_cast<uint8_t>(buffer_));
      buffer_ >>= 8;
      filled_ -= 8;
    }
  }
  void Code(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1) << (length - 1 - i);
    Bits(reversed, length);
  }
  void Flush() {
    if (filled_ > 0) Bits(0, 8 - filled_);
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t buffer_ = 0;
  int filled_ = 0;
};

// The fixed literal/length code of a symbol 0..287.
void LiteralLength(BitWriter& w, int symbol) {
  if (symbol < 144) w.Code(static_cast<uint32_t>(0x30 + symbol), 8);
  else if (symbol < 256) w.Code(static_cast<uint32_t>(0x190 + symbol - 144), 9);
  else if (symbol < 280) w.Code(static_cast<uint32_t>(symbol - 256), 7);
  else w.Code(static_cast<uint32_t>(0xC0 + symbol - 280), 8);
}

constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                   193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void Match(BitWriter& w, int length, int distance) {
  int l = 28;
  while (kLengthBase[l] > length) --l;
  LiteralLength(w, 257 + l);
  w.Bits(static_cast<uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
  int d = 29;
  while (kDistanceBase[d] > distance) --d;
  w.Code(static_cast<uint32_t>(d), 5);
  w.Bits(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

// A zlib stream of `data`.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& data) {
  constexpr int kMinMatch = 3, kMaxMatch = 258, kWindow = 32768, kHashBits = 15;
  std::vector<uint8_t> out = {0x78, 0x01};
  BitWriter w(out);
  w.Bits(1, 1);  // the final block
  w.Bits(1, 2);  // fixed Huffman codes
  std::vector<int> last(size_t{1} << kHashBits, -1);
  const int n = static_cast<int>(data.size());
  const auto hash = [&](int i) {
    const uint32_t v = uint32_t{data[static_cast<size_t>(i)]} << 16 | uint32_t{data[static_cast<size_t>(i) + 1]} << 8 |
                       data[static_cast<size_t>(i) + 2];
    return static_cast<size_t>((v * 2654435761u) >> (32 - kHashBits));
  };
  int i = 0;
  while (i < n) {
    int length = 0, distance = 0;
    if (i + kMinMatch <= n) {
      const size_t h = hash(i);
      const int candidate = last[h];
      last[h] = i;
      if (candidate >= 0 && i - candidate <= kWindow) {
        const int limit = std::min(kMaxMatch, n - i);
        while (length < limit && data[static_cast<size_t>(candidate + length)] == data[static_cast<size_t>(i + length)]) ++length;
        distance = i - candidate;
      }
    }
    if (length >= kMinMatch) {
      Match(w, length, distance);
      for (int k = 1; k < length && i + k + kMinMatch <= n; ++k) last[hash(i + k)] = i + k;
      i += length;
    } else {
      LiteralLength(w, data[static_cast<size_t>(i)]);
      ++i;
    }
  }
  LiteralLength(w, 256);  // end of block
  w.Flush();
  const uint32_t adler = Adler32(data);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(adler >> shift));
  return out;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& body) {
  Put32(file, static_cast<uint32_t>(body.size()));
  const size_t start = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), body.begin(), body.end());
  Put32(file, Crc32(file.data() + start, file.size() - start));
}

std::vector<uint8_t> EncodePng(const Frame& frame) {
  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(frame.width));
  Put32(header, static_cast<uint32_t>(frame.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filtering, no interlace
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(frame.height) * (static_cast<size_t>(frame.width) * 3 + 1));
  for (int y = 0; y < frame.height; ++y) {
    raw.push_back(0);  // filter type None
    const uint32_t* src = frame.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width);
    for (int x = 0; x < frame.width; ++x) {
      raw.push_back(static_cast<uint8_t>(src[x] >> 16));
      raw.push_back(static_cast<uint8_t>(src[x] >> 8));
      raw.push_back(static_cast<uint8_t>(src[x]));
    }
  }
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", Compress(raw));
  Chunk(file, "IEND", {});
  return file;
}

}  // namespace

bool WritePng(const Frame& frame, const std::string& path, std::string& error) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height)) {
    error = "empty or inconsistent frame";
    return false;
  }
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  const std::vector<uint8_t> bytes = EncodePng(frame);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    std::remove(path.c_str());  // no half picture left behind
    error = path + ": write failed";
    return false;
  }
  return true;
}

}  // namespace quirn::host
