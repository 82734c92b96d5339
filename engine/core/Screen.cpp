/*
 * Static screen queries read the current World's state through a lookup that never creates it,
 * falling back to defaults, while resize requests and subscriptions create it on demand. Size
 * changes pass through Resized, which stores them before raising the event.
 */
#include "engine/core/Screen.h"

#include <algorithm>

namespace engine {
namespace {
const ScreenInfo kNoScreen;

// The current World's screen facts, the default ones without a World or a
// screen.
const ScreenInfo& Current() {
    const World* world = World::CurrentOrNull();
    const ScreenState* state = world ? ScreenState::Find(*world) : nullptr;
    return state ? state->Info() : kNoScreen;
}
}  // namespace

int Screen::Width() { return Current().width; }
int Screen::Height() { return Current().height; }
float Screen::Dpi() { return Current().dpi; }
int Screen::DisplayWidth() { return Current().displayWidth; }
int Screen::DisplayHeight() { return Current().displayHeight; }
bool Screen::FullScreen() { return Current().fullScreen; }

void Screen::Resolution(int width, int height, bool fullScreen) {
    World* world = World::CurrentOrNull();
    if (!world) return;
    ScreenState::Of(*world).RequestResolution(width, height, fullScreen);
}

Event<int, int>& Screen::OnResolutionChanged() {
    // Subscribing makes the state, so that the subscription lasts.
    return ScreenState::Of(World::Current()).OnResolutionChanged();
}

ScreenState& ScreenState::Of(World& world) { return world.Service<ScreenState>(); }

ScreenState* ScreenState::Find(const World& world) { return world.FindService<ScreenState>(); }

ScreenState::ScreenState(World&) {}

void ScreenState::RequestResolution(int width, int height, bool fullScreen) {
    // Clamped because Resized ignores sizes below one: a request for 0×-5 becomes 1×1.
    width = std::max(width, 1);
    height = std::max(height, 1);
    // With a handler, m_info stays untouched here; the new size arrives later through Resized.
    if (m_resolutionHandler) {
        m_resolutionHandler(width, height, fullScreen);
        return;
    }
    // Set before Resized so listeners see the new mode; a change of mode alone raises no event.
    m_info.fullScreen = fullScreen;
    Resized(width, height);
}

void ScreenState::Resized(int width, int height) {
    if (width < 1 || height < 1 || (width == m_info.width && height == m_info.height)) return;
    // Stored before raising, so a listener requesting this same size again stops at the check
    // above.
    m_info.width = width;
    m_info.height = height;
    m_resolutionChanged.Raise(width, height);
}

}  // namespace engine
