#pragma once
// Host directory access for the DOS services: joining names, listing, and finding an entry
// without regard to case.
#include <optional>
#include <string>
#include <vector>

namespace quirn::dos {

// "dir/name", without doubling the "/" of the root.
std::string JoinHost(const std::string& dir, const std::string& name);

// The entries of `dir` without "." and "..", in byte order; nullopt (errno set) when it cannot
// be read. A folder listed before and unchanged since (the same folder with the same time of
// last change, and that time well before the listing) is not read again: every DOS path
// lookup walks the folders from the root, most of them in upper case that the host spells
// otherwise, so the same few folders would be read for every name looked up.
std::optional<std::vector<std::string>> ListHostDir(const std::string& dir);

// The entry of `dir` that DOS name `name` refers to: the exact name when it exists, else the
// first entry in byte order that equals it ignoring ASCII case, else (for "NAME.", whose
// extension is empty) the first extensionless entry equal to "NAME", else nullopt.
std::optional<std::string> FindHostEntry(const std::string& dir, const std::string& name);

}  // namespace quirn::dos
