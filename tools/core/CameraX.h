#pragma once
// CameraX: a camera's culling mask (the layers it draws), by mask or by
// layer name. For any camera type with an int32 `cullingMask` field (the
// runtime's Camera), so that the tools library need not link the renderer.
//
// A layer name that names no layer is the empty mask: Show and Hide change
// nothing and Includes is false.

#include <concepts>
#include <cstdint>
#include <string_view>

#include "engine/core/Layers.h"

namespace PellkinTools::Core::Extensions::CameraX {

template <class C>
concept CullingCamera = requires(C& camera) {
    { camera.cullingMask } -> std::convertible_to<std::int32_t>;
};

// 1 << the layer's number, or 0 for a name that is no layer.
inline std::int32_t MaskOfLayer(std::string_view layerName) {
    auto layer = engine::Layers::FromName(layerName);
    return layer ? static_cast<std::int32_t>(1u << (static_cast<unsigned>(*layer) & 31u)) : 0;
}

template <CullingCamera C>
void LayerCullingShow(C& camera, std::int32_t mask) {
    camera.cullingMask = static_cast<std::int32_t>(camera.cullingMask | mask);
}
template <CullingCamera C>
void LayerCullingHide(C& camera, std::int32_t mask) {
    camera.cullingMask = static_cast<std::int32_t>(camera.cullingMask & ~mask);
}
// (culling mask AND mask) > 0 as a signed value: a mask sharing only bit 31
// (layer 31) reads as not included.
template <CullingCamera C>
bool LayerCullingIncludes(const C& camera, std::int32_t mask) {
    return static_cast<std::int32_t>(camera.cullingMask & mask) > 0;
}

template <CullingCamera C>
void LayerCullingShow(C& camera, std::string_view layerName) {
    LayerCullingShow(camera, MaskOfLayer(layerName));
}
template <CullingCamera C>
void LayerCullingHide(C& camera, std::string_view layerName) {
    LayerCullingHide(camera, MaskOfLayer(layerName));
}
template <CullingCamera C>
bool LayerCullingIncludes(const C& camera, std::string_view layerName) {
    return LayerCullingIncludes(camera, MaskOfLayer(layerName));
}

}  // namespace PellkinTools::Core::Extensions::CameraX
