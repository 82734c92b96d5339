#pragma once
// Image: a graphic that draws a sprite (or a plain colour without one)
// stretched over its rect, tinted by `color` (alpha included).
//
// Simple: the whole rect; a sprite with a border is drawn 9-sliced (the
// corners keep their size in canvas units, one pixel a unit).
// Filled: only `fillAmount` (0..1) of it, uvs clipped alike, so a bar or a
// dial shows progress:
//   Horizontal  from the left (fillOrigin 0) or the right (1)
//   Vertical    from the bottom (0) or the top (1)
//   Radial360   a pie about the centre, starting at the bottom (0), right
//               (1), top (2) or left (3), clockwise or not.

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

enum class ImageType : std::uint8_t { Simple, Filled };
TOLM_ENUM(ImageType)
enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial360 };
TOLM_ENUM(FillMethod)

class Image : public Graphic {
    TOLM_CLASS(Image, Graphic)
public:
    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;

    float FillAmount() const { return fillAmount; }
    // Clamped to 0..1; rebuilds the mesh.
    void FillAmount(float amount);
    // Sets the sprite and rebuilds.
    void SetSprite(const Sprite* s);
    // Sizes the rect to the sprite's pixel size.
    void SetNativeSize();

    void Populate(UiMesh& mesh) const override;
    const Texture* MainTexture() const override;

protected:
    bool InputsChanged() override;

private:
    struct Inputs {
        const Object* sprite = nullptr;
        engine::Rect spriteRect;
        Vector4 border;
        ImageType type = ImageType::Simple;
        FillMethod fillMethod = FillMethod::Horizontal;
        int fillOrigin = 0;
        bool fillClockwise = true;
        float fillAmount = 1;
        bool operator==(const Inputs&) const = default;
    };
    Inputs m_built;
};

}  // namespace engine
