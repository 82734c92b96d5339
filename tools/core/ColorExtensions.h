#pragma once
// ColorExtensions: colours from hexadecimal text, channel swaps, and a
// texture of one colour.

#include <string_view>

#include "engine/core/World.h"
#include "engine/math/Color.h"

namespace engine {
class Texture;
}

namespace PellkinTools::Core::Extensions::ColorExtensions {

// Red, green and blue from the hexadecimal digit pairs at characters 0–1,
// 2–3 and 4–5 ("FF8000"), opaque. A pair that is missing or not hexadecimal
// reads as 0.
engine::Color HexToColor(std::string_view s);

// b's red, green and blue with a's alpha.
constexpr engine::Color WithColor(const engine::Color& a, const engine::Color& b) { return {b.r, b.g, b.b, a.a}; }
// a's colour with the given alpha.
constexpr engine::Color WithAlpha(const engine::Color& a, float alpha) { return {a.r, a.g, a.b, alpha}; }

// A new width × height texture filled with the colour and marked for upload.
// It is a data asset of the current World and lives as long as it. TextureT
// is the runtime's Texture unless given: include engine/render/Texture.h to
// use it.
template <class TextureT = engine::Texture>
TextureT* ToTexture(const engine::Color& color, int width, int height) {
    TextureT& texture = engine::World::Current().CreateAsset<TextureT>();
    texture.Resize(width, height, color);
    texture.Apply();
    return &texture;
}

}  // namespace PellkinTools::Core::Extensions::ColorExtensions
