/*
 * Turns UTF-8 rich text into positioned quads that refer to a font's atlas. Update compares its
 * inputs and the atlas generation with the last ones and calls Layout on a difference. Layout
 * parses the text into runs, gathers a flat list of items (glyphs, sprites, newlines) in layout
 * units, cuts that list into lines, measures their heights, then emits quads from the top line
 * down. Gathering must finish before lines are cut, because rasterising may move the atlas and
 * force the items to be gathered again.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/RichText.h"

namespace engine {

// Keep the enumerators in rows of three: Layout derives the column and row from the numeric value.
TOLM_REFLECT_ENUM(TextAlignment, "TextAlignment") {
    e.Value("UpperLeft", TextAlignment::UpperLeft)
            .Value("UpperCenter", TextAlignment::UpperCenter)
            .Value("UpperRight", TextAlignment::UpperRight)
            .Value("MiddleLeft", TextAlignment::MiddleLeft)
            .Value("MiddleCenter", TextAlignment::MiddleCenter)
            .Value("MiddleRight", TextAlignment::MiddleRight)
            .Value("LowerLeft", TextAlignment::LowerLeft)
            .Value("LowerCenter", TextAlignment::LowerCenter)
            .Value("LowerRight", TextAlignment::LowerRight);
}

TOLM_REFLECT_ENUM(HorizontalOverflow, "HorizontalOverflow") {
    e.Value("Wrap", HorizontalOverflow::Wrap).Value("Overflow", HorizontalOverflow::Overflow);
}

TOLM_REFLECT_ENUM(VerticalOverflow, "VerticalOverflow") {
    e.Value("Truncate", VerticalOverflow::Truncate).Value("Overflow", VerticalOverflow::Overflow);
}

Rect TextQuad::Uv(int atlasSize) const {
    if (atlasSize <= 0) return {};
    // In a 512-pixel atlas, atlasX 128 becomes 0.25.
    float s = 1.0f / static_cast<float>(atlasSize);
    return {atlasX * s, atlasY * s, atlasWidth * s, atlasHeight * s};
}

Color TextQuad::ColorUnder(const Color& labelColor) const {
    if (!ownColor) return labelColor;
    // Only alpha is multiplied: a tag's alpha of 0.5 under a label at 0.5 draws at 0.25, with the
    // tag's own RGB.
    return {color.r, color.g, color.b, color.a * labelColor.a};
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that
        // cannot start a sequence. For E2 82 AC, extra is 2 and cp goes from 0x2 to 0x82 to
        // 0x20AC.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // The last continuation byte must lie inside the text, which also keeps the loop below
        // from reading past its end.
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are malformed too.
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum of 0x80, so it is rejected. `ok` is
        // tested first because extra may be -1, which must not index kMin.
        if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Step one byte only, so a valid character right after a broken lead byte is still
            // decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

namespace {

// One element of the text: a glyph, an inline sprite or a newline. Newlines stay in the list as
// separators but fall outside each Line's [begin, end) range.
struct Item {
    GlyphInfo glyph;
    float scale = 1.0f;    // layout units per raster pixel of the glyph
    float advance = 0.0f;  // layout units
    float kern = 0.0f;     // before this item, when it is not first on its line
    int run = 0;
    bool space = false;
    bool newline = false;
    bool sprite = false;
    float spriteBottom = 0.0f, spriteHeight = 0.0f;  // layout units, from the baseline
};

struct Line {
    std::size_t begin = 0, end = 0;  // items
    int metricsRun = 0;              // the run whose metrics an empty line takes
};

}  // namespace

bool TextLayout::Update(std::string_view text, const TextSettings& settings, Vector2 size,
                        const SpriteLookup& sprites) {
    Font* font = settings.font ? settings.font : Font::Default();
    int fontId = font ? font->InstanceId() : 0;
    // The generation is read through `font`, the current argument, while m_font is only compared
    // as an address. The id check catches a different font placed at that same address.
    if (m_valid && font == m_font && fontId == m_fontId && settings == m_settings && size == m_size && text == m_text &&
        (!font || font->Generation() == m_generation))
        return false;
    m_fontId = fontId;
    m_text.assign(text);
    m_settings = settings;
    m_size = size;
    m_font = font;
    Layout(sprites);
    m_valid = true;
    return true;
}

void TextLayout::Layout(const SpriteLookup& sprites) {
    m_quads.clear();
    m_preferred = {};
    m_lineCount = 0;
    if (!m_font) return;
    Font& font = *m_font;
    const TextSettings& s = m_settings;
    float ppu = std::isfinite(s.pixelsPerUnit) && s.pixelsPerUnit > 0.0f ? s.pixelsPerUnit : 1.0f;
    float spacing = std::isfinite(s.lineSpacing) ? std::max(s.lineSpacing, 0.0f) : 1.0f;

    TextStyle base;
    base.size = std::isfinite(s.fontSize) && s.fontSize > 0.0f ? s.fontSize : 14.0f;
    std::vector<TextRun> runs = ParseRichText(m_text, base, s.richText);
    std::vector<FontMetrics> metrics;  // per run, layout units
    std::vector<Item> items;

    // Gathering rasterises glyphs; if that moved the atlas (grown or cleared),
    // places gathered before it may be stale, so gather again (the second
    // pass finds everything in place unless the atlas was cleared again).
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::uint64_t generation = font.Generation();
        metrics.clear();
        items.clear();
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const TextRun& run = runs[r];
            // Past the font's largest raster size, glyphs are drawn scaled up.
            float px = std::clamp(run.style.size * ppu, Font::kMinPixelSize, Font::kMaxPixelSize);
            // At size 14 and ppu 2, px is 28 and rppu 2 if the clamp leaves px alone, so a glyph
            // 20 pixels wide covers 10 units. Deriving rppu from the clamped px keeps the
            // requested size when the clamp applies.
            float rppu = px / run.style.size;  // raster pixels per unit for this run
            FontMetrics m = font.Metrics(px, run.style.bold);
            metrics.push_back({m.ascender / rppu, m.descender / rppu, m.lineHeight / rppu});
            int runIndex = static_cast<int>(r);
            if (run.sprite) {
                std::optional<InlineSprite> found = sprites ? sprites(run.text) : std::nullopt;
                if (!found || !found->texture) continue;
                Rect pr = found->pixelRect;
                const GlyphInfo* picture = font.Picture(*found->texture, static_cast<int>(pr.x), static_cast<int>(pr.y),
                                                        static_cast<int>(pr.width), static_cast<int>(pr.height));
                if (!picture) continue;
                Item item;
                item.glyph = *picture;
                item.run = runIndex;
                item.sprite = true;
                // Sprites span the run's ascender to its descender, and the width follows the
                // picture's aspect: 32×16 pixels at height 14 is 28 units wide.
                item.spriteHeight = metrics.back().ascender + metrics.back().descender;
                item.spriteBottom = -metrics.back().descender;
                item.advance = item.spriteHeight * pr.width / std::max(pr.height, 1.0f);
                items.push_back(item);
                continue;
            }
            // Kerning does not cross a run boundary or a newline, because `previous` starts empty
            // in each run and is cleared at a newline.
            const GlyphInfo* previous = nullptr;
            GlyphInfo previousCopy;
            for (char32_t cp : DecodeUtf8(run.text)) {
                if (cp == '\r') continue;
                Item item;
                item.run = runIndex;
                if (cp == '\n') {
                    item.newline = true;
                    items.push_back(item);
                    previous = nullptr;
                    continue;
                }
                bool tab = cp == '\t';
                item.space = cp == ' ' || tab;
                item.glyph = font.Glyph(tab ? U' ' : cp, px, run.style.bold);
                item.scale = 1.0f / rppu;
                // A tab is a space four times as wide; there are no tab stops.
                item.advance = item.glyph.advance / rppu * (tab ? 4.0f : 1.0f);
                if (previous) item.kern = font.Kerning(*previous, item.glyph, px, run.style.bold) / rppu;
                // Kept apart from `items`, whose elements move when the vector grows.
                previousCopy = item.glyph;
                previous = &previousCopy;
                items.push_back(item);
            }
        }
        if (font.Generation() == generation) break;
    }
    // Recorded after gathering, so atlas growth caused by this layout does not count as a change
    // in the next Update.
    m_generation = font.Generation();

    // Width of items [b, e) on one line; `trim` leaves trailing spaces out.
    auto measure = [&](std::size_t b, std::size_t e, bool trim = true) {
        while (trim && e > b && items[e - 1].space) --e;
        float w = 0.0f;
        // Kerning belongs to a pair, so the first item on a line contributes none.
        for (std::size_t i = b; i < e; ++i) w += items[i].advance + (i > b ? items[i].kern : 0.0f);
        return w;
    };

    // Lines.
    bool wrap = s.horizontalOverflow == HorizontalOverflow::Wrap;
    float width = m_size.x;
    std::vector<Line> lines;
    float unwrapped = 0.0f;
    std::size_t paragraph = 0, start = 0;
    float x = 0.0f;  // pen position after items [start, i)
    // i runs one past the items so that the end closes the last line: empty text gives one empty
    // line, and a trailing newline adds one more.
    for (std::size_t i = 0; i <= items.size();) {
        if (i == items.size() || items[i].newline) {
            int runOfEnd = i < items.size() ? items[i].run : (items.empty() ? 0 : items.back().run);
            lines.push_back({start, i, runOfEnd});
            unwrapped = std::max(unwrapped, measure(paragraph, i));
            start = paragraph = ++i;
            x = 0.0f;
            continue;
        }
        const Item& item = items[i];
        float w = item.advance + (i > start ? item.kern : 0.0f);
        // With width 50 and items 10 wide, "aaa bbb" overflows at the second b (60). The break
        // falls on the space, the first line measures 30 and x restarts at 10 for the first b. An
        // item that starts a line is accepted however wide, so a narrow box cannot stall the loop.
        if (wrap && !item.space && i > start && x + w > width + 1e-3f) {
            // Break after the last space of this line (unless only spaces
            // precede it), or else between characters, right here.
            std::size_t lastSpace = i;
            for (std::size_t k = i; k > start; --k)
                if (items[k - 1].space) {
                    lastSpace = k - 1;
                    break;
                }
            if (lastSpace < i && measure(start, lastSpace) > 0.0f) {
                lines.push_back({start, lastSpace, item.run});
                start = lastSpace + 1;
                x = measure(start, i, false);
                continue;  // this item again, on the new line
            }
            lines.push_back({start, i, item.run});
            start = i;
            x = item.advance;
            ++i;
            continue;
        }
        x += w;
        ++i;
    }

    // Heights.
    auto lineMetrics = [&](const Line& line) {
        FontMetrics m{};
        bool any = false;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const FontMetrics& r = metrics[static_cast<std::size_t>(items[i].run)];
            m.ascender = std::max(m.ascender, r.ascender);
            m.descender = std::max(m.descender, r.descender);
            m.lineHeight = std::max(m.lineHeight, r.lineHeight);
            any = true;
        }
        // An empty line takes the height of the run it falls in; with no runs at all, the base
        // style supplies it.
        if (!any) {
            if (!metrics.empty()) return metrics[static_cast<std::size_t>(line.metricsRun)];
            float px = std::clamp(base.size * ppu, Font::kMinPixelSize, Font::kMaxPixelSize);
            float rppu = px / base.size;
            FontMetrics b = font.Metrics(px, false);
            return FontMetrics{b.ascender / rppu, b.descender / rppu, b.lineHeight / rppu};
        }
        return m;
    };
    std::vector<FontMetrics> lineM;
    float total = 0.0f;
    for (const Line& line : lines) {
        lineM.push_back(lineMetrics(line));
        total += lineM.back().lineHeight * spacing;
    }
    // Set before truncation, so the preferred height covers hidden lines too.
    m_preferred = {unwrapped, total};

    std::size_t shown = lines.size();
    float shownHeight = total;
    if (s.verticalOverflow == VerticalOverflow::Truncate) {
        shownHeight = 0.0f;
        shown = 0;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            float h = lineM[l].lineHeight * spacing;
            // In a box 30 high with lines of 14, two lines reach 28 and the third would reach 42,
            // so it and what follows are dropped.
            if (l > 0 && shownHeight + h > m_size.y + 1e-3f) break;
            shownHeight += h;
            ++shown;
        }
    }
    m_lineCount = static_cast<int>(shown);

    int a = static_cast<int>(s.alignment);
    // MiddleRight is 5: column 2, row 1.
    int column = a % 3, row = a / 3;  // left/centre/right, upper/middle/lower
    // `top` is the upper edge of the text block, y up. For a box 100 high and text of 40 it is
    // 100, 70 or 40.
    float top = row == 0 ? m_size.y : row == 1 ? m_size.y - (m_size.y - shownHeight) * 0.5f : shownHeight;
    // Rounds to whole raster pixels: at ppu 2, 3.3 becomes 3.5.
    auto snap = [ppu](float v) { return std::round(v * ppu) / ppu; };

    for (std::size_t l = 0; l < shown; ++l) {
        const Line& line = lines[l];
        // Only the drawn baseline is snapped; `top` keeps its exact value, so rounding does not
        // add up from line to line.
        float baseline = snap(top - lineM[l].ascender);
        top -= lineM[l].lineHeight * spacing;
        float lineWidth = measure(line.begin, line.end);
        float pen = column == 0 ? 0.0f : column == 1 ? (width - lineWidth) * 0.5f : width - lineWidth;
        pen = snap(pen);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Item& item = items[i];
            if (i > line.begin) pen += item.kern;
            const GlyphInfo& g = item.glyph;
            if (g.width > 0 && g.height > 0) {
                TextQuad q;
                q.atlasX = g.atlasX;
                q.atlasY = g.atlasY;
                q.atlasWidth = g.width;
                q.atlasHeight = g.height;
                const TextStyle& style = runs[static_cast<std::size_t>(item.run)].style;
                if (item.sprite) {
                    q.rect = {pen, baseline + item.spriteBottom, item.advance, item.spriteHeight};
                    q.color = Color::white;
                    q.ownColor = true;
                } else {
                    float k = item.scale;
                    q.rect = {snap(pen) + g.left * k, baseline + g.bottom * k, g.width * k, g.height * k};
                    q.color = style.color;
                    q.ownColor = style.tagColor;
                }
                m_quads.push_back(q);
            }
            pen += item.advance;
        }
    }
}

}  // namespace engine
