#pragma once
// Resources: content loaded by path from the content root, without the file
// extension ("templates/Enemy" is CONTENT/templates/Enemy.json), and cached.
//
// The content root and the cache belong to the current World: each World
// starts at DefaultRoot() with nothing cached, Root(dir) moves it elsewhere
// (the app's --content option), and both end with the World. A template
// loads as its dormant root object, an asset as the asset; scenes are loaded
// through the scene list instead. A missing file gives none without a
// message (callers that require it say so); a broken file gives none and
// logs every problem in it. Cached objects live until the World ends.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/core/ContentProblem.h"
#include "engine/core/Object.h"

namespace engine {

class Resources {
public:
    // The current World's content root; setting it forgets the cache.
    static void Root(const std::filesystem::path& root);
    static const std::filesystem::path& Root();
    // Where a new World's content is: `content/` beside the executable, else
    // the source tree's.
    static std::filesystem::path DefaultRoot();
    static std::filesystem::path FileFor(std::string_view path);
    // The file as messages name it: relative to the working directory when
    // that is shorter ("content/levels/Level03.json").
    static std::string DisplayName(std::string_view path);

    // Content names files by their path inside the root ("ui/hud.png"), never
    // outside it: a field that holds a file path (a texture's PNG, a font's
    // TTF) adds this problem to its content check when the path is absolute,
    // holds a NUL byte or climbs out of the root with "..", so the file naming
    // it fails to load. `field` is where the problem is reported ("/file"); an
    // empty path (no file) is no problem.
    static void CheckFilePath(std::string field, std::string_view path, std::vector<ContentProblem>& problems);

    static Object* Load(std::string_view path);
    template <class T>
    static T* Load(std::string_view path) {
        return dynamic_cast<T*>(Load(path));
    }
    // Same, but problems go to `errors` instead of the log; `missing` is set
    // when the file does not exist.
    static Object* Load(std::string_view path, ContentErrors& errors, bool* missing = nullptr);

    // Forgets the current World's cache (the objects stay until the World
    // ends), so that the next Load reads its file again.
    static void Clear();
};

}  // namespace engine
