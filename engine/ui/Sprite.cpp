/*
 * Resolves the texture behind a sprite or sheet and turns pixel rects into the forms drawing
 * needs. Both asset types get their texture through one shared helper, which caches file loads in
 * the asset's mutable fields so const queries can fill them. A sheet builds Sprite assets from its
 * entries on demand and hands the same one out again until that entry is replaced or the sheet's
 * fields are rewritten.
 */
#include "engine/ui/Sprite.h"

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

TOLM_REFLECT(Sprite, "Sprite") {
    t.Field<&Sprite::texture>("texture");
    t.Field<&Sprite::textureFile>("textureFile");
    t.Field<&Sprite::rect>("rect");
    t.Field<&Sprite::border>("border");
}

TOLM_REFLECT_RECORD(SpriteEntry, "engine.SpriteEntry") {
    r.Field<&SpriteEntry::name>("name");
    r.Field<&SpriteEntry::rect>("rect");
    r.Field<&SpriteEntry::border>("border");
}

TOLM_REFLECT(SpriteSheet, "SpriteSheet") {
    t.Field<&SpriteSheet::texture>("texture");
    t.Field<&SpriteSheet::textureFile>("textureFile");
    t.Field<&SpriteSheet::sprites>("sprites");
}

namespace {
// A live direct reference wins over the file. The cached texture is reused only while the file
// name matches and its Ref still resolves, so changing textureFile or losing the texture leads to
// a new load.
Texture* TextureOf(const Ref<Texture>& texture, const std::string& file, Ref<Texture>& cache, std::string& cacheName) {
    if (Texture* t = texture.Get()) return t;
    if (file.empty()) return nullptr;
    if (cacheName == file)
        if (Texture* t = cache.Get()) return t;
    cacheName = file;
    cache = Texture::Load(file);
    return cache.Get();
}
}  // namespace

void Sprite::CheckAuthored(std::vector<ContentProblem>& problems) const {
    Resources::CheckFilePath("/textureFile", textureFile, problems);
}

void SpriteSheet::CheckAuthored(std::vector<ContentProblem>& problems) const {
    Resources::CheckFilePath("/textureFile", textureFile, problems);
}

Texture* Sprite::GetTexture() const { return TextureOf(texture, textureFile, m_fileTexture, m_fileTextureName); }

Rect Sprite::PixelRect() const {
    Texture* t = GetTexture();
    // Both sides must be positive: a 32 by 0 rect counts as empty and gives the whole texture.
    if (rect.width > 0 && rect.height > 0) return rect;
    return t ? Rect{0, 0, static_cast<float>(t->Width()), static_cast<float>(t->Height())} : Rect{};
}

Rect Sprite::UvRect() const {
    Texture* t = GetTexture();
    if (!t || t->Width() <= 0 || t->Height() <= 0 || !(rect.width > 0 && rect.height > 0)) return {0, 0, 1, 1};
    float w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
    // For example, rect (32, 0, 64, 64) in a 128 by 128 texture gives (0.25, 0, 0.5, 0.5).
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

Sprite& Sprite::Make(Texture& texture, Rect pixelRect, std::string_view name) {
    Sprite& s = World::Current().CreateAsset<Sprite>(name);
    s.texture = &texture;
    s.rect = pixelRect;
    return s;
}

Texture* SpriteSheet::GetTexture() const { return TextureOf(texture, textureFile, m_fileTexture, m_fileTextureName); }

const Sprite* SpriteSheet::Find(std::string_view name) const {
    for (auto& [n, s] : m_made)
        if (n == name && s.Get()) return s.Get();
    // With duplicate names the first entry wins.
    for (const SpriteEntry& e : sprites) {
        if (e.name != name) continue;
        Sprite& s = World::Current().CreateAsset<Sprite>(e.name);
        s.texture = GetTexture();
        s.rect = e.rect;
        s.border = e.border;
        // Drops an entry whose sprite no longer resolves, so each name is held at most once.
        std::erase_if(m_made, [&](const auto& m) { return m.first == name; });
        m_made.emplace_back(e.name, &s);
        return &s;
    }
    Log::Warning("sprite sheet '" + std::string(Name()) + "' has no sprite '" + std::string(name) + "'");
    return nullptr;
}

void SpriteSheet::Add(std::string_view name, Rect pixelRect, Vector4 border) {
    // Forgets the made sprite before either path below, so the next Find builds one from the new
    // rect and border.
    std::erase_if(m_made, [&](const auto& m) { return m.first == name; });
    for (SpriteEntry& e : sprites)
        if (e.name == name) {
            e.rect = pixelRect;
            e.border = border;
            return;
        }
    sprites.push_back({std::string(name), pixelRect, border});
}

}  // namespace engine
