#pragma once
// CheckContent: every content file under a content root, built the way the
// game builds it, with every problem reported (tolm --check-content).

#include <cstddef>
#include <filesystem>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/core/ContentProblem.h"
#include "engine/core/Reflection.h"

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
//
// Besides what loading checks, it runs the content check hooks (below) over
// every file that built.
ContentCheck CheckContent(const std::filesystem::path& root);

// A content check hook: a rule that content which loads may still break and
// that a tier above the runtime knows (a level that cannot be won). Only
// CheckContent runs hooks, over each file that built without problems;
// loading never does, so tests and tools may still build partial content,
// and what a hook finds fails no file.
//
// A hook registered for a class is called for every component of that class
// (or one derived from it) on a checked file's objects, and for a checked
// file's data asset of that class. Its problems are placed as
// CheckAuthored's are: for a component, `field` is the field's name ("" for
// the component as a whole) under the component's JSON path, or the
// nearest object written in the file when the component came with a
// template instance; for a data asset, a JSON pointer below "fields".
using ContentCheckHook = void (*)(const Object& object, std::vector<ContentProblem>& problems);

// Registers `hook` for `type`; from a static initialiser
// (TOLM_CONTENT_CHECK), before any check runs.
void AddContentCheck(const TypeInfo& type, ContentCheckHook hook);

namespace detail {
struct ContentCheckRegistrar {
    ContentCheckRegistrar(const TypeInfo& (*type)(), ContentCheckHook hook) { AddContentCheck(type(), hook); }
};
}  // namespace detail

}  // namespace engine

// In a source file: registers a content check hook for Class, followed by
// its body, which reads `object` (a const Class&) and adds to `problems`:
//
//     TOLM_CONTENT_CHECK(Door, door, problems) {
//         if (door.neededKillCount > 99) problems.push_back({"neededKillCount", "more than the counter shows"});
//     }
#define TOLM_CONTENT_CHECK(Class, object, problems)                                                                    \
    static void TOLM_CAT(tolm_check_, __LINE__)(const Class& object, std::vector<::engine::ContentProblem>& problems); \
    static const ::engine::detail::ContentCheckRegistrar TOLM_CAT(tolm_check_registrar_, __LINE__)(                    \
            &Class::StaticType, [](const ::engine::Object& o, std::vector<::engine::ContentProblem>& p) {              \
                TOLM_CAT(tolm_check_, __LINE__)(static_cast<const Class&>(o), p);                                      \
            });                                                                                                        \
    static void TOLM_CAT(tolm_check_, __LINE__)([[maybe_unused]] const Class& object,                                  \
                                                [[maybe_unused]] std::vector<::engine::ContentProblem>& problems)
