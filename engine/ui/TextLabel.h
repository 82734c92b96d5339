#pragma once
// TextLabel: a graphic that draws text in its rect.
//
// The text may carry rich-text tags (RichText.h) unless `richText` is off;
// <sprite name=X> draws sprite X of `spriteSheet` inline. Layout (TextLayout.h)
// runs again only when the text, a setting, the rect's size or the font's
// atlas changed: a label that changes nothing costs a comparison a frame.
// Public fields may be written directly; the label notices at LateFrame.
//
// Everything draws with one texture, the font's atlas (sprites are copied
// into it), so a label is always one mesh and one draw command however its
// runs differ. Glyphs are rasterised at fontSize × the canvas's scale factor,
// so scaled canvases stay sharp. Glyphs a new text needs are rasterised at
// LateFrame, before any label is drawn: if that grows the atlas, every
// label's texture coordinates are rebuilt before the frame is drawn.
//
// Colours: the label's `color` tints all text; a colour tag replaces it for
// its run (keeping the label's alpha, so fading the label fades everything);
// sprites keep their own pixels under the label's alpha.

#include <string>
#include <string_view>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class TextLabel : public Graphic {
    TOLM_CLASS(TextLabel, Graphic)
public:
    std::string text;
    Ref<Font> font;          // none: the default font (DejaVu Sans)
    float fontSize = 14.0f;  // canvas units
    TextAlignment alignment = TextAlignment::UpperLeft;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
    bool richText = true;
    float lineSpacing = 1.0f;  // times the font's line height
    Ref<SpriteSheet> spriteSheet;

    const std::string& Text() const { return text; }
    // Sets the text; the label is laid out again only when it differs.
    void Text(std::string value);

    // The font drawn with: `font`, or the default font.
    Font* GetFont() const;

    // Size the text would like (canvas units): the widest line unwrapped,
    // and the height of all lines at the rect's current width. Lays out
    // first when something changed.
    float PreferredWidth() const;
    float PreferredHeight() const;
    // Lines shown by the current layout.
    int LineCount() const;

    void Populate(UiMesh& mesh) const override;
    const Texture* MainTexture() const override;

protected:
    void LateFrame() override;

private:
    TextSettings Settings() const;
    // Brings the layout up to date for the rect's size; true when it changed.
    bool Relayout() const;

    // A cache of what the fields produce, kept up to date from const queries.
    mutable TextLayout m_layout;
};

}  // namespace engine
