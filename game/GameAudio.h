#pragma once
// GameAudio: what the game sounds like, and the player's switches for sound,
// music and vibration.
//
// The sounds are named in one content asset, "audio/GameSounds" (class
// GameSounds): a content path for each moment the game gives a sound (a
// cue) and for the two music tracks. Boot loads every one of them, so play
// never waits on a file or on the synthesiser. A cue whose path is empty is
// silent.
//
// Settings: the stored ints "sound", "music" and "vibration" (1 on, 0 off;
// absent means on) are read at boot and applied to the World's audio and
// haptics; SetSwitch changes one at run time and stores it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/audio/Mixer.h"
#include "engine/core/DataAsset.h"
#include "engine/core/World.h"
#include "engine/math/Vector.h"

enum class Cue : std::uint8_t {
    Shot,
    WallHit,
    EnemyHit,
    EnemyDeath,
    EnemyAttack,
    PlayerHit,
    PlayerDeath,
    ShutterSlam,
    ShutterBlowOff,
    DoorTick,
    DoorOpen,
    Victory,
    Defeat,
    Button,
    Transition,
};
inline constexpr std::size_t kCueCount = 15;

enum class MusicCue : std::uint8_t { Home, Play };

// The player's three switches, by their stored keys.
enum class Switch : std::uint8_t { Sound, Music, Vibration };
std::string_view StoredKey(Switch which);

class GameSounds : public engine::DataAsset {
    TOLM_CLASS(GameSounds, engine::DataAsset)
public:
    // Content paths of sounds (SoundEffect or MusicPattern assets).
    std::string shot, wallHit, enemyHit, enemyDeath, enemyAttack, playerHit, playerDeath, shutterSlam, shutterBlowOff,
            doorTick, doorOpen, victory, defeat, button, transition;
    // Content paths of the looping tracks (MusicPattern assets).
    std::string homeMusic, playMusic;
    // Seconds one track takes to fade into the other.
    float musicFade = 1;

    const std::string& PathOf(Cue cue) const;
};

class GameAudio final : public engine::WorldService {
public:
    explicit GameAudio(engine::World&) {}
    static GameAudio& Current();

    // Loads "audio/GameSounds" and every sound it names (a missing asset
    // leaves the game silent, said once), and applies the stored switches.
    void Boot();

    // Plays the cue, panned to where it happens on the screen (or centred).
    // The victory and defeat stingers duck the other effects under them.
    static void Play(Cue cue, const engine::Vector3& at);
    static void Play(Cue cue);
    // Fades to the track (once playing, the same track goes on).
    static void Music(MusicCue track);

    // The switch as stored (on unless stored 0), and changing it: applied at
    // once and stored.
    static bool IsOn(Switch which);
    static void SetSwitch(Switch which, bool on);

private:
    void PlayCue(Cue cue, float pan);
    static void Apply(Switch which, bool on);

    const GameSounds* m_sounds = nullptr;
    std::array<const engine::audio::Sound*, kCueCount> m_cues{};
    bool m_booted = false;
};
