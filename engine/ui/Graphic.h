#pragma once
// Graphic: the base of everything the UI draws (images, text labels). A
// graphic draws its object's UiRect; it builds its triangles in Populate,
// and the UI system calls Populate again only after SetVerticesDirty (or a
// change of its rect's size or pivot, or of `color`), so an unchanged
// graphic costs one copy of its mesh a frame. Subclasses notice direct writes
// to their own fields through InputsChanged.
//
// `raycastTarget`: whether pointers hit it (UiEventSystem); HitTest says
// where (by default anywhere inside the rect; a hole mask child makes holes).

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class Texture;
class UiRect;
class Canvas;

class Graphic : public Component {
    TOLM_CLASS(Graphic, Component)
public:
    Color color = Color::white;
    bool raycastTarget = true;

    // Appends this graphic's triangles to `mesh` (empty on entry): positions
    // in canvas units relative to the rect's pivot (LocalRect() is the rect
    // in those units), uvs for MainTexture(), colours straight alpha with
    // `color` applied (group alpha is applied later by the UI system).
    virtual void Populate(UiMesh& mesh) const = 0;
    // The texture the mesh samples; nullptr draws it plain white.
    virtual const Texture* MainTexture() const { return nullptr; }
    // Asks for Populate before the next draw.
    void SetVerticesDirty() { m_meshDirty = true; }
    bool VerticesDirty() const { return m_meshDirty; }

    // The object's UiRect (added with the graphic when missing).
    UiRect* HostRect() const;
    Canvas* GetCanvas() const;

    // Whether a screen point hits this graphic: inside the rect and outside
    // every enabled hole mask child.
    virtual bool HitTest(Vector2 screenPoint) const;

    // The mesh as last built, rebuilding it first when dirty.
    const UiMesh& Mesh();

    void AfterFieldsWritten() override { SetVerticesDirty(); }

protected:
    void OnCreate() override;
    void OnEnable() override;
    // Whether fields Populate reads changed since the last call (so direct
    // writes to public fields are noticed); called before each draw. The
    // default: nothing beyond `color`, the rect and SetVerticesDirty.
    virtual bool InputsChanged() { return false; }

private:
    friend class UiSystemAccess;
    bool m_meshDirty = true;
    // What the mesh was built with, to notice changes of the rect and colour.
    std::uint64_t m_builtStamp = 0;
    Color m_builtColor;
    std::uint64_t m_rebuilds = 0;
    UiMesh m_mesh;

public:
    // How many times Populate ran (a probe for tests and benchmarks).
    std::uint64_t Rebuilds() const { return m_rebuilds; }
};

}  // namespace engine
