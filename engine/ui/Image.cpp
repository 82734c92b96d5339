/*
 * Builds the triangles of a picture or flat colour over its rect, whole, 9-sliced or partly
 * filled. Populate chooses the shape from the type, the sprite's border and the fill fields, and
 * cuts positions and uvs by the same fractions, so a partial fill crops the picture instead of
 * squeezing it. InputsChanged compares those fields with the copy in m_built, so direct writes to
 * them also lead to a rebuild.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Scalar.h"
#include "engine/ui/UiRect.h"

namespace engine {

TOLM_REFLECT_ENUM(ImageType, "ImageType") { e.Value("Simple", ImageType::Simple).Value("Filled", ImageType::Filled); }
TOLM_REFLECT_ENUM(FillMethod, "FillMethod") {
    e.Value("Horizontal", FillMethod::Horizontal)
            .Value("Vertical", FillMethod::Vertical)
            .Value("Radial360", FillMethod::Radial360);
}

TOLM_REFLECT(Image, "Image") {
    t.Field<&Image::sprite>("sprite");
    // "type" names the class in content, so the field goes by "imageType" there.
    t.Field<&Image::type>("imageType");
    t.Field<&Image::fillMethod>("fillMethod");
    t.Field<&Image::fillOrigin>("fillOrigin");
    t.Field<&Image::fillClockwise>("fillClockwise");
    t.Field<&Image::fillAmount>("fillAmount");
}

void Image::FillAmount(float amount) {
    // NaN and infinities become 0, so the stored value is a real fraction and the equality test
    // below works.
    float a = std::isfinite(amount) ? Clamp01(amount) : 0.0f;
    if (a == fillAmount) return;
    fillAmount = a;
    SetVerticesDirty();
}

void Image::SetSprite(const Sprite* s) {
    sprite = const_cast<Sprite*>(s);
    SetVerticesDirty();
}

void Image::SetNativeSize() {
    // Without a sprite the rect keeps its size.
    if (const Sprite* s = sprite.Get()) {
        engine::Rect px = s->PixelRect();
        HostRect()->SizeDelta({px.width, px.height});
    }
}

bool Image::InputsChanged() {
    const Sprite* s = sprite.Get();
    // Asked for every drawn image every frame: the plain fields first, the
    // sprite's only when there is one (without one they were stored as zero).
    const Inputs& b = m_built;
    if (s == b.sprite && type == b.type && fillMethod == b.fillMethod && fillOrigin == b.fillOrigin &&
        fillClockwise == b.fillClockwise && fillAmount == b.fillAmount &&
        (!s || (s->rect == b.spriteRect && s->border == b.border)))
        return false;
    Inputs now{s,
               s ? s->rect : engine::Rect{},
               s ? s->border : Vector4{},
               type,
               fillMethod,
               fillOrigin,
               fillClockwise,
               fillAmount};
    // Recording the new values makes the next call return false until another field changes.
    m_built = now;
    return true;
}

const Texture* Image::MainTexture() const {
    const Sprite* s = sprite.Get();
    return s ? s->GetTexture() : nullptr;
}

namespace {

constexpr float kPi = 3.14159265358979f;

Vector2 Mix(const Rect& r, Vector2 t) { return {r.x + r.width * t.x, r.y + r.height * t.y}; }

// Where the ray from the centre of the unit square at `angle` meets its
// edge, as a fraction of the square (0..1 on both axes).
Vector2 EdgePoint(float angle) {
    // Dividing by the larger component pushes the direction out to the square's edge: 45° gives
    // (1, 1) and 0° gives (1, 0.5). The larger of the two is never near zero, so the division
    // holds.
    float dx = std::cos(angle), dy = std::sin(angle);
    float m = std::max(std::fabs(dx), std::fabs(dy));
    return {0.5f + 0.5f * dx / m, 0.5f + 0.5f * dy / m};
}

// Draws the pie as a fan of triangles about the centre. The outline needs a point at each corner
// it passes, since a straight line between two edges would cut the corner off.
void RadialFill(UiMesh& mesh, const Rect& rect, const Rect& uv, const Color& c, float amount, int origin,
                bool clockwise) {
    if (amount <= 0) return;
    static constexpr float kStart[4] = {-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};  // bottom, right, top, left
    // The double modulo brings negative origins into range: -1 becomes 3, the left.
    float a0 = kStart[((origin % 4) + 4) % 4];
    float sweep = 2 * kPi * amount * (clockwise ? -1.0f : 1.0f);
    // Boundary points: the start, every corner passed, the end.
    std::vector<float> angles{a0};
    float step = clockwise ? -0.5f * kPi : 0.5f * kPi;
    // The first corner after a0 in the sweep's direction (corners at 45° + k·90°).
    float k = clockwise ? std::floor((a0 - 0.25f * kPi) / (0.5f * kPi)) : std::ceil((a0 - 0.25f * kPi) / (0.5f * kPi));
    // Clockwise from the bottom with amount 0.5, a0 is -90° and k is floor(-1.5) = -2, so the
    // first corner is -135°. The loop adds -135° and -225° and stops before -315°, and the end is
    // -270°: three triangles covering the left half.
    float corner = 0.25f * kPi + k * 0.5f * kPi;
    if (corner == a0) corner += step;
    for (; clockwise ? corner > a0 + sweep : corner < a0 + sweep; corner += step) angles.push_back(corner);
    angles.push_back(a0 + sweep);
    std::uint32_t centre = mesh.AddVertex(Mix(rect, {0.5f, 0.5f}), Mix(uv, {0.5f, 0.5f}), c);
    std::uint32_t prev = 0;
    for (std::size_t i = 0; i < angles.size(); ++i) {
        Vector2 t = EdgePoint(angles[i]);
        std::uint32_t v = mesh.AddVertex(Mix(rect, t), Mix(uv, t), c);
        // Swapping the last two vertices for a clockwise sweep gives both directions the same
        // winding.
        if (i > 0) clockwise ? mesh.AddTriangle(centre, v, prev) : mesh.AddTriangle(centre, prev, v);
        prev = v;
    }
}

void Sliced(UiMesh& mesh, const Rect& rect, const Rect& uv, const Vector4& border, const Rect& px, const Color& c) {
    // Border sizes in canvas units (one pixel a unit), shrunk to fit.
    float l = border.x, b = border.y, r = border.z, t = border.w;
    // Borders wider than the rect shrink in proportion: 20 and 40 in a width of 30 get k = 0.5 and
    // become 10 and 20, leaving no middle column.
    if (l + r > rect.width && l + r > 0) {
        float k = rect.width / (l + r);
        l *= k;
        r *= k;
    }
    if (b + t > rect.height && b + t > 0) {
        float k = rect.height / (b + t);
        b *= k;
        t *= k;
    }
    float xs[4] = {rect.xMin(), rect.xMin() + l, rect.xMax() - r, rect.xMax()};
    float ys[4] = {rect.yMin(), rect.yMin() + b, rect.yMax() - t, rect.yMax()};
    float pw = px.width > 0 ? px.width : 1, ph = px.height > 0 ? px.height : 1;
    // The uvs use the unshrunk border, so a shrunken corner still shows its whole part of the
    // sprite. Dividing by the pixel size turns border pixels into a share of the uv rect; pw and
    // ph fall back to 1 to avoid dividing by zero.
    float us[4] = {uv.xMin(), uv.xMin() + uv.width * border.x / pw, uv.xMax() - uv.width * border.z / pw, uv.xMax()};
    float vs[4] = {uv.yMin(), uv.yMin() + uv.height * border.y / ph, uv.yMax() - uv.height * border.w / ph, uv.yMax()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Columns and rows without extent, such as those of a zero border, add no quad.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            mesh.AddQuad(Rect::MinMaxRect(xs[i], ys[j], xs[i + 1], ys[j + 1]),
                         Rect::MinMaxRect(us[i], vs[j], us[i + 1], vs[j + 1]), c);
        }
}

}  // namespace

void Image::Populate(UiMesh& mesh) const {
    const engine::Rect rect = HostRect()->LocalRect();
    const Sprite* s = sprite.Get();
    const engine::Rect uv = s ? s->UvRect() : engine::Rect{0, 0, 1, 1};
    if (type == ImageType::Simple) {
        if (s && s->HasBorder())
            Sliced(mesh, rect, uv, s->border, s->PixelRect(), color);
        else
            mesh.AddQuad(rect, uv, color);
        return;
    }
    // Clamped again because fillAmount is public and can be written without the setter.
    float f = std::isfinite(fillAmount) ? Clamp01(fillAmount) : 0.0f;
    if (f <= 0) return;
    switch (fillMethod) {
    case FillMethod::Horizontal: {
        // An origin of 1 keeps the far end: f = 0.25 gives 0.75 to 1, the right quarter. Other
        // values fill from the left.
        float a = fillOrigin == 1 ? 1 - f : 0, b = fillOrigin == 1 ? 1 : f;
        mesh.AddQuad(
                engine::Rect::MinMaxRect(rect.x + rect.width * a, rect.yMin(), rect.x + rect.width * b, rect.yMax()),
                engine::Rect::MinMaxRect(uv.x + uv.width * a, uv.yMin(), uv.x + uv.width * b, uv.yMax()), color);
        break;
    }
    case FillMethod::Vertical: {
        float a = fillOrigin == 1 ? 1 - f : 0, b = fillOrigin == 1 ? 1 : f;
        mesh.AddQuad(
                engine::Rect::MinMaxRect(rect.xMin(), rect.y + rect.height * a, rect.xMax(), rect.y + rect.height * b),
                engine::Rect::MinMaxRect(uv.xMin(), uv.y + uv.height * a, uv.xMax(), uv.y + uv.height * b), color);
        break;
    }
    case FillMethod::Radial360:
        // A full pie is the plain rect, so one quad replaces the fan.
        if (f >= 1)
            mesh.AddQuad(rect, uv, color);
        else
            RadialFill(mesh, rect, uv, color, f, fillOrigin, fillClockwise);
        break;
    }
}

}  // namespace engine
