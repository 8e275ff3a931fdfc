/*
 * Matches by splitting pattern and name into views of the caller's text and comparing the two
 * field pairs, both of which must match.
 */
#include "platform/dos/dos_wildcard.hpp"

#include "platform/dos/dos_path.hpp"

namespace quirn::dos {

namespace {

struct Fields {
  std::string_view name;
  std::string_view ext;
};

Fields Split(std::string_view s) {
  // Splitting ".." at its last dot would leave "." as the name.
  if (s == "." || s == "..") return {s, {}};
  const size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) return {s, {}};
  return {s.substr(0, dot), s.substr(dot + 1)};
}

bool MatchField(std::string_view pattern, std::string_view field) {
  size_t j = 0;
  for (const char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (j < field.size()) ++j;
      continue;
    }
    if (j >= field.size() || !EqualNoCase(std::string_view(&p, 1), field.substr(j, 1))) return false;
    ++j;
  }
  return j == field.size();
}

}  // namespace

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  const Fields p = Split(pattern);
  const Fields n = Split(name);
  return MatchField(p.name, n.name) && MatchField(p.ext, n.ext);
}

}  // namespace quirn::dos
