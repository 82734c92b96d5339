#pragma once
// Scene: a loaded set of root objects. The World holds the loaded scenes, the
// active one (where new objects go) and the keep-alive scene, which is never
// unloaded. Loading scenes from content files lives above core; here a scene
// is only its roots and its names.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

class Scene {
public:
    std::string_view Name() const { return m_name; }
    // The scene's index in the build list, or -1.
    int BuildIndex() const { return m_buildIndex; }
    // The content file it came from, if any.
    std::string_view Path() const { return m_path; }
    bool IsKeepAlive() const { return m_keepAlive; }
    bool IsLoaded() const { return m_loaded; }

    // Root objects in order. Valid until the hierarchy changes.
    const std::vector<SceneObject*>& Roots() const { return m_roots; }
    std::uint16_t Id() const { return m_id; }

private:
    friend class World;
    friend class Transform;
    std::string m_name;
    std::string m_path;
    int m_buildIndex = -1;
    std::uint16_t m_id = 0;
    bool m_keepAlive = false;
    bool m_loaded = true;
    std::vector<SceneObject*> m_roots;
};

}  // namespace engine
