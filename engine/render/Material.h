#pragma once
// Material: how a renderer's surface looks. A material is a data asset:
// content shares one between many renderers ("@materials/Red"), and a
// renderer can make its own copy to change without touching the others
// (Renderer::OwnMaterial).
//
// The base map is the material's texture (white when it has none), tinted
// by `color`. Its coordinates are uv × scale + offset, and the texture
// repeats, so a growing offset scrolls it for ever. Code reaches offset and
// scale by the property name "_BaseMap" too.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/DataAsset.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/render/Texture.h"

namespace engine {

enum class MaterialBlend : std::uint8_t {
    Opaque,
    Alpha,     // transparent by the colour's alpha, drawn after opaque surfaces, far to near
    Additive,  // adds light: glows, sparks
};
TOLM_ENUM(MaterialBlend)

class Material : public DataAsset {
    TOLM_CLASS(Material, DataAsset)
public:
    static constexpr std::string_view kBaseMap = "_BaseMap";

    Color color = Color::white;
    Ref<Texture> baseMap;
    std::string baseMapFile;  // a PNG under the content root, used when baseMap is none
    Vector2 baseMapOffset;
    Vector2 baseMapScale{1, 1};
    bool lit = true;  // false: drawn at full colour whatever the lights
    MaterialBlend blend = MaterialBlend::Opaque;

    // Offset and scale of a texture property by name; only "_BaseMap"
    // exists. Another name is logged once and reads as zero offset, unit scale.
    Vector2 TextureOffset(std::string_view property) const;
    void TextureOffset(std::string_view property, const Vector2& offset);
    Vector2 TextureScale(std::string_view property) const;
    void TextureScale(std::string_view property, const Vector2& scale);

    // The texture drawn: baseMap, else the texture of baseMapFile, else none.
    Texture* BaseMap() const;

    // As content, the file path must stay inside the content root
    // (Resources::CheckFilePath).
    void CheckAuthored(std::vector<ContentProblem>& problems) const override;

private:
    bool Known(std::string_view property) const;
    // baseMapFile's texture, looked up again only when the name changes.
    mutable Ref<Texture> m_fileMap;
    mutable std::string m_fileMapName;
};

}  // namespace engine
