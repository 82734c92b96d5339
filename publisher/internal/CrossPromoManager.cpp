/*
 * Supplies the empty bodies of the cross-promotion component and registers its type with no
 * fields; code that continues only from one of these callbacks would never get any further.
 */
#include "publisher/internal/CrossPromoManager.h"

#include "engine/core/Log.h"

namespace Pellkin::Internal::CrossPromo {

TOLM_REFLECT(CrossPromoManager, "Pellkin.Internal.CrossPromo.CrossPromoManager") {}

void CrossPromoManager::Initialize(const std::function<void()>&) {}
void CrossPromoManager::ShowInterstitial(const std::function<void()>&) {}
void CrossPromoManager::ShowGdpr(const std::function<void()>&) {}
void CrossPromoManager::ShowSquare(engine::Vector2, engine::Vector2, float) {}

bool CrossPromoManager::CheckGdprCountry() const {
    engine::Log::Info(kNotImported);
    return true;
}

}  // namespace Pellkin::Internal::CrossPromo
