#include "switch/check_path.hpp"

#include "switch/image_layout.hpp"
#include "switch/switcher.hpp"

namespace quirn::switcher {

namespace {

constexpr uint16_t kFoundAttr = 0x15;  // offsets in the find record
constexpr uint16_t kFoundName = 0x1E;

bool IsWild(char c) { return c == '?' || c == '*'; }

// Bit 7 of the attribute is dropped, which keeps bit 15 of the result clear: flags 05h and
// attribute 20h give 2005h.
uint16_t WithAttributes(uint16_t flags, uint8_t attr) {
  return static_cast<uint16_t>((flags & 0x00FF) | ((attr & 0x7F) << 8));
}

// "\" and the directory DOS reports, and a closing "\" unless it is the root.
ShortString RootedDirectory(const std::string& dir) {
  ShortString d("\\");
  if (!dir.empty()) {
    d.Append(dir);
    d.Append('\\');
  }
  return d;
}

}  // namespace

int CheckPath(Switcher& s, const ShortString& path, PathParts& parts, ShortString& full) {
  ServiceCalls& dos = s.dos;
  const FarPtr old_handler = dos.GetVector(0x24);
  dos.SetVector(0x24, s.critical_error_routine);
  s.critical_error = false;
  parts = PathParts{};
  uint16_t flags = 0;

  auto finish = [&](int result) {
    if (result >= 0) {
      full = parts.drive + parts.directory.View();
      full.Append(parts.name);
      full.Append(parts.extension);
    }
    if (s.critical_error) result = -6;
    if (result < 0) full = ShortString();
    dos.SetVector(0x24, old_handler);
    return result;
  };

  std::string_view rest = path.View();
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);

  char letter;
  if (rest.size() >= 2 && rest[1] == ':') {
    letter = static_cast<char>(rest[0] & ~0x20);
    if (static_cast<uint8_t>(letter) < 'A' || static_cast<uint8_t>(letter) > 0x60) return finish(-4);
    flags |= kHasDrive;
    rest.remove_prefix(2);
  } else {
    letter = static_cast<char>('A' + dos.CurrentDrive());
  }
  parts.drive = ShortString(std::string{letter, ':'});
  const auto drive_number = static_cast<uint8_t>(static_cast<uint8_t>(letter) % 32);

  std::string current;
  if (dos.CurrentDirectory(drive_number, current) != 0 || s.critical_error) return finish(-1);
  const std::string saved_directory = std::string{letter, ':', '\\'} + current;
  parts.directory = RootedDirectory(current);

  if (!rest.empty()) {
    const size_t sep = rest.find_last_of("/\\");
    if (sep != std::string_view::npos) {
      if (sep + 1 > kMaxDirectoryPart) return finish(-5);
      parts.directory = ShortString(rest.substr(0, sep + 1));
      flags |= kHasDirectory;
      rest.remove_prefix(sep + 1);
    } else {
      parts.directory = ShortString();
    }

    if (rest == "." || rest.starts_with("..")) {
      flags |= kHasDirectory;
      ShortString dots(rest.substr(0, rest.size() == 1 ? 1 : 2));
      for (size_t i = 2; i < rest.size(); ++i) {
        if (rest[i] != '.') return finish(-3);
        dots.Append("\\..");
      }
      dots.Append('\\');
      if (dots.Length() > kMaxDirectoryPart - parts.directory.Length()) return finish(-5);
      parts.directory.Append(dots);
      rest = {};
    }

    size_t i = 0;
    for (; i < rest.size() && rest[i] != '.'; ++i) {
      if (parts.name.Length() == 8) continue;
      parts.name.Append(rest[i]);
      flags |= kHasName;
      if (IsWild(rest[i])) flags |= kWildcards;
    }
    if (i < rest.size()) {
      flags |= kHasExtension;
      parts.extension = ShortString(rest.substr(i, 4));
      for (size_t k = 2; k <= parts.extension.Length(); ++k)
        if (IsWild(parts.extension.At(k))) flags |= kWildcards;
    }
  }

  if (flags & kHasDirectory) {
    ShortString dir = parts.drive + parts.directory.View();
    if (dir.View().back() == '\\' && dir.At(dir.Length() - 1) != ':') dir.SetLength(dir.Length() - 1);
    const uint16_t changed = dos.ChangeDirectory(dir);
    if (changed == 0 && !s.critical_error) {
      std::string canonical;
      dos.CurrentDirectory(drive_number, canonical);
      parts.directory = RootedDirectory(canonical);
    }
    dos.ChangeDirectory(saved_directory);
    if (changed != 0) return finish(-2);
  }

  if (flags & kWildcards) return finish(flags);

  if (!(flags & (kHasName | kHasExtension))) {
    flags |= kAttrDirectory;
    const ShortString dir = parts.drive + parts.directory.View();
    const bool root = dir.Length() >= 2 && dir.At(dir.Length() - 1) == ':';
    if (!root) {
      ShortString bare = dir;
      bare.SetLength(bare.Length() - 1);
      uint16_t attr = 0;
      if (dos.GetAttributes(bare, attr) != 0 || s.critical_error) return finish(-2);
      flags = WithAttributes(flags, static_cast<uint8_t>(attr));
    }
    return finish(flags);
  }

  const FarPtr old_dta = dos.GetDta();
  const FarPtr dta = dos.At(layout::kDta);
  dos.SetDta(dta);
  ShortString pattern = parts.drive + parts.directory.View();
  pattern.Append(parts.name);
  pattern.Append(parts.extension);
  const bool found = dos.FindFirst(pattern, 0x16) == 0 && !s.critical_error;
  if (found) {
    const uint8_t attr = s.m.memory.Read8(dta + kFoundAttr);
    if (attr & 0x10) {
      const std::string name = ReadAsciiz(s.m.memory, dta + kFoundName, 12);
      if (parts.directory.Length() + name.size() + 1 > kMaxDirectoryPart) {
        dos.SetDta(old_dta);
        return finish(-5);
      }
      parts.directory.Append(name);
      parts.directory.Append('\\');
      parts.name = ShortString();
      parts.extension = ShortString();
      flags = static_cast<uint16_t>((flags & ~(kHasExtension | kHasName)) | kHasDirectory);
    } else {
      flags |= kFileExists;
    }
    flags = WithAttributes(flags, attr);
  }
  dos.SetDta(old_dta);
  return finish(flags);
}

}  // namespace quirn::switcher
