// The mixer: a sound is heard from the first sample of the next mix and not
// after its end; voices are capped and taken back in priority and age order;
// pan, pitch, ducking and the music's loop and crossfade.

#include "engine/audio/Mixer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace audio_test {

using namespace engine::audio;

// A sound holding one level for `frames` samples.
Sound Level(float level, std::size_t frames, int maxVoices = Mixer::kVoices, int priority = 0) {
    return {.name = "level",
            .samples = std::vector<float>(frames, level),
            .maxVoices = maxVoices,
            .priority = priority};
}

std::vector<float> MixFrames(Mixer& mixer, std::size_t frames) {
    std::vector<float> out(2 * frames);
    mixer.Mix(out.data(), frames);
    return out;
}

constexpr float kCentre = 0.70710678f;  // a centred voice's gain on each side

TEST(MixerTest, ASoundIsHeardFromTheNextMixsFirstSampleAndSilentAfterItsEnd) {
    Mixer mixer;
    const Sound shot = Level(0.5f, 1000);
    mixer.Play(shot);
    std::vector<float> out = MixFrames(mixer, 512);
    EXPECT_NEAR(out[0], 0.5f * kCentre, 1e-6);  // the first frame of the buffer after Play
    EXPECT_NEAR(out[1], 0.5f * kCentre, 1e-6);
    out = MixFrames(mixer, 512);
    EXPECT_NEAR(out[2 * 487], 0.5f * kCentre, 1e-6);  // sample 999
    EXPECT_EQ(out[2 * 488], 0.0f);                    // sample 1000: over
    EXPECT_EQ(mixer.Stats().playing, 0);
    out = MixFrames(mixer, 512);
    for (float s : out) ASSERT_EQ(s, 0.0f);
}

TEST(MixerTest, VoicesAreCappedAndTakenFromTheLowestPriorityThenTheOldest) {
    Mixer mixer;
    // Each crowd voice has a level of its own, so the sum tells which went.
    std::vector<Sound> crowd;
    for (int i = 0; i < Mixer::kVoices; ++i) crowd.push_back(Level(0.001f * static_cast<float>(i + 1), 48000, 1));
    for (const Sound& s : crowd) mixer.Play(s);
    const float full = MixFrames(mixer, 1)[0];
    EXPECT_EQ(mixer.Stats().playing, Mixer::kVoices);

    const Sound stinger = Level(0.1f, 48000, 1, 5);
    mixer.Play(stinger);  // takes the oldest crowd voice (level 0.001)
    EXPECT_NEAR(MixFrames(mixer, 1)[0], full + (0.1f - 0.001f) * kCentre, 1e-5);
    const Sound quiet = Level(0.2f, 48000, 1, -1);
    mixer.Play(quiet);  // outranked by every voice: dropped
    EXPECT_NEAR(MixFrames(mixer, 1)[0], full + (0.1f - 0.001f) * kCentre, 1e-5);
    const Sound next = Level(0.3f, 48000, 1, 0);
    mixer.Play(next);  // the oldest of priority 0 now: level 0.002
    EXPECT_NEAR(MixFrames(mixer, 1)[0], full + (0.1f - 0.001f + 0.3f - 0.002f) * kCentre, 1e-5);

    const MixerStats stats = mixer.Stats();
    EXPECT_EQ(stats.playing, Mixer::kVoices);
    EXPECT_EQ(stats.started, static_cast<std::uint64_t>(Mixer::kVoices + 2));
    EXPECT_EQ(stats.stolen, 2u);
    EXPECT_EQ(stats.dropped, 1u);
}

TEST(MixerTest, ASoundAtItsOwnLimitReplacesItsOldestVoice) {
    Mixer mixer;
    const Sound shot = Level(0.1f, 48000, 2);
    for (int i = 0; i < 5; ++i) {
        mixer.Play(shot);
        MixFrames(mixer, 100);
    }
    EXPECT_EQ(mixer.Stats().playing, 2);
    EXPECT_EQ(mixer.Stats().stolen, 3u);
    EXPECT_NEAR(MixFrames(mixer, 1)[0], 0.2f * kCentre, 1e-6);
}

