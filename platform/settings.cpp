/*
 * Copies the prefixed environment variables into a map of text and turns an entry into a typed
 * value only when an accessor asks for it. Nothing is cached, so a later Set shows in the next
 * read. The accessors report no bad text themselves; Fault() does that, from the same map.
 */
#include "platform/settings.hpp"

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace quirn {

Settings::Settings() = default;

Settings Settings::FromEnvironment() {
  Settings s;
  const size_t plen = std::strlen(kPrefix);
  for (char** e = environ; e && *e; ++e) {
    const char* entry = *e;
    if (std::strncmp(entry, kPrefix, plen) != 0) continue;
    const char* eq = std::strchr(entry, '=');
    if (!eq) continue;
    // The first '=' ends the name, so a value may hold more of them: QUIRN_MOUSE=3 is stored as
    // MOUSE with 3.
    s.Set(std::string(entry + plen, eq), std::string(eq + 1));
  }
  return s;
}

Settings& Settings::Set(const std::string& name, const std::string& value) {
  values_[name] = value;
  return *this;
}

std::optional<std::string> Settings::Get(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

uint64_t Settings::GetNumber(const std::string& name, uint64_t fallback) const {
  auto v = Get(name);
  if (!v || v->empty()) return fallback;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(v->c_str(), &end, 10);
  // The number must run to the end of the text: 64k stops at the k and gives the fallback.
  return (end && *end == '\0') ? n : fallback;
}

bool Settings::VirtualClock() const { return Get("CLOCK").value_or("real") == "virtual"; }

uint8_t Settings::DosMajor() const {
  const std::string v = Get("DOS_VERSION").value_or("6.22");
  return static_cast<uint8_t>(std::strtoul(v.c_str(), nullptr, 10));
}

uint8_t Settings::DosMinor() const {
  const std::string v = Get("DOS_VERSION").value_or("6.22");
  const auto dot = v.find('.');
  // For 6.22 the dot is at 1 and parsing starts at 2, giving 22; without a dot the minor is 0.
  return dot == std::string::npos ? 0 : static_cast<uint8_t>(std::strtoul(v.c_str() + dot + 1, nullptr, 10));
}

uint32_t Settings::HeapSize() const { return static_cast<uint32_t>(GetNumber("HEAP_SIZE", 589824)); }

int Settings::MouseButtons() const {
  const std::string v = Get("MOUSE").value_or("2");
  if (v == "0") return 0;
  return v == "3" ? 3 : 2;
}

bool Settings::HasVga() const { return Get("VGA").value_or("1") != "0"; }

int Settings::TextRows() const {
  const uint64_t rows = GetNumber("TEXT_ROWS", 25);
  return rows == 28 || rows == 43 || rows == 50 ? static_cast<int>(rows) : 25;
}

std::map<int, DriveSetting> Settings::Drives() const {
  std::map<int, DriveSetting> drives;
  // Put in before the loop so that DRIVE_C can replace it or, when empty, remove it.
  drives[2] = DriveSetting{"/", true};
  for (const auto& [name, value] : values_) {
    if (name.size() != 7 || name.compare(0, 6, "DRIVE_") != 0) continue;
    const char letter = name[6];
    if (letter < 'A' || letter > 'Z') continue;
    if (value == "notready")
      drives[letter - 'A'] = DriveSetting{"", false};
    else if (value.empty())
      drives.erase(letter - 'A');
    else
      drives[letter - 'A'] = DriveSetting{value, true};
  }
  return drives;
}

}  // namespace quirn
