/*
 * Converts environment strings between the host's form and the DOS block, in both directions.
 * DosEnvironment rewrites PATH and supplies a missing COMSPEC, then EnvironmentBlockBytes lays the
 * strings out as bytes. For the way back, ReadEnvironmentStrings collects them from a segment and
 * HostEnvironment gives PATH its host folders again. Both PATH conversions take their items from
 * SplitList and map each folder through DosServices.
 */
#include "platform/dos/environment_block.hpp"

#include <algorithm>

#include "platform/dos/dos_path.hpp"
#include "platform/dos/dos_services.hpp"

namespace quirn::dos {

namespace {

// The "=" must follow directly, so "PATHEXT=x" is not taken for PATH.
bool HasName(const std::string& entry, const char* name) {
  const size_t n = std::char_traits<char>::length(name);
  return entry.size() > n && entry[n] == '=' && EqualNoCase(entry.substr(0, n), name);
}

}  // namespace

std::vector<std::string> SplitList(const std::string& list, char separator) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(separator, start);
    if (end == std::string::npos) end = list.size();
    // Dropping empty items ("a;;b" gives "a" and "b") lets the callers read dir[0] of each item.
    if (end > start) items.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

std::string DosPathList(const DosServices& dos, const std::string& host_list) {
  std::string out;
  for (const std::string& dir : SplitList(host_list, ':')) {
    if (dir[0] != '/') continue;  // a relative folder means nothing to DOS
    if (!out.empty()) out += ';';
    out += dos.DosNameOfHost(dir);
  }
  return out;
}

std::string HostPathList(const DosServices& dos, const std::string& dos_list) {
  std::string out;
  for (const std::string& dir : SplitList(dos_list, ';')) {
    std::string host = dir;
    // DosNameOfHost leaves a folder outside every drive in host form, so an item starting with "/"
    // passes through as it is.
    if (dir[0] != '/') {
      const uint16_t err = dos.HostPath(dir, host);
      // With kFileNotFound the host path is still filled in, so a folder whose last part does not
      // exist stays in the list.
      if (err != kOk && err != kFileNotFound) continue;  // a folder no host path leads to
    }
    if (!out.empty()) out += ':';
    out += host;
  }
  return out;
}

std::vector<std::string> DosEnvironment(const DosServices& dos, const Settings& settings,
                                        const std::vector<std::string>& host_env, const std::string& command_com) {
  std::vector<std::string> strings;
  bool has_comspec = false;
  for (const std::string& entry : host_env) {
    if (HasName(entry, "PATH")) {
      const auto fixed = settings.Get("DOS_PATH");
      strings.push_back("PATH=" + (fixed ? *fixed : DosPathList(dos, entry.substr(5))));
      continue;
    }
    has_comspec |= HasName(entry, "COMSPEC");
    strings.push_back(entry);
  }
  // Covers a host environment without PATH, where the loop had no entry to replace.
  if (const auto fixed = settings.Get("DOS_PATH");
      fixed && std::none_of(strings.begin(), strings.end(), [](const std::string& e) { return HasName(e, "PATH"); }))
    strings.push_back("PATH=" + *fixed);
  if (!has_comspec && !command_com.empty()) strings.push_back("COMSPEC=" + dos.DosNameOfHost(command_com));
  return strings;
}

std::string EnvironmentBlockBytes(const std::vector<std::string>& strings, const std::string& program_path) {
  std::string block;
  // Room kept for the closing zero, the word 0001h, the path and its zero: a 10-character path
  // reserves 14 bytes. A string that does not fit is skipped, while later shorter ones may still
  // go in.
  const size_t tail = 1 + 2 + program_path.size() + 1;
  for (const std::string& s : strings) {
    if (block.size() + s.size() + 1 + tail > kMaxEnvironmentBytes) continue;
    block += s;
    block += '\0';
  }
  if (block.empty()) block += '\0';  // an empty block still ends with two zero bytes
  block += '\0';
  block += '\x01';
  block += '\0';
  block += program_path;
  block += '\0';
  return block;
}

std::vector<std::string> ReadEnvironmentStrings(const Memory& mem, uint16_t segment) {
  std::vector<std::string> strings;
  uint32_t i = 0;
  while (i < kMaxEnvironmentBytes) {
    std::string s;
    // Each 16 bytes advance the segment by one, so i = 35 reads segment + 2, offset 3.
    for (uint8_t c; i < kMaxEnvironmentBytes && (c = mem.Read8(FarPtr{static_cast<uint16_t>(segment + i / 16),
                                                                       static_cast<uint16_t>(i % 16)})) != 0;
         ++i)
      s += static_cast<char>(c);
    ++i;
    if (s.empty()) break;
    strings.push_back(std::move(s));
  }
  return strings;
}

std::vector<std::string> HostEnvironment(const DosServices& dos, const std::vector<std::string>& strings) {
  std::vector<std::string> out;
  for (const std::string& s : strings)
    out.push_back(HasName(s, "PATH") ? "PATH=" + HostPathList(dos, s.substr(5)) : s);
  return out;
}

}  // namespace quirn::dos
