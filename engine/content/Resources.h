#pragma once
// Resources: content loaded by path from the content root, without the file
// extension ("templates/Enemy" is CONTENT/templates/Enemy.json), and cached.
//
// The content root is `content/` beside the executable, else the source
// tree's, unless Root() is set (the app's --content option). A template
// loads as its dormant root object, an asset as the asset; scenes are loaded
// through the scene list instead. A missing file gives none without a
// message (callers that require it say so); a broken file gives none and
// logs every problem in it. Cached objects live until the World ends.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/content/ContentError.h"
#include "engine/core/Object.h"

namespace engine {

class Resources {
public:
    static void Root(const std::filesystem::path& root);
    static const std::filesystem::path& Root();
    static std::filesystem::path FileFor(std::string_view path);
    // The file as messages name it: relative to the working directory when
    // that is shorter ("content/levels/Level03.json").
    static std::string DisplayName(std::string_view path);

    static Object* Load(std::string_view path);
    template <class T>
    static T* Load(std::string_view path) {
        return dynamic_cast<T*>(Load(path));
    }
    // Same, but problems go to `errors` instead of the log; `missing` is set
    // when the file does not exist.
    static Object* Load(std::string_view path, ContentErrors& errors, bool* missing = nullptr);

    // Forgets the cache (the objects stay until the World ends).
    static void Clear();
};

}  // namespace engine
