// libFuzzer target: arbitrary bytes as a content file (parsed and built,
// then discarded) and as save data (overwritten into a component, then
// written and read back). Built with -DTOLM_BUILD_FUZZ=ON under Clang; see
// fuzz/README.md.
//
// Besides crashes and sanitizer reports, it stops on two broken promises:
// a file that fails to build leaves objects behind, or saved data that does
// not read back the same.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/content/ContentLoader.h"
#include "engine/content/JsonSerializer.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "tests/engine/content/ContentKinds.h"

namespace {

[[noreturn]] void Broken(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "content_fuzz: %s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

void FuzzContent(engine::World& world, std::string_view text) {
    std::size_t live = world.Registry().LiveCount();
    engine::ContentLoader::Built built = engine::ContentLoader::Build(engine::ContentLoader::Parse(text, "fuzz.json"));
    if (!built.Ok() && world.Registry().LiveCount() != live) Broken("a failed build left objects behind");
    engine::ContentLoader::Discard(built);
}

void FuzzSave(engine::World& world, std::string_view text) {
    engine::SceneObject& holder = world.CreateTemplate("Save");
    auto* kinds = holder.Add<content_test::Kinds>();
    engine::ContentErrors errors;
    if (engine::JsonSerializer::Overwrite(*kinds, text, "save.json", errors)) {
        std::string error;
        auto saved = engine::JsonSerializer::ToJson(*kinds, &error);
        if (!saved) Broken("data read from a save cannot be written:", error);
        auto* again = holder.Add<content_test::Kinds>();
        if (!engine::JsonSerializer::Overwrite(*again, *saved, "save.json", errors))
            Broken("saved data does not read back:", errors.empty() ? *saved : errors.back().Text());
        if (engine::JsonSerializer::ToJson(*again) != saved) Broken("saved data reads back changed:", *saved);
    }
    world.DiscardDormant(holder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::StderrSink(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // A World of its own for each input: nothing carries over (the content
    // root's files load afresh, so a failed build that keeps one shows), and
    // a finding replays alone.
    engine::World world;
    world.MakeCurrent();
    engine::Resources::Root(TOLM_FUZZ_ROOT);
    FuzzContent(world, text);
    FuzzSave(world, text);
    return 0;
}
