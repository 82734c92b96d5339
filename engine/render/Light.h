#pragma once
// Light: a directional light shines along its object's forward axis (+z) on
// every lit surface; an ambient light lights every surface from all sides.
// The renderer uses up to kMaxDirectional directional lights (the brightest)
// and the sum of the ambient ones. A scene without any light is drawn at
// full colour, as if under a white ambient light, so unlit scenes look as
// authored.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

enum class LightKind : std::uint8_t { Directional, Ambient };
TOLM_ENUM(LightKind)

class Light : public Component {
    TOLM_CLASS(Light, Component)
public:
    static constexpr int kMaxDirectional = 4;

    LightKind kind = LightKind::Directional;
    Color color = Color::white;
    float intensity = 1;  // ≥ 0, multiplies the colour

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
