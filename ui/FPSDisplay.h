#pragma once
// FPSDisplay: draws the frame time and frame rate in the screen's top-left
// corner, as "16.7 ms (60 fps)", in white immediate-mode text two
// hundredths of the screen's height tall. The frame time is smoothed: each
// frame moves it a tenth of the way to the frame's real (unscaled) step.

#include <string>

#include "engine/core/Component.h"

class FPSDisplay : public engine::Component {
    TOLM_CLASS(FPSDisplay, engine::Component)
public:
    // The smoothed frame time in seconds (0 at start).
    float DeltaTime() const { return m_deltaTime; }

    // The text shown for a frame time in seconds.
    static std::string Format(float deltaTime);

protected:
    void Update() override;
    void OnImmediateGui() override;

private:
    float m_deltaTime = 0;
};
