#pragma once
// Device: screen metrics, and OnRatioChanged when the aspect ratio changes
// (a rotation, a resized window). One is made before the first scene
// (SingletonAutoInitialize); it checks the ratio every frame.
//
// Everything is read from the runtime's Screen (engine/core/Screen.h): the current
// World's screen, 540×960 pixels without a dpi when nothing sets another.

#include "engine/core/Event.h"
#include "tools/core/SingletonAutoInitialize.h"

namespace PellkinTools::Core::Helpers {

class Device : public DesignPatterns::SingletonAutoInitialize<Device> {
    TOLM_CLASS(Device, DesignPatterns::SingletonAutoInitialize<Device>)
public:
    static constexpr int executionOrder = -1100;
    // The dpi assumed where the platform reports none.
    static constexpr float kDefaultDpi = 160;
    // The runtime scales no resolution to a fixed dpi: its factor is 1.
    static constexpr float kFixedDpiFactor = 1;

    // Raised once per change of the aspect ratio, from Device's frame update.
    static inline engine::Event<> OnRatioChanged;

    // Width / height when the Device was created or last saw a change.
    static float Ratio() { return ratio; }
    // Current width / the display's native width.
    static float ResolutionDownScale();
    // (The reported dpi, or 160 without one) × ResolutionDownScale.
    static float ResolutionDpi();
    static float PxPerCm() { return ResolutionDpi() / 2.54f; }
    static float FixedTargetDpi() { return ResolutionDpi() / kFixedDpiFactor; }
    // √(width² + height²), in pixels.
    static float DeviceDiagonal();

protected:
    void OnCreate() override;
    void Update() override;

private:
    static inline float ratio = 0;
    static inline float b_ratio = 0;
};

}  // namespace PellkinTools::Core::Helpers
