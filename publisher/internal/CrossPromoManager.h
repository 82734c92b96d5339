#pragma once
// The internal cross-promotion component: where a cross-promotion service
// would plug in. None is part of the game, so every operation does nothing
// (callbacks are never called) and the consent queries answer true.
// Added to the SDK object by the public facade, which stores it in
// PellkinInternal::CrossPromo().

#include <functional>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace Pellkin::Internal::CrossPromo {

class CrossPromoManager : public engine::Component {
    TOLM_CLASS(CrossPromoManager, engine::Component)
public:
    static constexpr const char* kNotImported = "Cross Promo sdk is not imported, will return default value: true";

    // None of these calls its callback: there is no service to answer.
    void Initialize(const std::function<void()>& onDone);
    void ShowInterstitial(const std::function<void()>& onInterstitialClosed);
    void ShowGdpr(const std::function<void()>& onGdprClosed);
    bool GetGdprValue() const { return true; }
    // Logs kNotImported on every call, and answers true.
    bool CheckGdprCountry() const;
    void RequestSquare() {}
    // Position in UI units, scale as a factor, rotation in degrees.
    void ShowSquare(engine::Vector2 position, engine::Vector2 scale, float rotation);
    void HideSquare() {}
};

}  // namespace Pellkin::Internal::CrossPromo
