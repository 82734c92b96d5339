#pragma once
// Mixer: sums the sounds that play into one stereo stream.
//
// Two threads meet here. The game's frame thread asks for sounds (Play,
// PlayMusic, gains); the thread that pulls the output (the audio device's
// callback, or the frame thread itself when the output is a file) calls Mix.
// Requests cross in a fixed ring of commands, so asking never allocates,
// locks or waits: a request made while the ring is full is dropped and
// counted. Mix takes every waiting command at the start of each call, so a
// sound asked for before a Mix call starts at the first sample that call
// writes.
//
// Effects play on a fixed number of voices. A new sound takes a free voice;
// when its sound already holds its own limit of voices, it takes the oldest
// of those; when none is free, it takes the voice of the lowest priority
// (the oldest among equals), or is dropped if every voice outranks it.
// Music has two voices of its own, so that one track fades in while the
// other fades out; a track loops until it is stopped or replaced.
//
// Buses: every voice is on the effects or the music bus; each bus and the
// master have a gain. A voice played with `duck` lowers the effects bus to
// kDuckGain while it sounds (the victory and defeat stingers over the
// crowd), moving there and back over kDuckSeconds.
//
// Samples are mono floats at the mixer's rate; the output is interleaved
// stereo floats, clamped to [−1, 1]. Sounds are not owned: a Sound given to
// Play must outlive the mixer's use of it (a sound bank keeps its sounds for
// as long as the mixer lives).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::audio {

// Output samples a second.
inline constexpr int kSampleRate = 48000;

// A sound ready to play: mono samples at the mixer's rate.
struct Sound {
    std::string name;
    std::vector<float> samples;
    // Voices this sound may hold at once; a new one replaces its oldest.
    int maxVoices = 4;
    // Survives voice stealing against sounds of a lower priority.
    int priority = 0;
};

enum class Bus : std::uint8_t { Effects, Music };

struct PlayParams {
    float volume = 1;   // gain, 0..1 (more is allowed and may clip)
    float pitch = 1;    // playback rate: 2 is an octave up; clamped to [1/16, 16]
    float pan = 0;      // −1 left … 0 centre … 1 right
    bool duck = false;  // lowers the effects bus while this voice sounds
};

// What the mixer has done, for reports and tests. Read from any thread.
struct MixerStats {
    std::uint64_t started = 0;  // voices started (effects)
    std::uint64_t stolen = 0;   // voices taken from a sound still playing
    std::uint64_t dropped = 0;  // requests refused: every voice outranked them, or the ring was full
    int playing = 0;            // effect voices sounding after the last Mix
};

class Mixer {
public:
    static constexpr int kVoices = 32;
    static constexpr float kDuckGain = 0.35f;
    static constexpr float kDuckSeconds = 0.08f;
    // Requests that can wait between two Mix calls.
    static constexpr std::size_t kCommandRing = 1024;

    explicit Mixer(int sampleRate = kSampleRate);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int SampleRate() const { return m_sampleRate; }

    // --- the frame thread: each call queues one command ---

    // Starts `sound` on an effects voice.
    void Play(const Sound& sound, const PlayParams& params = {});
    // Starts `track` looping on the music bus, fading it in over
    // `fadeSeconds` while the track that played fades out. The same track
    // again keeps playing.
    void PlayMusic(const Sound& track, float volume = 1, float fadeSeconds = 1);
    // Fades the music out over `fadeSeconds`.
    void StopMusic(float fadeSeconds = 1);
    // Stops every effect voice at once (a scene change).
    void StopEffects();
    // Gains, 0..1 (values outside are clamped); changed for the next Mix.
    void SetMasterGain(float gain);
    void SetBusGain(Bus bus, float gain);

    // --- the output thread ---

    // Writes `frames` stereo frames (2 × frames floats) to `out`.
    void Mix(float* out, std::size_t frames);

    // --- any thread ---
    MixerStats Stats() const;

private:
    enum class Op : std::uint8_t { Play, PlayMusic, StopMusic, StopEffects, MasterGain, BusGain };
    struct Command {
        Op op = Op::Play;
        Bus bus = Bus::Effects;
        const Sound* sound = nullptr;
        PlayParams params;
        float value = 0;  // a gain, or a fade in seconds
    };
    struct Voice {
        const Sound* sound = nullptr;  // none: free
        double position = 0;           // in the sound's samples
        float step = 1;
        float left = 0, right = 0;     // gains of the pan and volume
        float fade = 1, fadeStep = 0;  // music: gain now and its change a sample
        bool loop = false;
        bool duck = false;
        std::uint64_t serial = 0;  // start order: lower is older
    };

    static Command Simple(Op op, Bus bus, float value);
    void Push(const Command& command);
    void Apply(const Command& command);
    void StartEffect(const Command& command);
    void StartMusic(const Command& command);
    // Adds the voice to out[0..2·frames); false when it has ended.
    static bool Render(Voice& voice, float* out, std::size_t frames);
    void MixBlock(float* out, std::size_t frames);

    const int m_sampleRate;

    // Command ring: one producer (the frame thread), one consumer (Mix).
    std::array<Command, kCommandRing> m_ring{};
    std::atomic<std::size_t> m_head{0};  // next to write (producer)
    std::atomic<std::size_t> m_tail{0};  // next to read (consumer)

    // Owned by the output thread.
    std::array<Voice, kVoices> m_voices{};
    std::array<Voice, 2> m_music{};
    std::uint64_t m_serial = 0;
    float m_master = 1;
    float m_busGain[2] = {1, 1};
    float m_duck = 1;  // the effects bus's ducking gain now
    // Mix works in blocks of at most kBlock frames, each bus summed apart.
    static constexpr std::size_t kBlock = 256;
    std::array<float, 2 * kBlock> m_effects{};
    std::array<float, 2 * kBlock> m_musicBus{};

    std::atomic<std::uint64_t> m_started{0};
    std::atomic<std::uint64_t> m_stolen{0};
    std::atomic<std::uint64_t> m_dropped{0};
    std::atomic<int> m_playing{0};
};

}  // namespace engine::audio
