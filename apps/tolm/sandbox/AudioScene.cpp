// Audio: every sound of the content, one after another from a sound source
// on its name, lit while it plays; a tap plays the lit one again. Run it in a window to hear it, or
// with --audio-out to write it.

#include <string>
#include <vector>

#include "apps/tolm/sandbox/SandboxParts.h"
#include "engine/app/Sandbox.h"
#include "engine/audio/Audio.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel.h"

namespace sandbox {

using namespace engine;

namespace {

// Plays the sounds in turn, `gap` seconds apart, lighting the label of the
// one playing.
class SoundParade : public Component {
    TOLM_CLASS(SoundParade, Component)
public:
    float gap = 1.2f;
    std::vector<Ref<audio::SoundSource>> sounds;
    std::vector<Ref<TextLabel>> labels;

    void Update() override {
        if (sounds.empty()) return;
        if (Input::PointerWentDown()) PlayCurrent();
        if (Time::GameTime() < m_next) return;
        m_current = m_started ? (m_current + 1) % sounds.size() : 0;
        m_started = true;
        PlayCurrent();
    }

private:
    void PlayCurrent() {
        if (audio::SoundSource* source = sounds[m_current].Get()) source->Play();
        m_next = Time::GameTime() + gap;
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (TextLabel* l = labels[i].Get())
                l->color = i == m_current ? Color{1, 0.8f, 0.2f, 1} : Color{0.7f, 0.75f, 0.85f, 1};
    }

    std::size_t m_current = 0;
    float m_next = 0;
    bool m_started = false;
};

}  // namespace

TOLM_REFLECT(SoundParade, "Sandbox.SoundParade") { t.Field<&SoundParade::gap>("gap"); }

TOLM_SANDBOX_SCENE(audio, "Audio: every sound of the content in turn, its name lit while it plays") {
    MakeCamera(world, {0, 0, -10}, {0, 0, 0.5f}).clearColor = {0.10f, 0.10f, 0.14f, 1};
    SceneObject& root = world.CreateObject("Canvas").Add<Canvas>()->Host();
    SoundParade* parade = root.Add<SoundParade>();
    const std::vector<std::string> paths = audio::Audio::SoundPaths();
    const float line = 40;
    const float top = line * static_cast<float>(paths.size()) / 2;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        UiRect* r = world.CreateObject(paths[i], &root).Add<UiRect>();
        r->anchorMin = r->anchorMax = {0.5f, 0.5f};
        r->pivot = {0.5f, 0.5f};
        r->anchoredPosition = {0, top - line * static_cast<float>(i)};
        r->sizeDelta = {480, line};
        TextLabel* label = r->Host().Add<TextLabel>();
        label->Text(paths[i]);
        label->fontSize = 26;
        parade->labels.emplace_back(label);
        // Each sound from its own source, centred (a name has no place in the world).
        audio::SoundSource* source = r->Host().Add<audio::SoundSource>();
        source->sound = paths[i];
        source->spatial = false;
        parade->sounds.emplace_back(source);
    }
}

}  // namespace sandbox
