#include "common/string_helpers.hpp"
#include "selfshow/selfshow.hpp"

namespace quirn::selfshow {

namespace {

bool IsPathSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

}  // namespace

void SplitExtension(const ShortString& name, ShortString& base, ShortString& extension) {
  size_t p = name.Length();
  while (p > 0 && name.At(p) != '.') --p;
  if (p == 0) {
    base = name;
    extension = ShortString();
    return;
  }
  base = ShortString(name.View().substr(0, p));
  extension = ShortString(name.View().substr(p));
}

ShortString DestinationFor(const ShortString& input_name) {
  ShortString base, extension;
  SplitExtension(input_name, base, extension);
  // A dot that only a folder holds, or none at all: README must not become READMEEXE. A name
  // that ends in its dot has an empty extension: README. becomes README.EXE.
  const bool ends_in_dot = !input_name.Empty() && input_name.At(input_name.Length()) == '.';
  bool dot_in_folder = base == input_name && !ends_in_dot;
  for (char c : extension.View()) dot_in_folder = dot_in_folder || IsPathSeparator(c);
  const std::string dest = (dot_in_folder ? input_name.Str() + "." : base.Str()) + "EXE";
  // Cut to 255 characters it would name another file.
  if (dest.size() > ShortString::kMaxLength) return ShortString();
  return UpperCaseCopy(ShortString(dest));
}

}  // namespace quirn::selfshow
