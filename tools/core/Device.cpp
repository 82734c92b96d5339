#include "tools/core/Device.h"

#include <cmath>

#include "engine/core/Screen.h"

namespace PellkinTools::Core::Helpers {
namespace {
// A zero height (a minimised window) has no ratio: it would read as a change
// to infinity or NaN, and NaN differs from itself every frame.
bool ScreenRatio(float& out) {
    const int height = engine::Screen::Height();
    if (height <= 0) return false;
    out = static_cast<float>(engine::Screen::Width()) / static_cast<float>(height);
    return true;
}
}  // namespace

TOLM_REFLECT(Device, "PellkinTools.Core.Helpers.Device") {}

float Device::ResolutionDownScale() {
    const int native = engine::Screen::DisplayWidth();
    return native > 0 ? static_cast<float>(engine::Screen::Width()) / static_cast<float>(native) : 1.0f;
}

float Device::ResolutionDpi() {
    const float dpi = engine::Screen::Dpi();
    return (dpi > 0 ? dpi : kDefaultDpi) * ResolutionDownScale();
}

float Device::DeviceDiagonal() {
    const float w = static_cast<float>(engine::Screen::Width());
    const float h = static_cast<float>(engine::Screen::Height());
    return std::sqrt(w * w + h * h);
}

void Device::OnCreate() {
    SingletonAutoInitialize::OnCreate();
    ScreenRatio(ratio);
}

void Device::Update() {
    if (!ScreenRatio(b_ratio)) return;
    if (b_ratio != ratio) {
        ratio = b_ratio;
        OnRatioChanged.Raise();
    }
}

}  // namespace PellkinTools::Core::Helpers
