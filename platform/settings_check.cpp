// The forms each QUIRN_ setting may take. A value outside them stops the start, so that a typo
// is not taken silently as the default (QUIRN_HEAP_SIZE=64k, QUIRN_CLOCK=Virtual).
#include <cstring>
#include <initializer_list>
#include <limits>

#include "platform/settings.hpp"

namespace quirn {

namespace {

struct Choice {
  const char* name;
  const char* noun;  // what the value names, for the message
  std::initializer_list<const char*> values;
};

// Settings that name one of a list. DISPLAY may also be empty: the default choice.
const Choice kChoices[] = {
    {"CLOCK", "clock", {"real", "virtual"}},
    {"DISPLAY", "display", {"window", "terminal", "headless"}},
    {"VGA", "value", {"0", "1"}},
    {"TEXT_ROWS", "number of rows", {"25", "28", "43", "50"}},
    {"MOUSE", "mouse", {"0", "2", "3"}},
    {"EMS_VERSION", "version", {"3.2", "4.0"}},
    {"TRACE_ERRORS", "value", {"0", "1"}},
    {"CHILD_RESIDENT", "value", {"0", "1"}},
    {"WHEEL", "value", {"0", "1"}},
};

struct Number {
  const char* name;
  const char* unit;
  uint64_t max;
};

// The largest values are what the machine can hold: conventional memory for the heap, the
// expanded memory manager's 7FFFh pages of 16 KiB, the XMS driver's 16-bit count of KiB.
const Number kNumbers[] = {
    {"HEAP_SIZE", "bytes", 655360},
    {"EMS", "KiB", 0x7FFF * 16},
    {"XMS", "KiB", 0xFFFF},
    {"DISK_FULL_AFTER", "bytes", std::numeric_limits<uint64_t>::max()},
    {"THREADS", "threads", 1024},
};

std::string List(const Choice& c) {
  std::string out;
  size_t i = 0;
  for (const char* v : c.values) {
    if (i > 0) out += i + 1 == c.values.size() ? " or " : ", ";
    out += v;
    ++i;
  }
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits only, at most `max`.
bool ParseNumber(const std::string& v, uint64_t max) {
  if (v.empty()) return false;
  uint64_t n = 0;
  for (char c : v) {
    if (!IsDigit(c)) return false;
    const auto d = static_cast<uint64_t>(c - '0');
    if (d > max || n > (max - d) / 10) return false;
    n = n * 10 + d;
  }
  return true;
}

// major.minor, each 0 to 255.
bool IsVersion(const std::string& v) {
  const size_t dot = v.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 3 || v.size() - dot - 1 == 0 || v.size() - dot - 1 > 3)
    return false;
  return ParseNumber(v.substr(0, dot), 255) && ParseNumber(v.substr(dot + 1), 255);
}

bool AllDriveLetters(const std::string& v) {
  for (char c : v)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

std::string Quoted(const std::string& v) { return "'" + v + "'"; }

}  // namespace

std::string Settings::Fault() const {
  const std::string prefix = kPrefix;
  for (const Choice& c : kChoices) {
    const auto v = Get(c.name);
    if (!v || (v->empty() && std::strcmp(c.name, "DISPLAY") == 0)) continue;
    bool known = false;
    for (const char* allowed : c.values) known = known || *v == allowed;
    if (!known) return prefix + c.name + ": unknown " + c.noun + " " + Quoted(*v) + " (" + List(c) + ")";
  }
  for (const Number& n : kNumbers) {
    const auto v = Get(n.name);
    if (v && !ParseNumber(*v, n.max))
      return prefix + n.name + ": " + Quoted(*v) + " is not a number of " + n.unit + " from 0 to " +
             std::to_string(n.max);
  }
  if (const auto v = Get("DOS_VERSION"); v && !IsVersion(*v))
    return prefix + "DOS_VERSION: " + Quoted(*v) + " is not a version major.minor (each 0 to 255)";
  if (const auto v = Get("REMOTE"); v && !AllDriveLetters(*v))
    return prefix + "REMOTE: " + Quoted(*v) + " is not a list of drive letters";
  for (const auto& entry : values_) {
    const std::string& name = entry.first;
    if (name.compare(0, 6, "DRIVE_") != 0) continue;
    if (name.size() != 7 || name[6] < 'A' || name[6] > 'Z')
      return prefix + name + ": unknown drive " + Quoted(name.substr(6)) + " (A to Z)";
  }
  return {};
}

}  // namespace quirn
