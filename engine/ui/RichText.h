#pragma once
// Rich text: the markup text labels understand, turned into styled runs.
//
//   <b>…</b>                    bold
//   <size=N>…</size>            font size N (canvas units, a positive number)
//   <color=#RRGGBB>…</color>    colour, opaque
//   <color=#RRGGBBAA>…</color>  colour with alpha
//   <sprite name=X>             an inline picture X from the label's sprite
//                               sheet (also name="X"), as big as the line
//
// Tags nest. Each kind closes its own latest opening, whatever else opened
// since ("<size=9><color=#808080>grey</size> still grey" is fine), and a tag
// left open runs to the end of the text. Anything else that looks like a tag
// — unknown names, bad values, a closing tag with nothing open, a '<'
// without its '>' — is shown as it was written.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

struct TextStyle {
    float size = 14.0f;  // canvas units
    Color color = Color::white;
    bool bold = false;
    // The colour came from a tag: it replaces the label's colour (whose
    // alpha still applies, so fading a label fades all of it).
    bool tagColor = false;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// One stretch of text in one style, or one inline sprite (`text` is then
// the sprite's name).
struct TextRun {
    std::string text;  // UTF-8
    TextStyle style;
    bool sprite = false;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// The runs of `text` starting from `base`, in order; neighbouring runs of
// the same style are merged and empty ones left out. With rich false the
// whole text is one run, tags and all. Cost: linear in the text.
std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base, bool rich = true);

}  // namespace engine