TEST(MixerTest, PanPitchAndGains) {
    struct Case {
        PlayParams params;
        float left, right;
        std::size_t lasts;  // frames the 1,000-frame sound sounds for
    };
    const Case cases[] = {
            {{.pan = -1}, 0.5f, 0, 1000},
            {{.pan = 1}, 0, 0.5f, 1000},
            {{.volume = 0.5f, .pan = -1}, 0.25f, 0, 1000},
            {{.pitch = 2, .pan = -1}, 0.5f, 0, 500},
            {{.pitch = 0.5f, .pan = -1}, 0.5f, 0, 2000},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        const Sound s = Level(0.5f, 1000);
        mixer.Play(s, c.params);
        const std::vector<float> out = MixFrames(mixer, 3000);
        EXPECT_NEAR(out[0], c.left, 1e-6);
        EXPECT_NEAR(out[1], c.right, 1e-6);
        std::size_t heard = 0;
        for (std::size_t i = 0; i < 3000; ++i)
            if (out[2 * i] != 0 || out[2 * i + 1] != 0) heard = i + 1;
        EXPECT_NEAR(static_cast<double>(heard), static_cast<double>(c.lasts), 1.0) << c.params.pitch;
    }
    Mixer mixer;
    const Sound s = Level(0.5f, 48000);
    mixer.SetMasterGain(0.5f);
    mixer.SetBusGain(Bus::Effects, 0.5f);
    mixer.Play(s, {.pan = -1});
    EXPECT_NEAR(MixFrames(mixer, 1)[0], 0.125f, 1e-6);
}

TEST(MixerTest, AStingerDucksTheEffectsWhileItSoundsAndTheyComeBackAfter) {
    Mixer mixer;
    const Sound crowd = Level(0.2f, 5 * kSampleRate);
    const Sound stinger = Level(0.2f, kSampleRate / 2);
    mixer.Play(crowd, {.pan = -1});
    MixFrames(mixer, 100);
    mixer.Play(stinger, {.pan = 1, .duck = true});
    const auto ducked = MixFrames(mixer, kSampleRate / 4);
    EXPECT_LT(ducked[2 * 10], 0.2f);  // already moving down
    EXPECT_NEAR(ducked[ducked.size() - 2], 0.2f * Mixer::kDuckGain, 1e-5);
    MixFrames(mixer, kSampleRate / 2);  // the stinger ends, the bus comes back
    const auto back = MixFrames(mixer, 1);
    EXPECT_NEAR(back[0], 0.2f, 1e-5);
}

TEST(MixerTest, MusicLoopsAndCrossfades) {
    Mixer mixer;
    const Sound a = Level(0.4f, 1000);
    const Sound b = Level(0.2f, 700);
    mixer.PlayMusic(a, 1, 0.01f);  // 480 frames of fade-in
    auto out = MixFrames(mixer, 480);
    EXPECT_LT(out[0], 0.01f);
    out = MixFrames(mixer, 5000);  // several loops
    for (std::size_t i = 0; i < 5000; ++i) ASSERT_NEAR(out[2 * i], 0.4f * kCentre, 1e-5) << i;
    mixer.PlayMusic(a, 1, 0.01f);  // the same track again keeps playing
    EXPECT_NEAR(MixFrames(mixer, 1)[0], 0.4f * kCentre, 1e-5);

    mixer.PlayMusic(b, 1, 0.1f);  // 4,800 frames of crossfade
    out = MixFrames(mixer, 2400);
    EXPECT_NEAR(out[2 * 2399], 0.3f * kCentre, 0.01);  // half of each
    out = MixFrames(mixer, 2500);
    EXPECT_NEAR(out[2 * 2499], 0.2f * kCentre, 1e-4);  // only b
    mixer.StopMusic(0.01f);
    MixFrames(mixer, 600);
    for (float s : MixFrames(mixer, 100)) ASSERT_EQ(s, 0.0f);
}

TEST(MixerTest, RequestsBeyondTheRingAreDroppedAndCounted) {
    Mixer mixer;
    const Sound s = Level(0.01f, 10, Mixer::kVoices);
    for (std::size_t i = 0; i < Mixer::kCommandRing + 10; ++i) mixer.Play(s);
    EXPECT_EQ(mixer.Stats().dropped, 11u);  // the ring holds one fewer than its size
    MixFrames(mixer, 1);
    mixer.Play(s);
    MixFrames(mixer, 1);
    EXPECT_GE(mixer.Stats().started, 1u);
}

}  // namespace audio_test
