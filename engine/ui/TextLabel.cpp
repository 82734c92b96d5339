/*
 * Turns a label's public fields into textured quads. Settings packs the fields into one value,
 * which Relayout hands to m_layout with the text and the rect's size; the layout compares them and
 * works only on a difference. Populate, LateFrame and the size queries go through Relayout first,
 * so direct field writes are picked up without a notification. Populate then shifts the
 * box-relative quads into the host rect and maps them onto the font's atlas.
 */
#include "engine/ui/TextLabel.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace engine {

TOLM_REFLECT(TextLabel, "TextLabel") {
    t.Field<&TextLabel::text>("text");
    t.Field<&TextLabel::font>("font");
    t.Field<&TextLabel::fontSize>("fontSize");
    t.Field<&TextLabel::alignment>("alignment");
    t.Field<&TextLabel::horizontalOverflow>("horizontalOverflow");
    t.Field<&TextLabel::verticalOverflow>("verticalOverflow");
    t.Field<&TextLabel::richText>("richText");
    t.Field<&TextLabel::lineSpacing>("lineSpacing");
    t.Field<&TextLabel::spriteSheet>("spriteSheet");
}

// Only marks the vertices; the new text is laid out at the next Relayout.
void TextLabel::Text(std::string value) {
    if (value == text) return;
    text = std::move(value);
    SetVerticesDirty();
}

Font* TextLabel::GetFont() const {
    if (Font* f = font.Get()) return f;
    return Font::Default();
}

TextSettings TextLabel::Settings() const {
    TextSettings s;
    s.font = GetFont();
    s.fontSize = fontSize;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.richText = richText;
    s.lineSpacing = lineSpacing;
    Canvas* canvas = GetCanvas();
    // Overlay canvases rasterise at their scale factor; other render modes, or no canvas, use one
    // pixel per unit.
    s.pixelsPerUnit = canvas && canvas->renderMode == CanvasRenderMode::ScreenOverlay ? canvas->ScaleFactor() : 1.0f;
    const SpriteSheet* sheet = spriteSheet.Get();
    // 0 stands for no sheet, so assigning or removing one changes the settings and forces a new
    // layout.
    s.spriteSource = sheet ? static_cast<std::uint64_t>(sheet->InstanceId()) : 0;
    return s;
}

bool TextLabel::Relayout() const {
    engine::Rect rect = HostRect()->LocalRect();
    const SpriteSheet* sheet = spriteSheet.Get();
    // Called only during Update below, so the captured raw `sheet` pointer need not outlive this
    // function.
    SpriteLookup lookup = [this, sheet](std::string_view name) -> std::optional<InlineSprite> {
        if (!sheet) {
            Log::Warning("TextLabel '" + std::string(Name()) + "': <sprite name=" + std::string(name) +
                         "> but the label has no sprite sheet");
            return std::nullopt;
        }
        const Sprite* sprite = sheet->Find(name);  // warns when missing
        if (!sprite || !sprite->GetTexture()) return std::nullopt;
        return InlineSprite{sprite->GetTexture(), sprite->PixelRect()};
    };
    return m_layout.Update(text, Settings(), rect.size(), lookup);
}

void TextLabel::LateFrame() {
    // Notices direct field writes, and rasterises what a new text needs
    // before anything is drawn this frame.
    if (Relayout()) SetVerticesDirty();
}

float TextLabel::PreferredWidth() const {
    Relayout();
    return m_layout.PreferredSize().x;
}

float TextLabel::PreferredHeight() const {
    Relayout();
    return m_layout.PreferredSize().y;
}

int TextLabel::LineCount() const {
    Relayout();
    return m_layout.LineCount();
}

void TextLabel::Populate(UiMesh& mesh) const {
    Relayout();
    // Read after Relayout, which may have grown the atlas. Without an atlas the size is 0 and Uv
    // yields an empty rect.
    const Texture* atlas = MainTexture();
    int atlasSize = atlas ? atlas->Width() : 0;
    engine::Rect rect = HostRect()->LocalRect();
    for (const TextQuad& q : m_layout.Quads()) {
        // Quads start from the box's corner: with rect.x = -50, a quad at x 12 lands at -38.
        engine::Rect at(rect.x + q.rect.x, rect.y + q.rect.y, q.rect.width, q.rect.height);
        mesh.AddQuad(at, q.Uv(atlasSize), q.ColorUnder(color));
    }
}

const Texture* TextLabel::MainTexture() const {
    // The current font, not the one last laid out with: that one may be
    // gone, and the UI system asks after Populate, which brings them level.
    Font* f = GetFont();
    return f ? f->Atlas() : nullptr;
}

}  // namespace engine
