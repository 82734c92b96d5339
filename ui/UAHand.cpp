#include "ui/UAHand.h"

#include <algorithm>
#include <string>

#include "engine/content/FieldCheck.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Rect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiRect.h"
#include "tools/console/Command.h"
#include "tools/input/MobileInputs.h"

using PellkinTools::MobileInputs::MobileInputs;
using PellkinTools::Nimbel::Command;

namespace {

// Moves a rect so that its pivot sits at `local`, a point in its parent
// rect's units relative to the parent's pivot, whatever its anchors.
void SetLocalPosition(engine::UiRect& rect, engine::Vector2 local) {
    engine::Rect p;
    if (const engine::UiRect* parent = rect.ParentRect()) p = parent->LocalRect();
    const engine::Vector2 amin{p.x + rect.anchorMin.x * p.width, p.y + rect.anchorMin.y * p.height};
    const engine::Vector2 amax{p.x + rect.anchorMax.x * p.width, p.y + rect.anchorMax.y * p.height};
    const engine::Vector2 base{amin.x + (amax.x - amin.x) * rect.pivot.x, amin.y + (amax.y - amin.y) * rect.pivot.y};
    const engine::Vector2 anchored{local.x - base.x, local.y - base.y};
    if (!(anchored == rect.anchoredPosition)) rect.AnchoredPosition(anchored);
}

// Moves a rect so that its pivot lands on a screen point (pixels). Nothing
// for a rect without a parent rect, or under one of zero scale.
void SetScreenPosition(engine::UiRect& rect, engine::Vector2 screen) {
    const engine::UiRect* parent = rect.ParentRect();
    engine::Vector2 local;
    if (parent && parent->ScreenToLocal(screen, local)) SetLocalPosition(rect, local);
}

engine::Vector3 ScreenPositionOf(const engine::UiRect& rect) {
    const engine::Vector2 p = rect.ScreenPosition();
    return {p.x, p.y, 0};
}

// The colour stays; the graphic notices the change itself.
void SetAlpha(engine::Image* graphic, float alpha) {
    if (graphic) graphic->color.a = alpha;
}

}  // namespace

TOLM_REFLECT_RECORD(UAHandAsset, "UAHand.Asset") {
    r.Field<&UAHandAsset::sprite>("sprite");
    r.Field<&UAHandAsset::offset>("offset");
}

TOLM_REFLECT(UAHand, "UAHand") {
    t.Field<&UAHand::self>("self");
    t.Field<&UAHand::pivot>("pivot");
    t.Field<&UAHand::imageRT>("imageRT");
    t.Field<&UAHand::circleRT>("circleRT");
    t.Field<&UAHand::circleImage>("circleImage");
    t.Field<&UAHand::image>("image");
    t.Field<&UAHand::lerp>("lerp").Tag(engine::MustBeNonNegative());
    t.Field<&UAHand::size>("size").Tag(Command::Make(0.0f, 20.0f));
    t.Field<&UAHand::circleSize>("circleSize").Tag(Command::Make(0.0f, 20.0f));
    t.Field<&UAHand::angle>("angle").Tag(Command::Make(-180.0f, 180.0f));
    t.Field<&UAHand::active>("active");
    t.Field<&UAHand::assets>("assets");
    t.Field<&UAHand::duration>("duration").Tag(engine::MustBeNonNegative());
    t.Field<&UAHand::rotationCurve>("rotationCurve");
    t.Field<&UAHand::positionCurve>("positionCurve");
    t.Field<&UAHand::sizeCurve>("sizeCurve");
    t.Method("Activate", &UAHand::Activate).Tag(Command::Make(""));
    t.Method("Deactivate", &UAHand::Deactivate).Tag(Command::Make(""));
    t.Method("Change", &UAHand::Change).Tag(Command::Make("Change the aspect of the hand."));
}

void UAHand::CheckAuthored(bool, std::vector<engine::ContentProblem>& problems) const {
    if (self == nullptr) problems.push_back({"self", "the hand needs its root rect"});
    if (pivot == nullptr) problems.push_back({"pivot", "the hand needs its animated part"});
    for (std::size_t i = 0; i < assets.size(); ++i)
        if (assets[i].sprite == nullptr) problems.push_back({"assets", "look " + std::to_string(i) + " has no sprite"});
}

void UAHand::OnCreate() {
    if (engine::Image* i = image.Get()) i->raycastTarget = false;
    if (engine::Image* c = circleImage.Get()) c->raycastTarget = false;
}

void UAHand::OnFirstFrame() {
    descending = false;
    ascending = true;
    timer = 0;
}

void UAHand::Activate() { active = true; }

void UAHand::Deactivate() {
    active = false;
    Release();
}

