#pragma once
// SceneOperation: a scene load or unload in progress, as the SceneList hands
// it out. The caller keeps it (shared ownership) and polls it once a frame,
// or gives it a callback. Everything here is main-thread only.
//
// A load's progress, each step taken in a frame's scene step (after
// LateFrame):
//   0           requested; the file is read and parsed on a worker thread
//   0.5         parsed (collected on the first frame after the request) and
//               built: the objects exist, dormant
//   0.5 … 0.9   a bounded number of root objects come to life each frame
//   1           the next frame: done, the callback runs
// An unload is done (progress 1) at the start of the frame after the one whose
// end destroyed the scene's objects.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/content/ContentError.h"

namespace engine {

class Scene;
class SceneList;

namespace detail {
// Lets an operation reach its SceneList while that lives (it lives as long
// as its World).
struct SceneListLink {
    SceneList* list = nullptr;
};
}  // namespace detail

class SceneOperation {
public:
    enum class Kind : std::uint8_t { Load, Unload };
    using Callback = std::function<void(SceneOperation&)>;

    Kind GetKind() const { return m_kind; }
    // The build index loaded or unloaded; −1 for a scene from elsewhere.
    int BuildIndex() const { return m_buildIndex; }

    bool Done() const { return m_done; }
    // In [0, 1]; 1 once done, whether it succeeded or not.
    float Progress() const { return m_progress; }
    // Done without an error.
    bool Ok() const { return m_done && m_errors.empty(); }

    // A load's scene: from the frame its objects start to come to life, while
    // it stays loaded. nullptr before, on failure, once it is unloaded, and
    // always for an unload.
    Scene* GetScene() const;

    // Every problem, one per line ("FILE: PATH: MESSAGE"); empty on success.
    const std::string& Error() const { return m_error; }
    const ContentErrors& Errors() const { return m_errors; }

    // Runs `callback` once, on the main thread, when the operation completes
    // (at once if it already has). An operation cut short by the end of its
    // World never calls back. Replaces an earlier callback.
    void Completed(Callback callback);

    SceneOperation(Kind kind, int buildIndex, std::weak_ptr<detail::SceneListLink> link)
        : m_kind(kind), m_buildIndex(buildIndex), m_link(std::move(link)) {}

private:
    friend class SceneList;

    Kind m_kind;
    int m_buildIndex;
    std::weak_ptr<detail::SceneListLink> m_link;
    bool m_done = false;
    float m_progress = 0;
    std::uint64_t m_sceneSerial = 0;  // the SceneList's name for the scene
    ContentErrors m_errors;
    std::string m_error;
    Callback m_callback;
};

using SceneOperationPtr = std::shared_ptr<SceneOperation>;

}  // namespace engine
