/*
 * Runs a two-state switch by keeping its value apart from what is on screen. A change of value
 * goes through Refresh, which turns it into target colours and a target knob place; Update then
 * moves the visible parts towards them frame by frame, while Teleport writes them in one go. A
 * Toggle on the same object is kept equal to the value through silent writes, so the two don't set
 * each other off in a loop.
 */
#include "ui/NiceToggle.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiRect.h"

namespace {
// Per second: how fast the colours blend and the knob slides.
constexpr float kColorRate = 5;
constexpr float kSlideRate = 10;

float Width(const engine::Ref<engine::UiRect>& r) { return r != nullptr ? r->LocalRect().width : 0.0f; }
}  // namespace

// With a track 100 wide and a knob 40 wide, half is 50 - 20 = 30, so on gives 50 and off gives
// -50. A missing rect counts as width 0.
float NiceToggle::TargetPosition() const {
    const float half = Width(backRT) / 2 - Width(centerRT) / 2;
    return m_value ? m_offset + half : -half - m_offset;
}

void NiceToggle::SetKnobX(float x) {
    if (engine::UiRect* knob = centerRT.Get()) {
        engine::Vector2 p = knob->AnchoredPosition();
        p.x = x;
        knob->AnchoredPosition(p);
    }
}

void NiceToggle::OnEnable() {
    m_toggle = Host().Get<engine::Toggle>();
    if (engine::Toggle* t = m_toggle.Get()) t->OnValueChanged().Add(this, &NiceToggle::Toggle_OnValueChanged);
}

void NiceToggle::OnDisable() {
    if (engine::Toggle* t = m_toggle.Get()) t->OnValueChanged().Remove(this, &NiceToggle::Toggle_OnValueChanged);
}

// Press flips rather than assigns, so the check keeps an event that already matches from turning
// the value back.
void NiceToggle::Toggle_OnValueChanged(bool on) {
    if (on != m_value) Press();
}

void NiceToggle::SyncToggle() {
    if (engine::Toggle* t = m_toggle.Get(); t && t->On() != m_value) t->SetOnSilently(m_value);
}

void NiceToggle::Initialize(bool b) {
    m_value = b;
    SyncToggle();
    Refresh();
    Teleport();
}

void NiceToggle::Press() {
    m_value = !m_value;
    SyncToggle();
    // The toggle already agrees with the new value here, and a std::exception from the callback is
    // logged so that Refresh still runs.
    if (pressed) {
        try {
            pressed(m_value);
        } catch (const std::exception& e) {
            engine::Log::Exception(e, "NiceToggle: pressed callback");
        }
    }
    Refresh();
}

void NiceToggle::Refresh() {
    const StateSettings& s = m_value ? trueSet : falseSet;
    if (engine::TextLabel* label = text.Get()) {
        label->Text(s.text);
        label->alignment = m_value ? engine::TextAlignment::MiddleLeft : engine::TextAlignment::MiddleRight;
        label->SetVerticesDirty();
    }
    m_textColor = s.textColor;
    m_backColor = s.backColor;
    m_position = TargetPosition();
}

void NiceToggle::Teleport() {
    if (engine::Image* back = backImage.Get()) back->color = m_backColor;
    if (engine::TextLabel* label = text.Get()) label->color = m_textColor;
    SetKnobX(m_position);
}

void NiceToggle::Update() {
    // A silent change on the toggle raises no event, so this comparison is what notices it.
    if (engine::Toggle* t = m_toggle.Get(); t && t->On() != m_value) Initialize(t->On());
    const float dt = engine::Time::DeltaTime();
    if (engine::Image* back = backImage.Get())
        back->color = engine::Color::Lerp(back->color, m_backColor, dt * kColorRate);
    if (engine::TextLabel* label = text.Get())
        label->color = engine::Color::Lerp(label->color, m_textColor, dt * kColorRate);
    // The cap stops a long frame from overshooting: 0.05 s closes half the gap, and 0.2 s would
    // give a factor of 2 but closes just the whole gap.
    m_p += (m_position - m_p) * std::min(1.0f, dt * kSlideRate);
    m_position = TargetPosition();
    SetKnobX(m_p);
}

TOLM_REFLECT_RECORD(NiceToggle::StateSettings, "NiceToggle.StateSettings") {
    r.Field<&NiceToggle::StateSettings::text>("text");
    r.Field<&NiceToggle::StateSettings::textColor>("textColor");
    r.Field<&NiceToggle::StateSettings::backColor>("backColor");
}

TOLM_REFLECT(NiceToggle, "NiceToggle") {
    t.Field<&NiceToggle::centerImage>("centerImage");
    t.Field<&NiceToggle::centerRT>("centerRT");
    t.Field<&NiceToggle::backImage>("backImage");
    t.Field<&NiceToggle::backRT>("backRT");
    t.Field<&NiceToggle::text>("text");
    t.Field<&NiceToggle::trueSet>("trueSet");
    t.Field<&NiceToggle::falseSet>("falseSet");
    t.Method("Initialize", &NiceToggle::Initialize, {"b"});
    t.Method("Press", &NiceToggle::Press);
    t.Method("Refresh", &NiceToggle::Refresh);
    t.Method("Teleport", &NiceToggle::Teleport);
}
