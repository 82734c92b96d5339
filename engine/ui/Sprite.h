#pragma once
// Sprite and SpriteSheet: pieces of a texture that images draw.
//
// A Sprite is a texture and a rectangle of it in pixels (origin bottom-left;
// an empty rect means the whole texture), with an optional 9-slice border
// (left, bottom, right, top, in pixels) that Image keeps unstretched.
//
// A SpriteSheet is one texture with named rects; Find gives a Sprite per
// name, made once and owned by the sheet. As content:
//
//   {"kind": "asset", "type": "SpriteSheet", "fields": {
//      "textureFile": "ui/hud.png",
//      "sprites": [{"name": "heart", "rect": [0, 0, 32, 32]},
//                  {"name": "panel", "rect": [32, 0, 64, 64], "border": [8, 8, 8, 8]}]}}
//
// Either `texture` (a reference) or `textureFile` (a PNG under the content
// root) gives the texture; a missing PNG is logged once and draws white.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/Object.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
#include "engine/render/Texture.h"

namespace engine {

class Sprite : public DataAsset {
    TOLM_CLASS(Sprite, DataAsset)
public:
    Ref<Texture> texture;
    std::string textureFile;  // used when texture is none
    Rect rect;                // pixels; empty: the whole texture
    Vector4 border;           // left, bottom, right, top, pixels

    // The texture drawn, or nullptr (white).
    Texture* GetTexture() const;
    // rect, or the whole texture when rect is empty (pixels).
    Rect PixelRect() const;
    // The rect in texture coordinates (0..1); the unit square without a texture.
    Rect UvRect() const;
    bool HasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }

    // A sprite over a whole texture, or a part of it, made in code.
    static Sprite& Make(Texture& texture, Rect pixelRect = {}, std::string_view name = {});

    // As content, the file path must stay inside the content root
    // (Resources::CheckFilePath).
    void CheckAuthored(std::vector<ContentProblem>& problems) const override;

private:
    mutable Ref<Texture> m_fileTexture;
    mutable std::string m_fileTextureName;
};

struct SpriteEntry {
    TOLM_RECORD(SpriteEntry)
    std::string name;
    Rect rect;       // pixels
    Vector4 border;  // left, bottom, right, top
};

class SpriteSheet : public DataAsset {
    TOLM_CLASS(SpriteSheet, DataAsset)
public:
    Ref<Texture> texture;
    std::string textureFile;
    std::vector<SpriteEntry> sprites;

    // The sprite of that name (owned by the sheet, made on first use), or
    // nullptr (with a warning naming the sheet) when there is none.
    const Sprite* Find(std::string_view name) const;
    // Adds (or replaces) a named rect, in code.
    void Add(std::string_view name, Rect pixelRect, Vector4 border = {});
    Texture* GetTexture() const;

    void AfterFieldsWritten() override { m_made.clear(); }
    // As content, the file path must stay inside the content root
    // (Resources::CheckFilePath).
    void CheckAuthored(std::vector<ContentProblem>& problems) const override;

private:
    mutable std::vector<std::pair<std::string, Ref<Sprite>>> m_made;
    mutable Ref<Texture> m_fileTexture;
    mutable std::string m_fileTextureName;
};

}  // namespace engine
