#pragma once
// What ContentLoader needs from Resources beyond its public face; not for
// other callers.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/content/ContentError.h"
#include "engine/core/Object.h"

namespace engine::detail {

// Loads another file for a reference. When the reference itself cannot be
// followed (the file is missing, the path leaves the content root, or the
// file is already being built further up), `problem` says so, for the caller
// to report at the reference; problems inside the file go to `errors`.
Object* LoadReferenced(std::string_view path, ContentErrors& errors, std::string& problem);

// Everything Resources caches while one lives belongs to it: a build that
// fails rolls back the files it caused to load, so that a failed file
// leaves nothing behind. Transactions nest; the innermost rolls back only
// what was cached since it began.
class LoadTransaction {
public:
    LoadTransaction();
    ~LoadTransaction();
    LoadTransaction(const LoadTransaction&) = delete;
    LoadTransaction& operator=(const LoadTransaction&) = delete;

    // Forgets and deletes what was cached since this transaction began.
    void RollBack();

private:
    std::size_t m_mark;
};

}  // namespace engine::detail
