#pragma once
// SettingsPanel: the player's settings, opened from a gear button on the
// home screen: sound, music and vibration, each an on/off switch whose
// state is the stored setting (GameAudio's switches). A change applies at
// once and is stored, so it survives a restart.
//
// The gear shows only while the game waits for the first press (home);
// the pause screen's settings button opens the same panel. The panel
// closes when play starts or resumes. A press on the gear or the panel is
// the UI's, so it never starts play.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace engine {
class Toggle;
}

class SettingsPanel : public engine::Component {
    TOLM_CLASS(SettingsPanel, engine::Component)
public:
    engine::Ref<engine::SceneObject> gear;   // the button that opens the panel
    engine::Ref<engine::SceneObject> panel;  // hidden until opened
    engine::Ref<engine::Toggle> sound;
    engine::Ref<engine::Toggle> music;
    engine::Ref<engine::Toggle> vibration;

    void Open();
    void Close();
    bool IsOpen() const;

    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Sound_OnValueChanged(bool on);
    void Music_OnValueChanged(bool on);
    void Vibration_OnValueChanged(bool on);
};