void UAHand::Change() {
    const int count = static_cast<int>(assets.size());
    index = count > 0 ? (index + 1) % count : 0;
}

void UAHand::Begin() {
    if (engine::UiRect* p = pivot.Get()) p->Host().SetActive(true);
    if (engine::UiRect* s = self.Get()) SetScreenPosition(*s, MobileInputs::position);
    descending = true;
    ascending = false;
    timer = duration;
}

void UAHand::Release() {
    descending = false;
    ascending = true;
    // Playing back from the progress reached keeps the pose continuous; a
    // hidden hand (progress 0) ends its release at once.
    timer = duration * progress;
}

bool UAHand::PartsPresent() {
    if (self != nullptr && pivot != nullptr) return true;
    if (!m_reportedParts) {
        m_reportedParts = true;
        engine::Log::Error("UAHand on '" + std::string(Host().Name()) + "' has no " +
                           (self == nullptr ? "self" : "pivot") + " rect: the hand is not drawn");
    }
    return false;
}

void UAHand::Update() {
    if (!PartsPresent()) {
        MobileInputs::Tick();  // the reader still gets its one tick a frame
        return;
    }
    engine::UiRect& selfRect = *self.Get();
    engine::UiRect& pivotRect = *pivot.Get();
    engine::Image* handImage = image.Get();

    // The rest pose (the position is taken from self when the pose is applied).
    engine::Vector3 lift;
    pivotRotation = engine::Vector3::zero;
    pivotSize = engine::Vector3::one * size;

    // Real time, so a paused game (time scale 0) still animates the hand.
    const float dt =
            static_cast<float>(std::min<double>(engine::Time::UnscaledDeltaTime(), engine::Time::kMaximumDeltaTime));

    // The running animation, at progress p (0 lifted and clear, 1 pressed).
    auto pose = [&](float p) {
        lift = engine::Vector3::up * (positionCurve.Evaluate(p) * size);
        pivotRotation = pivotRotation + engine::Vector3::forward * rotationCurve.Evaluate(p);
        pivotSize = engine::Vector3::one * (size * sizeCurve.Evaluate(p));
        SetAlpha(handImage, p);
        circleOpacity = p;
        progress = p;
    };
    if (descending) {
        if (timer > 0) {
            timer -= dt;
            pose(std::clamp(duration > 0 ? 1 - timer / duration : 1.0f, 0.0f, 1.0f));
        } else {
            circleOpacity = 1;
            descending = false;
            progress = 1;
        }
    } else if (ascending) {
        if (timer > 0) {
            timer -= dt;
            pose(std::clamp(duration > 0 ? timer / duration : 0.0f, 0.0f, 1.0f));
        } else {
            circleOpacity = 0;
            ascending = false;
            progress = 0;
            pivotRect.Host().SetActive(false);
        }
    }

    pivotRotation.z += angle;

    // The finger.
    MobileInputs::Tick();
    if (active) {
        if (MobileInputs::down) {
            Begin();
            // This frame already shows the start of the press, on the finger.
            pivotRotation = engine::Vector3::zero;
            pose(0);
            pivotRotation.z += angle;
        } else if (MobileInputs::up) {
            Release();
        } else if (MobileInputs::hold) {
            const engine::Vector3 at = ScreenPositionOf(selfRect);
            const float f = std::min(1.0f, dt * lerp);
            const engine::Vector2 target = MobileInputs::position;
            SetScreenPosition(selfRect, {at.x + (target.x - at.x) * f, at.y + (target.y - at.y) * f});
            engine::Transform& t = selfRect.HostTransform();
            if (const engine::Transform* parent = t.Parent(); parent && parent->Children().back() != &t) t.MoveToLast();
            if (index >= 0 && index < static_cast<int>(assets.size())) {
                const Asset& look = assets[static_cast<std::size_t>(index)];
                if (handImage && look.sprite != nullptr && handImage->sprite != look.sprite)
                    handImage->SetSprite(look.sprite.Get());
                if (engine::UiRect* r = imageRT.Get()) SetLocalPosition(*r, look.offset);
            }
        }
    }

    // Apply, relative to where self is now (on a press: the finger).
    pivotPosition = ScreenPositionOf(selfRect) + lift;
    engine::Transform& pt = pivotRect.HostTransform();
    pt.EulerAngles(pivotRotation);
    pt.LocalScale(pivotSize);
    SetScreenPosition(pivotRect, {pivotPosition.x, pivotPosition.y});
    if (engine::UiRect* c = circleRT.Get()) c->HostTransform().LocalScale(pivotSize * circleSize);
    SetAlpha(circleImage.Get(), circleOpacity);
}
