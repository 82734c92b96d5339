// libFuzzer target: arbitrary bytes as save data overwritten into a
// component that already holds values (JsonSerializer::Overwrite), the way a
// save file is loaded over a freshly built object.
//
// Besides crashes and sanitizer reports, it stops on the serializer's broken
// promises: a refused overwrite changes the object; an accepted one changes
// a field the text does not name; or what was read does not write out and
// read back the same.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/content/Json.h"
#include "engine/content/JsonSerializer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/engine/content/ContentKinds.h"

namespace {

[[noreturn]] void Broken(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "serializer_fuzz: %s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// The state every input is overwritten into: no field at its default.
constexpr std::string_view kStart =
        R"({"flag":true,"count":-3,"big":1099511627776,"speed":1.5,"precise":0.25,"label":"start","v2":[1,2],)"
        R"("v3":[1,2,3],"v4":[1,2,3,4],"turn":[0,0,0.6,0.8],"tint":[1,0.5,0.25,1],"area":[0,0,2,1],"mode":"Flee",)"
        R"("stats":{"hp":7,"armour":0.75,"drops":[4,5]},"numbers":[1,2,3],"route":[{"at":[1,0,0],"wait":2}],)"
        R"("targets":[]})";

std::string Saved(const engine::Object& object) {
    std::string error;
    std::optional<std::string> text = engine::JsonSerializer::ToJson(object, &error);
    if (!text) Broken("an object read from save data cannot be written:", error);
    return *text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::StderrSink(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::World world;
    world.MakeCurrent();
    engine::SceneObject& holder = world.CreateTemplate("Save");
    auto* kinds = holder.Add<content_test::Kinds>();
    engine::ContentErrors errors;
    if (!engine::JsonSerializer::Overwrite(*kinds, kStart, "start.json", errors)) Broken("the start state is refused");
    const std::string before = Saved(*kinds);

    errors.clear();
    if (!engine::JsonSerializer::Overwrite(*kinds, text, "save.json", errors)) {
        if (errors.empty()) Broken("a refused overwrite gave no error");
        for (const engine::ContentError& e : errors)
            if (e.file != "save.json") Broken("an error names another file:", e.Text());
        if (Saved(*kinds) != before) Broken("a refused overwrite changed the object:", Saved(*kinds));
        world.DiscardDormant(holder);
        return 0;
    }

    // Accepted: the members the text names are the only ones that changed.
    const std::string after = Saved(*kinds);
    engine::Json input = engine::Json::parse(text, nullptr, false);
    engine::Json was = engine::Json::parse(before), now = engine::Json::parse(after);
    for (auto it = was.begin(); it != was.end(); ++it)
        if (!input.contains(it.key()) && now[it.key()] != it.value())
            Broken("a field the save does not name changed:", it.key());

    // And what was read writes out and reads back the same.
    auto* again = holder.Add<content_test::Kinds>();
    if (!engine::JsonSerializer::Overwrite(*again, after, "save.json", errors))
        Broken("saved data does not read back:", errors.empty() ? after : errors.back().Text());
    if (Saved(*again) != after) Broken("saved data reads back changed:", after);
    world.DiscardDormant(holder);
    return 0;
}
