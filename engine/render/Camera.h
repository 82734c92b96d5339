#pragma once
// Camera: draws the scene from its object's pose. It looks along its local
// +z with +y up (docs/architecture.md, Coordinates); its object's scale is ignored.
//
// Cameras draw in increasing `drawOrder` (ties: creation order), each into its
// viewport (fractions of the screen, origin bottom-left), after clearing as
// `clearMode` says. A camera draws the objects whose layer is in its culling
// mask (bit n is layer n). The main camera is the first enabled camera with
// `isMain` set, in drawing order; when none has it, the first enabled camera.
//
// Projections are core math on the screen's size (Screen), so they work the
// same headless. Screen positions are pixels, origin bottom-left, y up;
// their z is the depth in front of the camera in world units (distance along
// its forward axis).

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"

namespace engine {

enum class CameraClear : std::uint8_t {
    Color,      // clear colour and depth
    DepthOnly,  // keep the colour, clear the depth: draw on top of earlier cameras
    Keep,       // keep both: draw among what earlier cameras drew
};
TOLM_ENUM(CameraClear)

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 At(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
    TOLM_CLASS(Camera, Component)
public:
    bool orthographic = false;
    float fieldOfView = 60;            // degrees, vertical, perspective only
    float orthographicHalfHeight = 5;  // half the view's height in world units, orthographic only
    float nearPlane = 0.3f;            // world units in front of the camera, > 0
    float farPlane = 1000;             // > nearPlane
    CameraClear clearMode = CameraClear::Color;
    Color clearColor{0.19f, 0.30f, 0.47f, 1};
    std::int32_t cullingMask = -1;  // every layer
    float drawOrder = 0;
    Rect viewport{0, 0, 1, 1};
    bool isMain = false;

    // The main camera (see above), or nullptr.
    static Camera* Main();
    // Enabled cameras of the current World, in drawing order.
    static std::vector<Camera*> All();

    // Whether objects of the layer (0..31) are drawn by this camera.
    bool SeesLayer(int layer) const;

    // The viewport in pixels of the current screen.
    Rect ViewportPixels() const;
    float Aspect() const;
    // World → camera space (left-handed, +z forward).
    Matrix4x4 ViewMatrix() const;
    // Camera space → clip space (OpenGL's, z from −1 at the near plane to 1 at the far plane).
    Matrix4x4 ProjectionMatrix() const;

    // A world point on the screen: x, y in pixels; z its depth in front of
    // the camera (negative behind it).
    Vector3 WorldToScreen(const Vector3& world) const;
    // The world point at screen (x, y) and depth z in front of the camera.
    Vector3 ScreenToWorld(const Vector3& screen) const;
    // The ray from the near plane through a screen point: from the camera's
    // position for a perspective camera, along its forward axis for an
    // orthographic one.
    Ray ScreenRay(const Vector2& screen) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Camera-space point at a screen position and depth.
    Vector3 ViewPointAt(const Vector3& screen) const;
};

}  // namespace engine
