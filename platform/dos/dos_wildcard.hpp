#pragma once
// DOS wildcard matching of file names ("*" and "?"), ignoring case.
//
// Pattern and name are each split at their last "." into a name field and an extension field,
// and the fields are matched separately, as DOS matches its blank-padded name fields: "?"
// stands for one character or for the end of the field, "*" for the rest of the field (what
// follows it in that field is ignored). A pattern without "." asks for an empty extension, so
// "*.*" matches every name and "*" only names without an extension. "." and ".." have an
// empty extension.
#include <string_view>

namespace quirn::dos {

bool HasWildcards(std::string_view name);
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace quirn::dos
