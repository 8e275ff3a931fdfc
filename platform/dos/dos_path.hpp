#pragma once
// Lexical handling of DOS path names: no file system is touched here.
#include <string>
#include <string_view>
#include <vector>

namespace quirn::dos {

struct DosPath {
  static constexpr int kNoDrive = -1;
  static constexpr int kBadDrive = -2;  // "<x>:" where x is not a letter

  int drive = kNoDrive;  // 0 = A:
  bool absolute = false;  // a separator follows the drive (or starts the path)
  bool trailing_separator = false;
  std::vector<std::string> parts;  // as written, "." and ".." included
};

bool IsSeparator(char c);
DosPath SplitDosPath(std::string_view path);

// Applies `parts` to the absolute directory `base`: "." and empty parts are skipped, ".." takes
// one level off and stays at the root.
std::vector<std::string> ApplyParts(std::vector<std::string> base, const std::vector<std::string>& parts);

std::string UpperAscii(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);

// "C:\DIR\FILE" from drive 2 and {"dir", "file"}, upper-cased; "C:\" for the root.
std::string DosForm(int drive, const std::vector<std::string>& parts);

}  // namespace quirn::dos
