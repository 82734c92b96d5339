#pragma once
// The public cross-promotion facade, a component on the "PellkinSDK"
// object, reached through PellkinSDK::CrossPromo(). Each operation forwards
// to PellkinInternal::CrossPromo(), the component it adds to the same object
// when it is created. With no cross-promotion service in the game, nothing
// is shown and no callback is ever called (see the internal component).

#include <functional>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace Pellkin::VorloSDK::CrossPromo {

class CrossPromoManager : public engine::Component {
    TOLM_CLASS(CrossPromoManager, engine::Component)
public:
    // Where ShowSquare() puts the square, in UI units.
    static constexpr engine::Vector2 DefaultSquarePosition{400, 600};

    void Initialize(const std::function<void()>& onDone);
    void ShowInterstitial(const std::function<void()>& onInterstitialClosed);
    void ShowGdpr(const std::function<void()>& onGdprClosed);
    bool GetGdprValue();
    // Logs that no service is present, once per call; true.
    bool CheckGdprCountry();
    void RequestSquare();
    // At DefaultSquarePosition, then RequestSquare().
    void ShowSquare();
    void ShowSquare(float x, float y);
    void ShowSquare(engine::Vector2 position);
    void ShowSquare(engine::Vector2 position, engine::Vector2 scale);
    // Rotation in degrees.
    void ShowSquare(engine::Vector2 position, engine::Vector2 scale, float rotation);
    void HideSquare();

protected:
    void OnCreate() override;
};

}  // namespace Pellkin::VorloSDK::CrossPromo
