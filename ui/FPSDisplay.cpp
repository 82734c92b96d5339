/*
 * Keeps a smoothed frame time, updated once per frame, and formats it into a label during the
 * immediate-mode GUI pass.
 */
#include "ui/FPSDisplay.h"

#include <cstdio>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/ImmediateGui.h"

std::string FPSDisplay::Format(float deltaTime) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f ms (%.0f fps)", static_cast<double>(deltaTime) * 1000.0,
                  1.0 / static_cast<double>(deltaTime));
    return buffer;
}

// The average starts at 0 and climbs: with steady 20 ms steps it reads 2 ms, then 3.8 ms.
void FPSDisplay::Update() { m_deltaTime += (engine::Time::UnscaledDeltaTime() - m_deltaTime) * 0.1f; }

void FPSDisplay::OnImmediateGui() {
    const int w = engine::Screen::Width();
    const int h = engine::Screen::Height() * 2 / 100;
    engine::Gui::Label(engine::Gui::FromTop(10, 10, static_cast<float>(w), static_cast<float>(h)), Format(m_deltaTime),
                       h, engine::Color::white);
}

TOLM_REFLECT(FPSDisplay, "FPSDisplay") {}
