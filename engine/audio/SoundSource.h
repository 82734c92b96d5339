#pragma once
// SoundSource: a sound on a scene object, authored in content. It plays its
// `sound` (a content path, "audio/Shot") at the object's place on the
// screen (panned by its x), at `volume` and a pitch drawn between pitchMin
// and pitchMax each time, once when the object is made if `playOnCreate`,
// and whenever Play is called (a button's click, an animation event). The
// sound is loaded when the source is made, so playing it never waits.
//
// PlayOneShot(sound) plays another sound at the same place: the one-shot
// call content can bind to (an event that passes a sound's path).

#include <string>

#include "engine/core/Component.h"

namespace engine::audio {

struct Sound;

class SoundSource : public Component {
    TOLM_CLASS(SoundSource, Component)
public:
    std::string sound;
    float volume = 1;
    float pitchMin = 1;  // playback rate: 2 is an octave up
    float pitchMax = 1;
    bool playOnCreate = false;
    bool spatial = true;  // panned by the object's place on the screen; false: centred (UI)

    void Play();
    void PlayOneShot(const std::string& other);

    void OnCreate() override;

private:
    void PlaySound(const Sound& s);
    const Sound* m_loaded = nullptr;
};

}  // namespace engine::audio
