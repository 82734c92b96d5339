/*
 * Forwards cross-promotion calls to an internal component on the same host object, which OnCreate
 * registers with PellkinInternal. Each call looks that component up again through Target() and
 * holds no pointer of its own, so a component that is gone turns an operation into a no-op, while
 * the two queries answer true.
 */
#include "publisher/CrossPromoManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "publisher/internal/CrossPromoManager.h"
#include "publisher/internal/PellkinInternal.h"

namespace Pellkin::VorloSDK::CrossPromo {

using Internal::PellkinInternal;
using Stub = Internal::CrossPromo::CrossPromoManager;

TOLM_REFLECT(CrossPromoManager, "Pellkin.VorloSDK.CrossPromo.CrossPromoManager") {}

// An internal component already on the object is reused, so no second one is added beside it. It
// is registered either way, since Target() finds it only through PellkinInternal.
void CrossPromoManager::OnCreate() {
    Stub* stub = Host().Get<Stub>();
    if (!stub) stub = Host().Add<Stub>();
    PellkinInternal::CrossPromo(stub);
}

namespace {
// The internal component, or none when it was destroyed (a missing
// cross-promotion service and a missing component behave alike).
Stub* Target() { return PellkinInternal::CrossPromo(); }
}  // namespace

void CrossPromoManager::Initialize(const std::function<void()>& onDone) {
    if (Stub* s = Target()) s->Initialize(onDone);
}
void CrossPromoManager::ShowInterstitial(const std::function<void()>& onInterstitialClosed) {
    if (Stub* s = Target()) s->ShowInterstitial(onInterstitialClosed);
}
void CrossPromoManager::ShowGdpr(const std::function<void()>& onGdprClosed) {
    if (Stub* s = Target()) s->ShowGdpr(onGdprClosed);
}
// A caller cannot tell the fallback true from a real answer.
bool CrossPromoManager::GetGdprValue() {
    Stub* s = Target();
    return s ? s->GetGdprValue() : true;
}
bool CrossPromoManager::CheckGdprCountry() {
    if (Stub* s = Target()) return s->CheckGdprCountry();
    engine::Log::Info(Stub::kNotImported);
    return true;
}
void CrossPromoManager::RequestSquare() {
    if (Stub* s = Target()) s->RequestSquare();
}
// The overloads chain down to the three-argument one, so this sends position (400, 600), scale (1,
// 1) and rotation 0. The other overloads show the square without requesting one.
void CrossPromoManager::ShowSquare() {
    ShowSquare(DefaultSquarePosition);
    RequestSquare();
}
void CrossPromoManager::ShowSquare(float x, float y) { ShowSquare(engine::Vector2{x, y}); }
void CrossPromoManager::ShowSquare(engine::Vector2 position) { ShowSquare(position, engine::Vector2{1, 1}); }
void CrossPromoManager::ShowSquare(engine::Vector2 position, engine::Vector2 scale) { ShowSquare(position, scale, 0); }
void CrossPromoManager::ShowSquare(engine::Vector2 position, engine::Vector2 scale, float rotation) {
    if (Stub* s = Target()) s->ShowSquare(position, scale, rotation);
}
void CrossPromoManager::HideSquare() {
    if (Stub* s = Target()) s->HideSquare();
}

}  // namespace Pellkin::VorloSDK::CrossPromo
