#pragma once
// TextLayout: places the glyphs of a (rich) text in a box.
//
// Coordinates are layout units (canvas units for labels, pixels for
// immediate-mode labels), relative to the box's bottom-left corner, y up.
// Glyphs are rasterised at size × pixelsPerUnit, so text on a scaled canvas
// stays sharp; past Font::kMaxPixelSize they are drawn scaled up from that
// size.
//
// Lines break at '\n'; with HorizontalOverflow::Wrap also before a word that
// would cross the right edge (a word longer than the whole width is broken
// between characters). Spaces at a wrap are dropped and trailing spaces do
// not count for alignment. With VerticalOverflow::Truncate lines that would
// cross the bottom edge are dropped, except the first: a label never goes
// blank because its box is a little short. Lines are lineHeight ×
// lineSpacing apart (each line as tall as its tallest run).
//
// Update lays out again only when the text, the settings, the box size or
// the font's atlas generation changed; otherwise it costs one comparison of
// each.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"

namespace engine {

class Font;
class Texture;

enum class TextAlignment : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
TOLM_ENUM(TextAlignment)

enum class HorizontalOverflow : std::uint8_t { Wrap, Overflow };
TOLM_ENUM(HorizontalOverflow)

enum class VerticalOverflow : std::uint8_t { Truncate, Overflow };
TOLM_ENUM(VerticalOverflow)

struct TextSettings {
    Font* font = nullptr;  // nullptr: the default font
    float fontSize = 14.0f;
    TextAlignment alignment = TextAlignment::UpperLeft;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
    bool richText = true;
    float lineSpacing = 1.0f;
    float pixelsPerUnit = 1.0f;
    // Identifies what the sprite lookup answers from: changing it lays out
    // again (the lookup itself cannot be compared).
    std::uint64_t spriteSource = 0;

    friend bool operator==(const TextSettings&, const TextSettings&) = default;
};

// A picture for <sprite name=X>: a rectangle of a texture, in pixels
// (origin bottom-left).
struct InlineSprite {
    const Texture* texture = nullptr;
    Rect pixelRect;
};
// Answers a sprite name, or none (the tag then draws nothing).
using SpriteLookup = std::function<std::optional<InlineSprite>(std::string_view name)>;

struct TextQuad {
    Rect rect;                            // layout units, from the box's bottom-left
    int atlasX = 0, atlasY = 0;           // bottom-left pixel in the font's atlas
    int atlasWidth = 0, atlasHeight = 0;  // pixels
    Color color = Color::white;           // used when ownColor; else the label's
    bool ownColor = false;                // a colour tag's (or a sprite's white)

    // Texture coordinates for an atlas of that size (0..1, v up).
    Rect Uv(int atlasSize) const;
    // The colour to draw with under a label colour: own colour with the
    // label's alpha applied, or the label colour.
    Color ColorUnder(const Color& labelColor) const;
};

// Decodes UTF-8; malformed bytes become U+FFFD, one per byte.
std::u32string DecodeUtf8(std::string_view text);

class TextLayout {
public:
    // Lays `text` out in a box of `size` (layout units). Returns true when
    // it laid out again, false when the last result still holds.
    bool Update(std::string_view text, const TextSettings& settings, Vector2 size, const SpriteLookup& sprites = {});
    // Forces the next Update to lay out again.
    void Invalidate() { m_valid = false; }

    // Glyph and sprite boxes of the last layout, in reading order; blanks
    // have none.
    const std::vector<TextQuad>& Quads() const { return m_quads; }
    // Width of the longest line without wrapping, and the height of every
    // line at the box's width (no truncation), layout units.
    Vector2 PreferredSize() const { return m_preferred; }
    // Lines shown by the last layout.
    int LineCount() const { return m_lineCount; }
    // The font laid out with (never nullptr after an Update with a World;
    // read it only right after Update, as it may be destroyed later), and
    // the generation of its atlas the quads belong to.
    Font* LaidOutFont() const { return m_font; }
    std::uint64_t AtlasGeneration() const { return m_generation; }

private:
    void Layout(const SpriteLookup& sprites);

    bool m_valid = false;
    std::string m_text;
    TextSettings m_settings;
    Vector2 m_size;
    Font* m_font = nullptr;  // compared, and used only when live (settings.font)
    int m_fontId = 0;        // tells a new font at the address of a destroyed one apart
    std::uint64_t m_generation = 0;

    std::vector<TextQuad> m_quads;
    Vector2 m_preferred;
    int m_lineCount = 0;
};

}  // namespace engine
