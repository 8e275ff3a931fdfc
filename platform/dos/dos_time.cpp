/*
 * Packs a host time stamp into the two DOS words, clamping years that the date word cannot hold.
 */
#include "platform/dos/dos_time.hpp"

namespace quirn::dos {

DosDateTime ToDosDateTime(std::time_t t) {
  std::tm tm {};
  if (!::localtime_r(&t, &tm)) return {(0 << 9) | (1 << 5) | 1, 0};
  int year = tm.tm_year + 1900;
  if (year < 1980) return {(0 << 9) | (1 << 5) | 1, 0};
  // The year field has seven bits, so 2107 - 1980 = 127 is its largest value.
  if (year > 2107) {
    year = 2107;
    tm.tm_mon = 11;
    tm.tm_mday = 31;
    tm.tm_hour = 23;
    tm.tm_min = 59;
    tm.tm_sec = 58;
  }
  DosDateTime d;
  d.date = static_cast<uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  d.time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return d;
}

}  // namespace quirn::dos
