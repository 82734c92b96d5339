/*
 * Rasterises glyphs with FreeType on first request and packs them, along with copied pictures,
 * into one atlas texture. Load keeps one font per path in the current World and calls Open, which
 * closes the old faces, empties the caches and atlas, then opens a regular and a bold face. Glyph
 * and Picture look in their caches first; on a miss they ask Impl::Place for a box, write the
 * pixels and store the result. Place may grow or clear the atlas, and then raises the generation
 * so that holders of older coordinates can tell. Without a current World the packing still runs,
 * but there is no texture to write to.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <ft2build.h>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"

namespace engine {

TOLM_REFLECT(Font, "Font") {
    t.Field<&Font::file>("file");
    t.Field<&Font::boldFile>("boldFile");
}

namespace {

constexpr const char* kDefaultDir = "/usr/share/fonts/truetype/dejavu";
constexpr int kPadding = 1;  // empty pixels around each box, so filtering never bleeds

std::filesystem::path Resolve(std::string_view path) {
    std::filesystem::path p{std::string(path)};
    return p.is_absolute() ? p : Resources::Root() / p;
}

// Sizes in 26.6 fixed point, clamped.
int SizeKey(float pixelSize) {
    // NaN would pass through std::clamp unchanged and give lround nothing valid to round, so it is
    // replaced first. The result lies in 64 .. 16384; 12.5 pixels gives 800.
    if (!std::isfinite(pixelSize)) pixelSize = Font::kMinPixelSize;
    float clamped = std::clamp(pixelSize, Font::kMinPixelSize, Font::kMaxPixelSize);
    return static_cast<int>(std::lround(clamped * 64.0f));
}

// Packs the three parts without overlap: the code point in bits 0 to 20, the size (at most 16384,
// so 15 bits) in bits 21 to 35, and bold in bit 40.
std::uint64_t GlyphKey(char32_t cp, int size, bool bold) {
    return static_cast<std::uint64_t>(cp & 0x1FFFFF) | (static_cast<std::uint64_t>(size) << 21) |
           (static_cast<std::uint64_t>(bold) << 40);
}

// The fonts of one World, by path.
class FontCache final : public WorldService {
public:
    explicit FontCache(World&) {}
    // Keyed by the path as given to Load, with the empty string for the default font; two
    // spellings of one file make two fonts.
    std::unordered_map<std::string, Ref<Font>> fonts;
};

}  // namespace

// One FreeType library per font: faces die with their library, and a font's
// lifetime is the World's business, not ours.
struct Font::Impl {
    struct Face {
        FT_Face face = nullptr;
        bool embolden = false;  // synthesised bold: thicken the outlines
        int size = 0;           // the size last set on the face, 26.6
    };

    FT_Library library = nullptr;
    Face regular, bold;
    std::string boldPath;  // the file bold shares with regular, if any

    Ref<Texture> atlas;
    // Kept apart from the texture, so that packing works even when no texture could be made.
    int atlasSize = 0;
    // Shelf packing: rows of boxes from the bottom up.
    struct Shelf {
        // y is the shelf's bottom row, x the first free column. A shelf's height is fixed by the
        // box that opened it.
        int y, height, x;
    };
    std::vector<Shelf> shelves;
    int shelvesTop = 0;

    std::unordered_map<std::uint64_t, GlyphInfo> glyphs;
    std::unordered_map<std::uint64_t, FontMetrics> metrics;
    // Keyed by the texture's instance id and version, then x, y, width and height. An ordered map,
    // as std::tuple has no standard hash.
    std::map<std::tuple<int, std::uint64_t, int, int, int, int>, GlyphInfo> pictures;
    GlyphInfo blank;

    // Faces go first: FT_Done_FreeType destroys the library's remaining faces itself, so closing
    // them afterwards would free them twice.
    ~Impl() {
        CloseFaces();
        if (library) FT_Done_FreeType(library);
    }

    void CloseFaces() {
        // With a thickened bold both entries hold the same FT_Face, which must be released once.
        if (bold.face && bold.face != regular.face) FT_Done_Face(bold.face);
        if (regular.face) FT_Done_Face(regular.face);
        regular = {};
        bold = {};
    }

    FT_Face OpenFace(const std::filesystem::path& path, std::string* error) {
        if (!library && FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            *error = "FreeType could not start";
            return nullptr;
        }
        FT_Face face = nullptr;
        FT_Error e = FT_New_Face(library, path.string().c_str(), 0, &face);
        if (e != 0) {
            *error = e == FT_Err_Cannot_Open_Resource ? "cannot be read" : "is not a font FreeType can read";
            return nullptr;
        }
        // Bitmap-only fonts are refused, because glyphs are asked for at arbitrary sizes and
        // rendered from outlines.
        if (!FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            *error = "has no scalable outlines";
            return nullptr;
        }
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        return face;
    }

    Face& FaceFor(bool wantBold) { return wantBold && bold.face ? bold : regular; }

    bool SetSize(Face& f, int size) {
        if (!f.face) return false;
        if (f.size == size) return true;
        // At 72 dpi a point is a pixel, so the 26.6 size counts pixels directly: 800 means 12.5
        // pixels. Width 0 means the same as the height.
        if (FT_Set_Char_Size(f.face, 0, size, 72, 72) != 0) return false;
        f.size = size;
        return true;
    }

    // Leaves the glyph and picture caches alone. Both callers clear them beforehand, since the
    // places they hold mean nothing in an emptied atlas.
    void ResetAtlas(int size) {
        // Made here rather than with the font, so that content loading never
        // sees an object it did not ask for.
        if (atlas.IsNone())
            if (World* world = World::CurrentOrNull()) {
                Texture& made = world->CreateAsset<Texture>("Font atlas");
                made.HiddenInHierarchy(true);
                atlas = &made;
            }
        atlasSize = size;
        shelves.clear();
        shelvesTop = 0;
        if (Texture* t = atlas.Get()) {
            // White under zero coverage too, so filtering at a box's edge
            // blends towards transparent white rather than black.
            t->Reset(size, size, Color(1.0f, 1.0f, 1.0f, 0.0f));
            t->MarkChanged();
        }
    }

    // Doubles the atlas, keeping every pixel where it is.
    void Grow() {
        Texture* t = atlas.Get();
        int next = atlasSize * 2;
        if (t) {
            // Copied out before Reset resizes and refills the texture.
            std::vector<std::uint8_t> old = t->Pixels();
            int oldSize = atlasSize;
            t->Reset(next, next, Color(1.0f, 1.0f, 1.0f, 0.0f));
            for (int y = 0; y < oldSize; ++y)
                for (int x = 0; x < oldSize; ++x) {
                    std::size_t i = (static_cast<std::size_t>(y) * oldSize + x) * 4;
                    // Where the old alpha is zero, the new fill of transparent white stands.
                    if (old[i + 3] != 0)
                        t->Pixel(x, y,
                                 Color(old[i] / 255.0f, old[i + 1] / 255.0f, old[i + 2] / 255.0f, old[i + 3] / 255.0f));
                }
            t->MarkChanged();
        }
        // The shelves need no change: each keeps its place and gains free columns on its right,
        // and new rows open above shelvesTop.
        atlasSize = next;
    }

    // A place for a w × h box (padding added here); false when the atlas,
    // grown as far as it goes, has no room left.
    bool Place(int w, int h, int* outX, int* outY, std::uint64_t* generation) {
        int pw = w + 2 * kPadding, ph = h + 2 * kPadding;
        // Refused up front, as a box that can't fit in the largest atlas would otherwise clear
        // everything for nothing.
        if (pw > kMaxAtlasSize || ph > kMaxAtlasSize) return false;
        // Each pass that finds no room changes the atlas and tries again. The worst case for an
        // opened font is four doublings from 256 to 4096, a clear, and four more, so the tenth
        // pass succeeds. The bound also ends the loop if the font was never opened, since doubling
        // a size of 0 gets nowhere.
        for (int attempt = 0; attempt < 16; ++attempt) {
            // Takes the first shelf that is tall enough but not wastefully tall: a box 12 high
            // with its padding accepts shelves 12 to 20 high.
            for (Shelf& s : shelves)
                if (s.height >= ph && s.height <= ph + ph / 2 + 2 && s.x + pw <= atlasSize) {
                    *outX = s.x + kPadding;
                    *outY = s.y + kPadding;
                    s.x += pw;
                    return true;
                }
            if (shelvesTop + ph <= atlasSize && pw <= atlasSize) {
                shelves.push_back({shelvesTop, ph, pw});
                *outX = kPadding;
                *outY = shelvesTop + kPadding;
                shelvesTop += ph;
                return true;
            }
            if (atlasSize < kMaxAtlasSize) {
                Grow();
            } else {
                // Full: start again; what is asked for next is put back.
                glyphs.clear();
                pictures.clear();
                ResetAtlas(kFirstAtlasSize);
            }
            // Raised for growth as well as clearing: growth keeps pixel positions but changes the
            // texture coordinates computed from them.
            ++*generation;
        }
        return false;
    }
};

// Opens no face; that is left to Load and AfterFieldsWritten.
Font::Font() : m_impl(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

std::filesystem::path Font::DefaultFile() { return std::filesystem::path(kDefaultDir) / "DejaVuSans.ttf"; }
std::filesystem::path Font::DefaultBoldFile() { return std::filesystem::path(kDefaultDir) / "DejaVuSans-Bold.ttf"; }

Font* Font::Load(std::string_view path) {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    FontCache& cache = world->Service<FontCache>();
    std::string key(path);
    // An entry whose font is gone falls through and is replaced by a new font below.
    if (auto it = cache.fonts.find(key); it != cache.fonts.end())
        if (Font* f = it->second.Get()) return f;
    Font& font = world->CreateAsset<Font>(key.empty() ? std::string_view("DejaVu Sans") : std::string_view(key));
    font.HiddenInHierarchy(true);
    font.file = key;
    font.Open();
    // Stored even when Open fell back, so a bad path isn't opened and logged again at each Load.
    cache.fonts[key] = &font;
    return &font;
}

Font* Font::Default() { return Load({}); }

bool Font::Open() {
    Impl& m = *m_impl;
    m.CloseFaces();
    m.glyphs.clear();
    m.metrics.clear();
    m.pictures.clear();
    m.ResetAtlas(kFirstAtlasSize);
    ++m_generation;

    bool usedDefault = file.empty();
    std::filesystem::path regularPath = usedDefault ? DefaultFile() : Resolve(file);
    std::string error;
    m.regular.face = m.OpenFace(regularPath, &error);
    bool fellBack = false;
    if (!m.regular.face && !usedDefault) {
        Log::Error("Font '" + std::string(Name()) + "': " + regularPath.string() + " " + error +
                   "; using the default font");
        fellBack = true;
        // Makes the bold choice below take the default bold too; a boldFile meant for the
        // unreadable face is ignored.
        usedDefault = true;
        regularPath = DefaultFile();
        m.regular.face = m.OpenFace(regularPath, &error);
    }
    if (!m.regular.face) {
        Log::Error("Font: the default font " + regularPath.string() + " " + error + "; text will be blank");
        return false;
    }

    std::filesystem::path boldPath;
    if (!boldFile.empty() && !fellBack) {
        boldPath = Resolve(boldFile);
    } else if (usedDefault) {
        boldPath = DefaultBoldFile();
    } else {
        // For example, fonts/Body.ttf looks for fonts/Body-Bold.ttf beside it.
        std::filesystem::path sibling =
                regularPath.parent_path() / (regularPath.stem().string() + "-Bold" + regularPath.extension().string());
        // With an error code, a failed lookup counts as no sibling instead of throwing.
        std::error_code ec;
        if (std::filesystem::exists(sibling, ec)) boldPath = sibling;
    }
    if (!boldPath.empty()) {
        m.bold.face = m.OpenFace(boldPath, &error);
        // Logged just for a bold file the content names; a default or sibling that fails to open
        // goes quietly to thickening.
        if (!m.bold.face && !boldFile.empty() && !fellBack)
            Log::Error("Font '" + std::string(Name()) + "': bold face " + boldPath.string() + " " + error +
                       "; thickening the regular face instead");
    }
    if (!m.bold.face) {
        m.bold.face = m.regular.face;
        m.bold.embolden = true;
    }
    return !fellBack;
}

bool Font::Valid() const { return m_impl->regular.face != nullptr; }

Texture* Font::Atlas() const { return m_impl->atlas.Get(); }

void Font::AfterFieldsWritten() { Open(); }

void Font::CheckAuthored(std::vector<ContentProblem>& problems) const {
    Resources::CheckFilePath("/file", file, problems);
    Resources::CheckFilePath("/boldFile", boldFile, problems);
}

const GlyphInfo& Font::Glyph(char32_t codePoint, float pixelSize, bool bold) {
    Impl& m = *m_impl;
    int size = SizeKey(pixelSize);
    std::uint64_t key = GlyphKey(codePoint, size, bold);
    if (auto it = m.glyphs.find(key); it != m.glyphs.end()) return it->second;

    Impl::Face& f = m.FaceFor(bold);
    // Failures return the shared blank glyph, with zero advance, and aren't cached, so the next
    // call tries again.
    if (!m.SetSize(f, size)) return m.blank;
    FT_Face face = f.face;
    GlyphInfo g;
    g.index = FT_Get_Char_Index(face, codePoint);
    if (FT_Load_Glyph(face, g.index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return m.blank;
    FT_GlyphSlot slot = face->glyph;
    // Must come before rendering, as it thickens the outline; it also widens the advance read
    // below.
    if (bold && f.embolden) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return m.blank;

    const FT_Bitmap& bitmap = slot->bitmap;
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    g.width = static_cast<int>(bitmap.width);
    g.height = static_cast<int>(bitmap.rows);
    g.left = static_cast<float>(slot->bitmap_left);
    // bitmap_top is the height of the top row above the baseline: a top of 9 with 12 rows gives
    // -3, three pixels below it.
    g.bottom = static_cast<float>(slot->bitmap_top - g.height);
    // A space has no box but is still cached, with its advance.
    if (g.width > 0 && g.height > 0) {
        // Place may clear the glyph cache, so the new entry is added after it, at the end.
        if (!m.Place(g.width, g.height, &g.atlasX, &g.atlasY, &m_generation)) {
            g.width = g.height = 0;
        } else if (Texture* t = m.atlas.Get()) {
            // FreeType's rows run top-down; the texture's bottom-up.
            for (int row = 0; row < g.height; ++row) {
                const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
                // With atlasY 10 and height 12, row 0 lands on y 21 and row 11 on y 10.
                int y = g.atlasY + g.height - 1 - row;
                for (int x = 0; x < g.width; ++x) t->Pixel(g.atlasX + x, y, Color(1.0f, 1.0f, 1.0f, src[x] / 255.0f));
            }
            t->MarkChanged();
        }
    }
    return m.glyphs.emplace(key, g).first->second;
}

float Font::Kerning(const GlyphInfo& left, const GlyphInfo& right, float pixelSize, bool bold) {
    Impl& m = *m_impl;
    Impl::Face& f = m.FaceFor(bold);
    // Index 0 is the missing glyph, which has no meaningful pairs.
    if (!f.face || !FT_HAS_KERNING(f.face) || left.index == 0 || right.index == 0) return 0.0f;
    if (!m.SetSize(f, SizeKey(pixelSize))) return 0.0f;
    FT_Vector delta{};
    if (FT_Get_Kerning(f.face, left.index, right.index, FT_KERNING_DEFAULT, &delta) != 0) return 0.0f;
    return static_cast<float>(delta.x) / 64.0f;
}

FontMetrics Font::Metrics(float pixelSize, bool bold) {
    Impl& m = *m_impl;
    int size = SizeKey(pixelSize);
    std::uint64_t key = static_cast<std::uint64_t>(size) | (static_cast<std::uint64_t>(bold) << 32);
    if (auto it = m.metrics.find(key); it != m.metrics.end()) return it->second;
    Impl::Face& f = m.FaceFor(bold);
    FontMetrics result;
    if (m.SetSize(f, size)) {
        const FT_Size_Metrics& sm = f.face->size->metrics;
        result.ascender = static_cast<float>(sm.ascender) / 64.0f;
        // FreeType gives the descender as negative below the baseline; it is turned positive here.
        result.descender = static_cast<float>(-sm.descender) / 64.0f;
        result.lineHeight = static_cast<float>(sm.height) / 64.0f;
    } else {
        // No face: keep lines apart anyway, so layouts stay sensible.
        float px = static_cast<float>(size) / 64.0f;
        // A size of 10 pixels gives 8, 2 and 12.
        result = {px * 0.8f, px * 0.2f, px * 1.2f};
    }
    return m.metrics.emplace(key, result).first->second;
}

const GlyphInfo* Font::Picture(const Texture& source, int x, int y, int width, int height) {
    Impl& m = *m_impl;
    if (width <= 0 || height <= 0) return nullptr;
    // A changed texture has a new version and so gets a new copy; the old one keeps its place
    // until the atlas is cleared.
    auto key = std::make_tuple(source.InstanceId(), source.Version(), x, y, width, height);
    if (auto it = m.pictures.find(key); it != m.pictures.end()) return &it->second;
    GlyphInfo g;
    g.width = width;
    g.height = height;
    g.advance = static_cast<float>(width);
    if (!m.Place(width, height, &g.atlasX, &g.atlasY, &m_generation)) return nullptr;
    if (Texture* t = m.atlas.Get()) {
        // Rows are copied without the flip Glyph needs, since both textures run bottom-up.
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                t->Pixel(g.atlasX + col, g.atlasY + row, source.Pixel(x + col, y + row));
        t->MarkChanged();
    }
    return &m.pictures.emplace(key, g).first->second;
}

}  // namespace engine
