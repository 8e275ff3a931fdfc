/*
 * Splits DOS paths into a drive and parts, resolves dots against a base directory and puts the
 * upper-cased form back together. Results are plain values and no state is kept between calls.
 */
#include "platform/dos/dos_path.hpp"

namespace quirn::dos {

namespace {
// Changes only ASCII letters, so other bytes compare as they are, whatever the locale.
char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

DosPath SplitDosPath(std::string_view path) {
  DosPath p;
  if (path.size() >= 2 && path[1] == ':') {
    const char letter = UpperChar(path[0]);
    p.drive = (letter >= 'A' && letter <= 'Z') ? letter - 'A' : DosPath::kBadDrive;
    path.remove_prefix(2);
  }
  // Judged after the drive is removed, so "C:DIR" is relative to that drive's directory.
  p.absolute = !path.empty() && IsSeparator(path.front());
  p.trailing_separator = !path.empty() && IsSeparator(path.back());
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    // Skips empty stretches: "\A\\B\" gives just "A" and "B".
    if (end > start) p.parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return p;
}

std::vector<std::string> ApplyParts(std::vector<std::string> base, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!base.empty()) base.pop_back();
      continue;
    }
    base.push_back(part);
  }
  return base;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

// Expects a real drive number from 0 up, not kNoDrive or kBadDrive.
std::string DosForm(int drive, const std::vector<std::string>& parts) {
  std::string out;
  out += static_cast<char>('A' + drive);
  out += ":\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    out += UpperAscii(parts[i]);
  }
  return out;
}

}  // namespace quirn::dos
