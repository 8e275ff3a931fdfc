/*
 * Moves the redirections of a command tail into their targets. The scan starts at the first "<" or
 * ">" and takes pairs of symbol and name until something else follows; the tail is cut only after
 * the pairs read have passed, so a failure leaves it whole.
 */
#include "switch/redirection.hpp"

namespace quirn::switcher {

bool IsDelimiter(char c) {
  static constexpr std::string_view kSet = ";,=+/\"[]|<> \t";
  return kSet.find(c) != std::string_view::npos;
}

bool ParseRedirections(ShortString& tail, RedirectionTargets& targets) {
  targets.Clear();
  const std::string_view t = tail.View();
  const size_t start = t.find_first_of("<>");
  if (start == std::string_view::npos) return true;
  auto skip_blanks = [&](size_t& i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  };
  std::array<bool, 3> seen{};
  size_t i = start;
  while (i < t.size() && (t[i] == '<' || t[i] == '>')) {
    size_t which = 0;
    bool append = false;
    if (t[i++] == '>') {
      which = 1;
      if (i < t.size() && t[i] == '&') {
        which = 2;
        ++i;
      }
      if (i < t.size() && t[i] == '>') {
        append = true;
        ++i;
      }
    }
    skip_blanks(i);
    const size_t name_start = i;
    while (i < t.size() && !IsDelimiter(t[i])) ++i;
    if (i == name_start || seen[which]) return false;
    seen[which] = true;
    // The leading ">" tells RedirectHandle to append; being a delimiter, it cannot belong to a
    // name. "x <in >>out" gives "in" and ">out" and leaves the tail "x ".
    ShortString name = append ? ShortString(">") : ShortString();
    name.Append(t.substr(name_start, i - name_start));
    targets.target[which] = name;
    skip_blanks(i);
  }
  tail.SetLength(start);
  return true;
}

}  // namespace quirn::switcher
