#pragma once
// Host time stamps in the packed DOS date and time words of directory entries.
#include <cstdint>
#include <ctime>

namespace quirn::dos {

struct DosDateTime {
  uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
  uint16_t time = 0;  // hour << 11 | minute << 5 | second / 2
};

// Local time; instants before 1980 give 1 January 1980 00:00, after 2107 the last day of 2107.
DosDateTime ToDosDateTime(std::time_t t);

}  // namespace quirn::dos
