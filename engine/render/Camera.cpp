/*
 * Turns a camera's settings and its object's pose into matrices, screen positions and rays, and
 * enters the camera in the current world's RenderSystem while it is enabled. The conversions share
 * ViewportPixels and Aspect, so they follow the screen's size at the time of the call.
 * WorldToScreen and ScreenToWorld are inverses of each other, and ScreenRay builds on the latter.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

TOLM_REFLECT_ENUM(CameraClear, "CameraClear") {
    e.Value("Color", CameraClear::Color).Value("DepthOnly", CameraClear::DepthOnly).Value("Keep", CameraClear::Keep);
}

// The names are given apart from the C++ members, so renaming a member leaves its registered name
// alone.
TOLM_REFLECT(Camera, "Camera") {
    t.Field<&Camera::orthographic>("orthographic");
    t.Field<&Camera::fieldOfView>("fieldOfView");
    t.Field<&Camera::orthographicHalfHeight>("orthographicHalfHeight");
    t.Field<&Camera::nearPlane>("nearPlane");
    t.Field<&Camera::farPlane>("farPlane");
    t.Field<&Camera::clearMode>("clearMode");
    t.Field<&Camera::clearColor>("clearColor");
    t.Field<&Camera::cullingMask>("cullingMask");
    t.Field<&Camera::drawOrder>("drawOrder");
    t.Field<&Camera::viewport>("viewport");
    t.Field<&Camera::isMain>("isMain");
}

namespace {
constexpr float kDegToRad = 0.017453292519943295f;

float SafeNear(const Camera& c) { return c.nearPlane > 1e-5f ? c.nearPlane : 1e-5f; }
// Keeps the depth range from being empty or reversed: near 0.3 with far 0.2 gives a far plane of
// 0.3001.
float SafeFar(const Camera& c) {
    float n = SafeNear(c);
    return c.farPlane > n + 1e-4f ? c.farPlane : n + 1e-4f;
}
float TanHalfFov(const Camera& c) { return std::tan(Clamp(c.fieldOfView, 1e-3f, 179.0f) * 0.5f * kDegToRad); }
}  // namespace

Camera* Camera::Main() {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    RenderSystem* system = RenderSystem::Find(*world);
    return system ? system->MainCamera() : nullptr;
}

std::vector<Camera*> Camera::All() {
    World* world = World::CurrentOrNull();
    RenderSystem* system = world ? RenderSystem::Find(*world) : nullptr;
    return system ? system->CamerasInOrder() : std::vector<Camera*>();
}

void Camera::OnEnable() { RenderSystem::Of(World::Current()).Add(*this); }
// Reaches the system OnEnable used only if the current world is still the same one.
void Camera::OnDisable() { RenderSystem::Of(World::Current()).Remove(*this); }

// The range check comes first because shifting by 32 or more, or by a negative count, is
// undefined. A mask of 5 (binary 101) sees layers 0 and 2.
bool Camera::SeesLayer(int layer) const {
    return layer >= 0 && layer < 32 && ((static_cast<std::uint32_t>(cullingMask) >> layer) & 1u);
}

Rect Camera::ViewportPixels() const {
    float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    return {viewport.x * w, viewport.y * h, viewport.width * w, viewport.height * h};
}

// An empty viewport counts as square, which avoids a division by zero.
float Camera::Aspect() const {
    Rect r = ViewportPixels();
    return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

// Built with unit scale, so a scaled object does not distort the view.
Matrix4x4 Camera::ViewMatrix() const {
    const Transform& t = HostTransform();
    return Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::one).Inverse();
}

Matrix4x4 Camera::ProjectionMatrix() const {
    float n = SafeNear(*this), f = SafeFar(*this), aspect = Aspect();
    if (orthographic) {
        float h = orthographicHalfHeight, w = orthographicHalfHeight * aspect;
        return Matrix4x4::Orthographic(-w, w, -h, h, n, f);
    }
    return Matrix4x4::Perspective(Clamp(fieldOfView, 1e-3f, 179.0f), aspect, n, f);
}

// With a 90° perspective view filling 800 × 600, a point 10 ahead and 5 up has halfH = 10 and ny =
// 0.5, and lands at (400, 450, 10).
Vector3 Camera::WorldToScreen(const Vector3& world) const {
    const Transform& t = HostTransform();
    Vector3 view = Quaternion::Inverse(t.Rotation()) * (world - t.Position());
    Rect r = ViewportPixels();
    float halfH = orthographic ? orthographicHalfHeight : view.z * TanHalfFov(*this);
    float halfW = halfH * Aspect();
    // At depth 0 a perspective point has no screen position; the camera's
    // centre is as good an answer as any and stays finite.
    float nx = halfW != 0 ? view.x / halfW : 0, ny = halfH != 0 ? view.y / halfH : 0;
    return {r.x + (nx + 1) * 0.5f * r.width, r.y + (ny + 1) * 0.5f * r.height, view.z};
}

// Undoes the mapping in WorldToScreen: pixels to −1..1 across the viewport, then times the view's
// half size at that depth.
Vector3 Camera::ViewPointAt(const Vector3& screen) const {
    Rect r = ViewportPixels();
    float nx = r.width > 0 ? (screen.x - r.x) / r.width * 2 - 1 : 0;
    float ny = r.height > 0 ? (screen.y - r.y) / r.height * 2 - 1 : 0;
    float halfH = orthographic ? orthographicHalfHeight : screen.z * TanHalfFov(*this);
    float halfW = halfH * Aspect();
    return {nx * halfW, ny * halfH, screen.z};
}

Vector3 Camera::ScreenToWorld(const Vector3& screen) const {
    const Transform& t = HostTransform();
    return t.Position() + t.Rotation() * ViewPointAt(screen);
}

// SafeNear keeps the depth above zero; at depth 0 a perspective ray's start would coincide with
// the camera and give no direction.
Ray Camera::ScreenRay(const Vector2& screen) const {
    const Transform& t = HostTransform();
    Vector3 onNear = ScreenToWorld(Vector3(screen, SafeNear(*this)));
    Vector3 direction = orthographic ? t.Rotation() * Vector3::forward : (onNear - t.Position()).Normalized();
    return {onNear, direction};
}

}  // namespace engine
