/*
 * Registers the material's fields and blend modes for reflection, and resolves the texture and the
 * uv transform a surface is drawn with. The named accessors all pass through one name check, so an
 * unknown name never reaches the fields. The file texture is loaded on demand and kept in mutable
 * members, which lets const callers fill it.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"

namespace engine {

TOLM_REFLECT_ENUM(MaterialBlend, "MaterialBlend") {
    e.Value("Opaque", MaterialBlend::Opaque)
            .Value("Alpha", MaterialBlend::Alpha)
            .Value("Additive", MaterialBlend::Additive);
}

TOLM_REFLECT(Material, "Material") {
    t.Field<&Material::color>("color");
    t.Field<&Material::baseMap>("baseMap");
    t.Field<&Material::baseMapFile>("baseMapFile");
    t.Field<&Material::baseMapOffset>("baseMapOffset");
    t.Field<&Material::baseMapScale>("baseMapScale");
    t.Field<&Material::lit>("lit");
    t.Field<&Material::blend>("blend");
}

bool Material::Known(std::string_view property) const {
    if (property == kBaseMap) return true;
    // Shared by all materials, so a second material using the same wrong name stays silent.
    static std::vector<std::string> reported;  // once per name: a typo in a per-frame call
    if (std::find(reported.begin(), reported.end(), property) == reported.end()) {
        reported.emplace_back(property);
        Log::Warning("Material '" + std::string(Name()) + "' has no texture property \"" + std::string(property) +
                     "\" (only \"_BaseMap\")");
    }
    return false;
}

Vector2 Material::TextureOffset(std::string_view property) const { return Known(property) ? baseMapOffset : Vector2(); }

void Material::TextureOffset(std::string_view property, const Vector2& offset) {
    if (Known(property)) baseMapOffset = offset;
}

Vector2 Material::TextureScale(std::string_view property) const {
    // Unit scale leaves uv unchanged; zero would collapse the surface onto one point of the
    // texture.
    return Known(property) ? baseMapScale : Vector2(1, 1);
}

void Material::TextureScale(std::string_view property, const Vector2& scale) {
    if (Known(property)) baseMapScale = scale;
}

void Material::CheckAuthored(std::vector<ContentProblem>& problems) const {
    Resources::CheckFilePath("/baseMapFile", baseMapFile, problems);
}

// An assigned baseMap wins over the file, which is then not loaded.
Texture* Material::BaseMap() const {
    if (Texture* t = baseMap.Get()) return t;
    if (baseMapFile.empty()) return nullptr;
    // A matching name is not enough: when the held texture is none, the load below runs again.
    if (m_fileMapName == baseMapFile)
        if (Texture* t = m_fileMap.Get()) return t;
    m_fileMapName = baseMapFile;
    m_fileMap = Texture::Load(baseMapFile);
    return m_fileMap.Get();
}

}  // namespace engine
