/*
 * Maps the game's moments to loaded sounds and keeps the audio and haptics in step with the
 * player's stored switches. Boot applies the switches, loads the sound asset and fills a table of
 * sounds indexed by cue. The static Play calls find the current World's service and look the cue
 * up in that table, while Music passes a content path on to the audio instead. Before Boot, and
 * after a failed load, both return without playing.
 */
#include "game/GameAudio.h"

#include "engine/audio/Audio.h"
#include "engine/content/FieldCheck.h"
#include "engine/content/Resources.h"
#include "engine/services/Haptics.h"
#include "engine/storage/StoredSettings.h"

TOLM_REFLECT(GameSounds, "GameSounds") {
    t.Field<&GameSounds::shot>("shot");
    t.Field<&GameSounds::wallHit>("wallHit");
    t.Field<&GameSounds::enemyHit>("enemyHit");
    t.Field<&GameSounds::enemyDeath>("enemyDeath");
    t.Field<&GameSounds::enemyAttack>("enemyAttack");
    t.Field<&GameSounds::playerHit>("playerHit");
    t.Field<&GameSounds::playerDeath>("playerDeath");
    t.Field<&GameSounds::shutterSlam>("shutterSlam");
    t.Field<&GameSounds::shutterBlowOff>("shutterBlowOff");
    t.Field<&GameSounds::doorTick>("doorTick");
    t.Field<&GameSounds::doorOpen>("doorOpen");
    t.Field<&GameSounds::victory>("victory");
    t.Field<&GameSounds::defeat>("defeat");
    t.Field<&GameSounds::button>("button");
    t.Field<&GameSounds::transition>("transition");
    t.Field<&GameSounds::homeMusic>("homeMusic");
    t.Field<&GameSounds::playMusic>("playMusic");
    t.Field<&GameSounds::musicFade>("musicFade").Tag(engine::MustBeWithin(0, 10));
}

namespace {

constexpr std::string_view kSoundsAsset = "audio/GameSounds";

}  // namespace

std::string_view StoredKey(Switch which) {
    switch (which) {
    case Switch::Sound:
        return "sound";
    case Switch::Music:
        return "music";
    case Switch::Vibration:
        return "vibration";
    }
    // Reached only by a value outside the three enumerators, since each case above returns.
    return "sound";
}

const std::string& GameSounds::PathOf(Cue cue) const {
    // The cue's number is the index, so this order must match the enum: DoorTick is 9 and paths[9]
    // is doorTick. A new cue needs its entry here and a larger kCueCount; an entry left out would
    // be a null pointer, dereferenced below.
    const std::string* paths[kCueCount] = {&shot,      &wallHit,     &enemyHit,    &enemyDeath,     &enemyAttack,
                                           &playerHit, &playerDeath, &shutterSlam, &shutterBlowOff, &doorTick,
                                           &doorOpen,  &victory,     &defeat,      &button,         &transition};
    return *paths[static_cast<std::size_t>(cue)];
}

GameAudio& GameAudio::Current() { return engine::World::Current().Service<GameAudio>(); }

void GameAudio::Boot() {
    if (m_booted) return;
    // Set before the loading, so a failed load is not tried again by a second call.
    m_booted = true;
    // Comes before the load because that can return early, and vibration must follow its switch
    // even in a silent game.
    for (Switch s : {Switch::Sound, Switch::Music, Switch::Vibration}) Apply(s, IsOn(s));
    bool missing = false;
    engine::ContentErrors errors;
    // The cast leaves null for an asset of another class, which ends in silence just as a failed
    // load does.
    m_sounds = dynamic_cast<const GameSounds*>(engine::Resources::Load(kSoundsAsset, errors, &missing));
    for (const engine::ContentError& e : errors) engine::Log::Error(e.Text());
    if (!m_sounds) {
        if (missing)
            engine::Log::Info("Audio: the content has no " + std::string(kSoundsAsset) + "; the game is silent");
        return;
    }
    engine::audio::Audio& audio = engine::audio::Audio::Current();
    for (std::size_t i = 0; i < kCueCount; ++i) {
        const std::string& path = m_sounds->PathOf(static_cast<Cue>(i));
        if (!path.empty()) m_cues[i] = audio.Load(path);
    }
    // The returned sounds are not kept: Music plays by path, so this only brings the loading
    // forward to boot.
    for (const std::string* track : {&m_sounds->homeMusic, &m_sounds->playMusic})
        if (!track->empty()) audio.Load(*track);
}

void GameAudio::PlayCue(Cue cue, float pan) {
    const engine::audio::Sound* sound = m_cues[static_cast<std::size_t>(cue)];
    // Null for a cue with an empty path, and for all cues when the asset did not load.
    if (!sound) return;
    const bool stinger = cue == Cue::Victory || cue == Cue::Defeat;
    engine::audio::Audio::Current().Play(*sound, 1, pan, 1, stinger);
}

void GameAudio::Play(Cue cue, const engine::Vector3& at) { Current().PlayCue(cue, engine::audio::Audio::PanAt(at)); }

void GameAudio::Play(Cue cue) { Current().PlayCue(cue, 0); }

void GameAudio::Music(MusicCue track) {
    GameAudio& self = Current();
    if (!self.m_sounds) return;
    const std::string& path = track == MusicCue::Home ? self.m_sounds->homeMusic : self.m_sounds->playMusic;
    if (!path.empty()) engine::audio::Audio::Current().PlayMusic(path, self.m_sounds->musicFade);
}

bool GameAudio::IsOn(Switch which) { return engine::StoredSettings::Shared().GetInt(StoredKey(which), 1) != 0; }

void GameAudio::SetSwitch(Switch which, bool on) {
    // Stored under the same key that IsOn reads, so the next Boot applies the same choice.
    engine::StoredSettings::Shared().SetInt(StoredKey(which), on ? 1 : 0);
    Apply(which, on);
}

void GameAudio::Apply(Switch which, bool on) {
    switch (which) {
    case Switch::Sound:
        engine::audio::Audio::Current().EffectsOn(on);
        break;
    case Switch::Music:
        engine::audio::Audio::Current().MusicOn(on);
        break;
    case Switch::Vibration:
        engine::services::Haptics::Current().Enabled(on);
        break;
    }
}
