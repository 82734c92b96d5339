#pragma once
// Renderer: draws a primitive mesh with a material at its object's pose, for
// the cameras whose culling mask has its object's layer.
//
// Materials: `material` is the one content gives, often shared by many
// renderers. OwnMaterial() gives this renderer a copy of it, made on first
// use and kept until the renderer goes, so that changes to it (a scrolling
// texture, a tint) touch no other renderer. SetMaterial replaces the given
// material and drops the copy. Without any material the mesh is drawn white.

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/PrimitiveMesh.h"

namespace engine {

class Renderer : public Component {
    TOLM_CLASS(Renderer, Component)
public:
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    Ref<Material> material;

    // Replaces the given material and drops this renderer's own copy.
    void SetMaterial(Material* given);
    // This renderer's own copy of its material (of a default one when it has
    // none), made on first use.
    Material& OwnMaterial();
    bool HasOwnMaterial() const { return m_own != nullptr; }
    // What is drawn: the own copy, else the given material, else nullptr.
    Material* DrawnMaterial() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void DropOwn();
    Ref<Material> m_own;
};

}  // namespace engine
