#pragma once
// The synthesiser: effect sounds made from a handful of numbers, and music
// made from the same sounds played as notes of a pattern.
//
// A SoundEffect ("kind": "asset", "type": "SoundEffect", under
// content/audio/) describes one sound: an oscillator (square with a duty
// cycle, saw, triangle, sine or noise) whose pitch starts at `frequency` and
// slides (octaves a second, itself changing by `slideAccel`), wobbles with a
// vibrato, and is shaped by an envelope (attack, hold with an optional punch,
// decay), a resonant low-pass and a high-pass filter, and a bit crusher. The
// same asset and seed render the same samples on every machine.
//
// A MusicPattern ("type": "MusicPattern") is a loop of `steps` steps at
// `tempo` beats a minute, `stepsPerBeat` steps a beat; each of its tracks
// plays one SoundEffect as notes ("C4 . . E4 G4 . A#3 ." — a note name and
// octave, or "." for a rest, one a step) at the note's pitch. Rendering it
// gives one loop of samples whose tails wrap round to its start, so the loop
// plays seamlessly.
//
// Bounds are part of each field, so a file with a bad value is refused with
// the file and the field named, by the game and by --check-content alike.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/core/DataAsset.h"

namespace engine::audio {

enum class Waveform : std::uint8_t { Square, Saw, Triangle, Sine, Noise };
TOLM_ENUM(Waveform)

class SoundEffect : public DataAsset {
    TOLM_CLASS(SoundEffect, DataAsset)
public:
    Waveform wave = Waveform::Square;
    float frequency = 440;    // Hz at the start
    float minFrequency = 20;  // Hz: a sound sliding below this ends there
    float slide = 0;          // octaves a second (negative: falling)
    float slideAccel = 0;     // octaves a second, a second
    float vibratoDepth = 0;   // semitones either way
    float vibratoRate = 6;    // Hz
    float duty = 0.5f;        // square: the part of a period that is high, 0.05..0.95
    float dutySweep = 0;      // change of duty a second
    float attack = 0.005f;    // seconds from silence to full
    float hold = 0.05f;       // seconds at full
    float punch = 0;          // extra loudness at the start of the hold, fading over it (0..1)
    float decay = 0.2f;       // seconds from full to silence
    float lowPass = 0;        // cutoff in Hz; 0: no low-pass
    float lowPassSweep = 0;   // octaves a second
    float resonance = 0;      // 0..0.9: the low-pass's peak at its cutoff
    float highPass = 0;       // cutoff in Hz; 0: no high-pass
    int crushBits = 0;        // 1..16 keeps that many bits a sample; 0: no crush
    float crushRate = 0;      // Hz: sample-and-hold rate; 0: none
    float volume = 0.5f;      // 0..1
    int seed = 1;             // the noise's seed

    // How the game plays it (Sound::maxVoices, Sound::priority), and by how
    // many semitones either way each play varies its pitch at random.
    int maxVoices = 4;
    int priority = 0;
    float pitchVariation = 0;

    // Seconds the sound lasts (attack + hold + decay).
    float Length() const { return attack + hold + decay; }
};

// One loop of a pattern: a track plays its instrument at each note.
struct MusicTrack {
    TOLM_RECORD(MusicTrack)
    Ref<SoundEffect> instrument;
    std::string notes;  // one token a step: "C4", "F#2", "Bb3", or "." (rest)
    float volume = 1;
};

class MusicPattern : public DataAsset {
    TOLM_CLASS(MusicPattern, DataAsset)
public:
    float tempo = 120;  // beats a minute
    int stepsPerBeat = 4;
    int steps = 16;  // the loop's length in steps
    std::vector<MusicTrack> tracks;
    float volume = 0.6f;

    void CheckAuthored(std::vector<ContentProblem>& problems) const override;
    double LoopSeconds() const { return steps * 60.0 / (tempo * stepsPerBeat); }
};

// The samples of `effect` at `sampleRate`, its pitch moved by `semitones`.
std::vector<float> Render(const SoundEffect& effect, int sampleRate = kSampleRate, float semitones = 0);

// One loop of `pattern` at `sampleRate`.
std::vector<float> Render(const MusicPattern& pattern, int sampleRate = kSampleRate);

// The frequency in Hz of a note token ("A4" is 440), or a negative number
// when the token is no note. "." is a rest: 0.
double NoteFrequency(std::string_view token);

// A Sound ready for the mixer, named after the asset.
Sound MakeSound(const SoundEffect& effect, std::string name, int sampleRate = kSampleRate);
Sound MakeSound(const MusicPattern& pattern, std::string name, int sampleRate = kSampleRate);

}  // namespace engine::audio
