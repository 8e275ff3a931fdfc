// A PNG writer of its own, so that a snapshot needs no image library on the machine that takes
// it: 8-bit RGB, each row filtered by the filter that leaves the smallest bytes (as signed
// values; the usual heuristic), then deflated.
#include "platform/host/png_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/deflate.hpp"
#include "platform/host/replacement_file.hpp"

namespace quirn::host {

namespace {

uint32_t Crc32(const uint8_t* data, size_t n) {
  uint32_t table[256];  // made for each file: a few thousand steps, and no table in the program
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  uint32_t crc = ~0u;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint8_t* Put32(uint8_t* at, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) *at++ = static_cast<uint8_t>(v >> shift);
  return at;
}

// A chunk of `type` and `n` bytes of `body` at `at`: length, type, body, CRC of type and body.
uint8_t* Chunk(uint8_t* at, const char* type, const uint8_t* body, size_t n) {
  uint8_t* typed = Put32(at, static_cast<uint32_t>(n));
  std::memcpy(typed, type, 4);
  if (n) std::memcpy(typed + 4, body, n);
  return Put32(typed + 4 + n, Crc32(typed, 4 + n));
}

enum Filter : uint8_t { kNone, kSub, kUp, kAverage, kPaeth };
constexpr size_t kPixelBytes = 3;

// The byte `filter` predicts from the one to the left (a), above (b) and above left (c);
// without branches, which the bytes of a picture would mispredict all the time.
template <Filter filter>
inline int Predicted(int a, int b, int c) {
  if constexpr (filter == kSub) return a;
  if constexpr (filter == kUp) return b;
  if constexpr (filter == kAverage) return (a + b) >> 1;
  if constexpr (filter == kPaeth) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int b_or_c = pb <= pc ? b : c;
    return ((pa <= pb) & (pa <= pc)) ? a : b_or_c;
  }
  return 0;
}

// `row` filtered against the row above, `prior`, into `out`; the sum of the filtered bytes
// taken as signed, the measure of how well the row will compress. Once the sum reaches
// `enough` the rest is left undone: the filter has lost already.
template <Filter filter>
uint64_t FilterRow(const uint8_t* row, const uint8_t* prior, size_t n, uint8_t* out, uint64_t enough) {
  constexpr size_t kStretch = 256;  // bytes between looks at the sum
  uint64_t sum = 0;
  const auto put = [&](size_t x, int a, int c) {
    const auto v = static_cast<uint8_t>(row[x] - Predicted<filter>(a, prior[x], c));
    out[x] = v;
    sum += static_cast<uint64_t>(std::abs(static_cast<int8_t>(v)));
  };
  for (size_t x = 0; x < std::min(n, kPixelBytes); ++x) put(x, 0, 0);  // nothing to the left
  for (size_t x = kPixelBytes; x < n && sum < enough;) {
    for (const size_t end = std::min(n, x + kStretch); x < end; ++x) put(x, row[x - kPixelBytes], prior[x - kPixelBytes]);
  }
  return sum;
}

using RowFilter = uint64_t (*)(const uint8_t*, const uint8_t*, size_t, uint8_t*, uint64_t);
// In the order they are tried, the likeliest winners first so that the others stop early;
// a tie goes to the one tried first.
constexpr Filter kTried[] = {kUp, kSub, kNone, kAverage, kPaeth};
constexpr RowFilter kRowFilters[] = {FilterRow<kNone>, FilterRow<kSub>, FilterRow<kUp>, FilterRow<kAverage>,
                                     FilterRow<kPaeth>};

// The filtered rows, each after its filter type byte.
std::vector<uint8_t> FilteredRows(const Frame& frame) {
  const size_t width = static_cast<size_t>(frame.width), row_bytes = kPixelBytes * width;
  std::vector<uint8_t> raw(static_cast<size_t>(frame.height) * (row_bytes + 1));
  std::vector<uint8_t> row(row_bytes), prior(row_bytes, 0), trial(row_bytes);
  for (size_t y = 0; y < static_cast<size_t>(frame.height); ++y) {
    const uint32_t* src = frame.pixels.data() + y * width;
    for (size_t x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(src[x] >> 16);
      row[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(src[x]);
    }
    uint8_t* out = raw.data() + y * (row_bytes + 1);
    if (y > 0 && row == prior) {
      // All zeros under Up; a black row is all zeros as it stands, and the same filter byte
      // as the rows around it keeps the run unbroken.
      const bool black = std::all_of(row.begin(), row.end(), [](uint8_t b) { return b == 0; });
      out[0] = black ? kNone : kUp;
      std::fill_n(out + 1, row_bytes, 0);
    } else {
      // Each filter is tried into the row's place, the best so far kept there.
      uint64_t least = UINT64_MAX;
      for (const Filter f : kTried) {
        const uint64_t sum = kRowFilters[f](row.data(), prior.data(), row_bytes, trial.data(), least);
        if (sum < least) {
          least = sum;
          out[0] = f;
          std::copy(trial.begin(), trial.end(), out + 1);
        }
      }
    }
    prior.swap(row);
  }
  return raw;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Frame& frame) {
  uint8_t header[13];
  Put32(Put32(header, static_cast<uint32_t>(frame.width)), static_cast<uint32_t>(frame.height));
  const uint8_t format[] = {8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, adaptive filtering, no interlace
  std::memcpy(header + 8, format, sizeof format);
  const std::vector<uint8_t> image = ZlibCompress(FilteredRows(frame));
  constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> file(sizeof kSignature + 3 * 12 + sizeof header + image.size());
  std::memcpy(file.data(), kSignature, sizeof kSignature);
  uint8_t* at = Chunk(file.data() + sizeof kSignature, "IHDR", header, sizeof header);
  at = Chunk(at, "IDAT", image.data(), image.size());
  Chunk(at, "IEND", nullptr, 0);
  return file;
}

bool WritePng(const Frame& frame, const std::string& path, std::string& error) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height)) {
    error = "empty or inconsistent frame";
    return false;
  }
  // A regular file (or none yet) is written as a replacement, so that a failed write leaves an
  // older picture as it was. A device, a FIFO, a terminal or a descriptor's name is written in
  // place and never removed; so is a name that can only be a folder, which the open refuses.
  ReplacementFile replacement;
  int fd = -1;
  const bool file_name = !path.empty() && !path.ends_with('/');
  if (file_name && ReplacementFile::Replaces(path) && !ReplacementFile::ThroughDescriptor(path)) {
    // A file we may not write stays refused, as opening it for writing would refuse it.
    const int probe = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe >= 0) ::close(probe);
    if (probe >= 0 || errno == ENOENT) fd = replacement.Begin(path, 0666);
    // A folder that takes no new file still lets a file we may write be written in place.
    if (fd < 0 && probe >= 0 && (errno == EACCES || errno == EPERM))
      fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  } else {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  const std::vector<uint8_t> bytes = EncodePng(frame);
  const auto write_all = [&bytes](int to) {
    bool written = true;
    for (size_t at = 0; written && at < bytes.size();) {
      const ssize_t n = ::write(to, bytes.data() + at, bytes.size() - at);
      if (n > 0) at += static_cast<size_t>(n);
      written = n > 0 || (n < 0 && errno == EINTR);
    }
    return written;
  };
  bool written = write_all(fd);
  bool closed;
  if (replacement.Active()) {
    const int committed = written ? replacement.Commit(fd) : -1;
    closed = committed == 0;
    // A folder that lets us add a file but not put it in place of another's (a sticky one):
    // the file we may write is written in place instead.
    if (committed == EPERM || committed == EACCES) {
      fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      written = fd >= 0 && write_all(fd);
      closed = fd >= 0 && ::close(fd) == 0;
    }
  } else {
    closed = ::close(fd) == 0;
  }
  if (!written || !closed) {
    if (replacement.Active()) ::close(fd);  // and the replacement goes with it
    error = path + ": write failed";
    return false;
  }
  return true;
}

}  // namespace quirn::host
