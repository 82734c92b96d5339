#pragma once
// Font: a TrueType face (and its bold face) rasterised on demand into one
// glyph atlas.
//
// The atlas is a single Texture shared by every pixel size and both faces,
// so a label with mixed sizes, bold runs and inline sprites still draws with
// one texture. Its pixels are white with the glyph's coverage in alpha, so the
// vertex colour tints the text. It starts at 256 × 256 and doubles (pixels
// kept where they are) when a glyph no longer fits, up to 4096 × 4096; when
// even that is full it is cleared and refilled with what is asked next.
// Growing or clearing changes the atlas generation: texture coordinates
// computed before it are stale, so layouts keep glyph places in atlas pixels
// and compare the generation before they turn them into coordinates.
//
// As content, an asset of type Font names its TTF in `file` (relative to the
// content root, inside it) and, optionally, the bold face in `boldFile`.
// Without one, the bold face is the file's "-Bold" sibling when there is one,
// else the regular outlines thickened. The default font is DejaVu Sans (with
// DejaVu Sans Bold). A file that cannot be read logs one error naming it, and
// the font falls back to the default face.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/DataAsset.h"

namespace engine {

class Texture;

// Where one glyph sits: its box around the pen position and its pixels in
// the atlas. All in raster pixels, y up.
struct GlyphInfo {
    float advance = 0.0f;        // pen advance to the next glyph
    float left = 0.0f;           // pen to the box's left edge
    float bottom = 0.0f;         // baseline to the box's bottom edge (negative below)
    int width = 0, height = 0;   // box size; 0 for blanks
    int atlasX = 0, atlasY = 0;  // the box's bottom-left pixel in the atlas
    std::uint32_t index = 0;     // the face's glyph index (kerning)
};

// Vertical metrics of a face at a pixel size, in pixels, all positive.
struct FontMetrics {
    float ascender = 0.0f;    // baseline to the top of the tallest glyphs
    float descender = 0.0f;   // baseline to the bottom of the deepest glyphs
    float lineHeight = 0.0f;  // baseline to baseline
};

class Font : public DataAsset {
    TOLM_CLASS(Font, DataAsset)
public:
    static constexpr float kMinPixelSize = 1.0f;
    static constexpr float kMaxPixelSize = 256.0f;
    static constexpr int kFirstAtlasSize = 256;
    static constexpr int kMaxAtlasSize = 4096;

    std::string file;      // TTF, relative to the content root (in code, also absolute); empty: DejaVu Sans
    std::string boldFile;  // TTF of bold runs; empty: found as described above

    Font();
    ~Font() override;

    // The font of a TTF path (content-relative or absolute), loaded once per
    // current World; an empty path is the default font. A file that cannot
    // be read gives a font with the default face (one error logged). nullptr
    // only without a current World. Owned by the World.
    static Font* Load(std::string_view path);
    // The default font (DejaVu Sans) of the current World, or nullptr
    // without one.
    static Font* Default();
    // The TTF files of the default regular and bold faces.
    static std::filesystem::path DefaultFile();
    static std::filesystem::path DefaultBoldFile();

    // (Re)opens the faces named by `file` and `boldFile`, dropping the
    // atlas. False when the regular face had to fall back to the default.
    bool Open();
    // True when a face is open (false only when even the default is
    // missing; then every glyph is blank).
    bool Valid() const;

    // The glyph of a code point at a pixel size (clamped to kMinPixelSize ..
    // kMaxPixelSize, in steps of 1/64), rasterised into the atlas on first
    // use (cost: one FreeType render, and possibly an atlas growth). Code
    // points the face lacks give its "missing" glyph. The reference is valid
    // until the next call on this font.
    const GlyphInfo& Glyph(char32_t codePoint, float pixelSize, bool bold);
    // Extra pen advance between two glyphs of the same face and size, from
    // the face's kerning table (0 when it has none), in pixels.
    float Kerning(const GlyphInfo& left, const GlyphInfo& right, float pixelSize, bool bold);
    FontMetrics Metrics(float pixelSize, bool bold);

    // A picture copied into the atlas once (by texture, its version and the
    // rectangle), so that inline sprites draw with the glyphs' texture.
    // (x, y) is the bottom-left pixel of the rectangle in `source`. nullptr
    // when the rectangle is empty or larger than the atlas can ever hold.
    // Valid until the next call on this font.
    const GlyphInfo* Picture(const Texture& source, int x, int y, int width, int height);

    // The atlas texture (owned by the World, made when the font is first
    // opened); nullptr when there was no current World then.
    Texture* Atlas() const;
    // Changes whenever coordinates given out earlier become stale (the
    // atlas grew, was cleared, or the faces were reopened).
    std::uint64_t Generation() const { return m_generation; }

    void AfterFieldsWritten() override;
    // As content, both file paths must stay inside the content root
    // (Resources::CheckFilePath).
    void CheckAuthored(std::vector<ContentProblem>& problems) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::uint64_t m_generation = 1;
};

}  // namespace engine
