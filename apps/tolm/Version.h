#pragma once
// The executable's version, as --version prints it: the project's version
// from CMake and, when the build was made in a git checkout, the commit it
// was made from ("tolm 0.1.0 (commit 6a5506e1234b)"; "with local changes"
// when the tree differed from it). Version.cmake writes the definition at
// build time.

#include <string_view>

std::string_view VersionText();
