#pragma once
// CheckContent: every content file under a content root, built the way the
// game builds it, with every problem reported (tolm --check-content).

#include <cstddef>
#include <filesystem>

#include "engine/content/ContentError.h"

namespace engine {

struct ContentCheck {
    std::size_t files = 0;   // content files checked
    ContentErrors problems;  // each once, files in path order
    bool Ok() const { return problems.empty(); }
};

// Checks every .json file under `root`, which is the content root the
// files' "@" references are relative to. Templates and assets are loaded
// (and so are the files they refer to); scenes are built and discarded,
// never placed. settings/ is skipped: its files have formats of their own,
// checked by the parts that read them.
// An entry that cannot be read or listed (no permission, a dangling or
// looping symbolic link, a .json that is not a regular file) is a problem of
// its path; links to directories are not followed.
//
// Runs in a World of its own, with `root` as Resources' root; the current
// World and the previous root are restored afterwards (the Resources cache
// is forgotten).
ContentCheck CheckContent(const std::filesystem::path& root);

}  // namespace engine
