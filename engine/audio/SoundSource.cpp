/*
 * Plays a scene object's authored sound through the current World's Audio. Creation loads the
 * sound and may play it; each play, whether of that sound or of a one-shot path, ends in
 * PlaySound, which draws the pitch and works out the pan.
 */
#include "engine/audio/SoundSource.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/content/FieldCheck.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"

namespace engine::audio {

TOLM_REFLECT(SoundSource, "SoundSource") {
    t.Field<&SoundSource::sound>("sound");
    t.Field<&SoundSource::volume>("volume").Tag(MustBeWithin(0, 4));
    t.Field<&SoundSource::pitchMin>("pitchMin").Tag(MustBeWithin(1.0 / 16, 16));
    t.Field<&SoundSource::pitchMax>("pitchMax").Tag(MustBeWithin(1.0 / 16, 16));
    t.Field<&SoundSource::playOnCreate>("playOnCreate");
    t.Field<&SoundSource::spatial>("spatial");
    t.Method("Play", &SoundSource::Play);
    t.Method("PlayOneShot", &SoundSource::PlayOneShot, {"other"});
}

void SoundSource::OnCreate() {
    if (!sound.empty()) m_loaded = Audio::Current().Load(sound);
    if (playOnCreate) Play();
}

void SoundSource::Play() {
    // Tries the load again when the one at creation gave nothing or `sound` was set later.
    if (!m_loaded && !sound.empty()) m_loaded = Audio::Current().Load(sound);
    if (m_loaded) PlaySound(*m_loaded);
}

void SoundSource::PlayOneShot(const std::string& other) {
    if (const Sound* s = Audio::Current().Load(other)) PlaySound(*s);
}

void SoundSource::PlaySound(const Sound& s) {
    // The sound's own generator, so a source never moves the game's random
    // sequence (play stays the same with sound on or off).
    const float low = std::min(pitchMin, pitchMax), high = std::max(pitchMin, pitchMax);
    Audio& audio = Audio::Current();
    // Equal bounds draw nothing from the generator, and sorting them first lets pitchMin and
    // pitchMax be authored either way round.
    const float pitch = low == high ? low : audio.RandomPitch(low, high);
    audio.Play(s, volume, spatial ? Audio::PanAt(HostTransform().Position()) : 0.0f, pitch);
}

}  // namespace engine::audio
