#pragma once
// ContentLoader: turns a content file into objects.
//
// A file is one of three kinds (see docs/content-format.md):
//   {"kind": "template", "root": OBJECT}          an object template
//   {"kind": "scene", "name": N, "roots": [OBJECT...]}   a scene
//   {"kind": "asset", "type": CLASS, "name": N, "fields": {...}}   a data asset
//
// Loading is two steps so that scenes can parse off the main thread: Parse
// (any thread) and Build (main thread). Build checks every value against the
// reflected type and reports every problem with the file and JSON pointer;
// a file with any problem builds nothing (everything it made is discarded,
// and so are the files it caused Resources to load).
// Templates and scene roots come out dormant: outside every scene, with no
// callback run yet.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/content/Json.h"
#include "engine/core/World.h"

namespace engine {

class ContentLoader {
public:
    enum class Kind { Template, Scene, Asset };

    // Objects deeper than this in one file are refused.
    static constexpr int kMaxObjectDepth = 48;

    struct Parsed {
        std::string file;
        std::optional<Json> doc;
        ContentErrors errors;
    };

    struct Built {
        Kind kind = Kind::Template;
        SceneObject* root = nullptr;      // template
        std::vector<SceneObject*> roots;  // scene, in order
        std::string sceneName;            // scene
        Object* asset = nullptr;          // asset
        ContentErrors errors;
        bool Ok() const { return errors.empty(); }
    };

    static Parsed Parse(std::string_view text, std::string file);
    static Built Build(const Parsed& parsed);
    // Reads, parses and builds a file; `file` names it in messages.
    static Built LoadFile(const std::filesystem::path& path, std::string file);
    // Deletes what a Build made (dormant objects and assets).
    static void Discard(Built& built);
};

}  // namespace engine
