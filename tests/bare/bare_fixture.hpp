#pragma once
// A self-viewing executable made by the built selfshow in a fresh folder, and the dynamic
// libraries a program file asks for.
#include <string>
#include <vector>

#include "tests/support/test_support.hpp"

namespace quirn::test {

// The NEEDED entries of an ELF file's dynamic section, as readelf lists them.
std::vector<std::string> NeededLibraries(const std::string& path);

// `dir`/TEXT.EXE, made by build/bin/selfshow from `text`; empty when selfshow fails.
std::string MakeSelfViewing(const TempDir& dir, const std::string& text);

}  // namespace quirn::test
