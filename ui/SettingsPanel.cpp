/*
 * Connects three toggles to the stored sound, music and vibration switches and controls when the
 * gear and the panel are visible. OnCreate loads the stored states into the toggles and then
 * listens for changes, which the handlers pass straight to GameAudio. Update follows the game
 * state, hiding the gear outside home and closing the panel once the game is neither at home nor
 * paused.
 */
#include "ui/SettingsPanel.h"

#include "engine/ui/Toggle.h"
#include "game/GameAudio.h"
#include "game/GameController.h"

TOLM_REFLECT(SettingsPanel, "SettingsPanel") {
    t.Field<&SettingsPanel::gear>("gear");
    t.Field<&SettingsPanel::panel>("panel");
    t.Field<&SettingsPanel::sound>("sound");
    t.Field<&SettingsPanel::music>("music");
    t.Field<&SettingsPanel::vibration>("vibration");
    t.Method("Open", &SettingsPanel::Open);
    t.Method("Close", &SettingsPanel::Close);
}

void SettingsPanel::OnCreate() {
    // The switches show what is stored; showing it raises nothing.
    if (engine::Toggle* t = sound.Get()) {
        t->SetOnSilently(GameAudio::IsOn(Switch::Sound));
        t->OnValueChanged().Add(this, &SettingsPanel::Sound_OnValueChanged);
    }
    if (engine::Toggle* t = music.Get()) {
        t->SetOnSilently(GameAudio::IsOn(Switch::Music));
        t->OnValueChanged().Add(this, &SettingsPanel::Music_OnValueChanged);
    }
    if (engine::Toggle* t = vibration.Get()) {
        t->SetOnSilently(GameAudio::IsOn(Switch::Vibration));
        t->OnValueChanged().Add(this, &SettingsPanel::Vibration_OnValueChanged);
    }
    // Hidden directly rather than through Close, which would play the button sound for a panel
    // authored as visible.
    if (engine::SceneObject* p = panel.Get()) p->SetActive(false);
}

// Undoes the registrations made in OnCreate, since those callbacks are bound to this object.
void SettingsPanel::OnDestroy() {
    if (engine::Toggle* t = sound.Get()) t->OnValueChanged().Remove(this, &SettingsPanel::Sound_OnValueChanged);
    if (engine::Toggle* t = music.Get()) t->OnValueChanged().Remove(this, &SettingsPanel::Music_OnValueChanged);
    if (engine::Toggle* t = vibration.Get()) t->OnValueChanged().Remove(this, &SettingsPanel::Vibration_OnValueChanged);
}

// Without a GameController both home and paused count as false, so the gear is hidden and an open
// panel closes.
void SettingsPanel::Update() {
    const GameController* game = GameController::Instance();
    const bool home = game && game->gameState == GameState::Home;
    if (engine::SceneObject* g = gear.Get(); g && g->ActiveSelf() != home) g->SetActive(home);
    // The pause screen opens it too; it stays open while the game is paused.
    if (!home && !(game && game->IsPaused()) && IsOpen()) Close();
}

void SettingsPanel::Open() {
    GameAudio::Play(Cue::Button);
    if (engine::SceneObject* p = panel.Get()) p->SetActive(true);
}

void SettingsPanel::Close() {
    // Keeps a repeated call from playing the button sound again; an unset panel also counts as
    // closed.
    if (!IsOpen()) return;
    GameAudio::Play(Cue::Button);
    if (engine::SceneObject* p = panel.Get()) p->SetActive(false);
}

bool SettingsPanel::IsOpen() const {
    const engine::SceneObject* p = panel.Get();
    return p && p->ActiveSelf();
}

void SettingsPanel::Sound_OnValueChanged(bool on) { GameAudio::SetSwitch(Switch::Sound, on); }
void SettingsPanel::Music_OnValueChanged(bool on) { GameAudio::SetSwitch(Switch::Music, on); }
void SettingsPanel::Vibration_OnValueChanged(bool on) { GameAudio::SetSwitch(Switch::Vibration, on); }
