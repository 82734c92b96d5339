// The synthesiser: sounds last their envelope, sound at their pitch, repeat
// exactly, and files with bad values are refused naming the file and field.

#include "engine/audio/Synth.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "tests/support/TestWorld.h"

namespace audio_test {

using namespace engine::audio;

// Counts the sign changes between neighbouring samples in [from, to). A zero sample counts as
// positive, so a wave that touches zero from above and rises again adds nothing. The range is not
// checked against the vector, so `to` must not pass its size. A pure tone changes sign twice a
// period, which lets the tests read pitch from the count.
int Crossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
    return n;
}

class SynthTest : public tolm::testing::TestWorld {
protected:
    SoundEffect& Effect() { return World().CreateAsset<SoundEffect>(); }
    // A noise burst of 0.2 s at `seed`, through a low-pass when cutoff > 0.
    SoundEffect& NoiseBurst(int seed = 1, float lowPass = 0, int crushBits = 0) {
        // Attack and decay keep their defaults here, so a burst is held at full level only once
        // the attack is over.
        SoundEffect& fx = Effect();
        fx.wave = Waveform::Noise;
        fx.frequency = 8000;
        fx.hold = 0.2f;
        fx.seed = seed;
        fx.lowPass = lowPass;
        fx.crushBits = crushBits;
        return fx;
    }
};

TEST_F(SynthTest, ASoundLastsItsEnvelopeAtItsPitchAndRepeatsExactly) {
    SoundEffect& fx = Effect();
    fx.wave = Waveform::Sine;
    fx.frequency = 1000;
    fx.attack = 0.01f;
    fx.hold = 0.2f;
    fx.decay = 0.09f;
    const std::vector<float> s = Render(fx);
    // The envelope adds up to 0.01 + 0.2 + 0.09 = 0.3 s.
    EXPECT_EQ(s.size(), static_cast<std::size_t>(0.3 * kSampleRate));
    // 1,000 periods a second cross zero twice each: 200 in the 0.1 s from 0.05 s.
    EXPECT_NEAR(Crossings(s, kSampleRate / 20, 3 * kSampleRate / 20), 200, 2);
    // Compares every sample for exact equality, so a render may not depend on an earlier one.
    EXPECT_EQ(Render(fx), s);
    // An octave up: twice the crossings.
    EXPECT_NEAR(Crossings(Render(fx, kSampleRate, 12), kSampleRate / 20, 3 * kSampleRate / 20), 400, 2);
    // Loud in the hold, silent at the end.
    float peak = 0;
    // 0.05 s to 0.1 s lies inside the hold, which runs from 0.01 s to 0.21 s, so the envelope does
    // not lower the peak.
    for (std::size_t i = kSampleRate / 20; i < kSampleRate / 10; ++i) peak = std::max(peak, std::abs(s[i]));
    EXPECT_NEAR(peak, fx.volume, 0.01);
    EXPECT_LT(std::abs(s.back()), 0.01f);
}

TEST_F(SynthTest, SlidesFiltersAndNoiseShapeTheSound) {
    SoundEffect& falling = Effect();
    falling.wave = Waveform::Square;
    falling.frequency = 800;
    falling.slide = -4;          // four octaves a second down
    falling.minFrequency = 200;  // two octaves below: the sound ends after 0.5 s
    falling.hold = 2;
    const std::vector<float> f = Render(falling);
    EXPECT_NEAR(static_cast<double>(f.size()) / kSampleRate, 0.5, 0.01);
    // Both windows last 0.1 s. The pitch falls from 800 to about 606 Hz in the first and from
    // about 264 to 200 Hz in the last, so the first must cross zero more often.
    EXPECT_GT(Crossings(f, 0, kSampleRate / 10), Crossings(f, 4 * kSampleRate / 10, kSampleRate / 2));

    const std::vector<float> noise = Render(NoiseBurst());
    EXPECT_NE(Render(NoiseBurst(2)), noise);
    // The low-pass takes out the fast changes, so the same seed must cross zero less than a
    // quarter as often.
    EXPECT_LT(Crossings(Render(NoiseBurst(1, 300)), 0, kSampleRate / 5), Crossings(noise, 0, kSampleRate / 5) / 4);
    const SoundEffect& crushed = NoiseBurst(1, 0, 2);  // values in steps of a half while held at full
    const std::vector<float> c = Render(crushed);
    // Dividing by the volume undoes the output scaling, and doubling turns steps of a half into
    // whole numbers: 0.5 becomes 1 and leaves no remainder, 0.3 becomes 0.6 and fails. The loop
    // starts at 0.01 s because a rising envelope would move the values off the steps.
    for (std::size_t i = kSampleRate / 100; i < kSampleRate / 5; ++i)
        ASSERT_NEAR(std::fmod(std::abs(c[i] / crushed.volume) * 2, 1.0), 0, 1e-4) << i;
}

// Each semitone is a factor of 2^(1/12) from A4: C4 lies nine below, 440 * 2^(-9/12) = 261.626. A
// rest gives 0 and a token that is no note gives -1, so a caller can tell them apart.
TEST_F(SynthTest, NoteNames) {
    const std::pair<const char*, double> cases[] = {
            {"A4", 440}, {"A5", 880}, {"C4", 261.626}, {"A#3", 233.082}, {"Bb3", 233.082}, {".", 0},
            {"H4", -1},  {"A", -1},   {"A44", -1},     {"C#", -1},       {"", -1},
    };
    for (auto [token, hz] : cases) EXPECT_NEAR(NoteFrequency(token), hz, 0.01) << token;
}

TEST_F(SynthTest, APatternLoopsItsNotesAtTheirTimes) {
    SoundEffect& click = Effect();
    click.wave = Waveform::Square;
    click.frequency = 440;
    click.attack = 0;
    click.hold = 0.01f;
    click.decay = 0;
    MusicPattern& pattern = World().CreateAsset<MusicPattern>();
    pattern.tempo = 120;  // 8 steps a second at 4 a beat
    pattern.steps = 8;
    pattern.volume = 1;
    pattern.tracks.push_back(
            {.instrument = engine::Ref<SoundEffect>(&click), .notes = "A4 . . . A5 . . .", .volume = 1});
    const std::vector<float> s = Render(pattern);
    ASSERT_EQ(s.size(), static_cast<std::size_t>(kSampleRate));  // 8 steps of 1/8 s
    // Looks at a single sample, which works because a square wave has no quiet stretch within its
    // period; a sine could be caught near zero.
    auto loud = [&](double at) { return std::abs(s[static_cast<std::size_t>(at * kSampleRate)]) > 0.1f; };
    EXPECT_TRUE(loud(0.002));
    EXPECT_FALSE(loud(0.1));
    // The A5 is at step 4, so it starts at 4/8 = 0.5 s; this is 2 ms into its 10 ms click.
    EXPECT_TRUE(loud(0.502));
    EXPECT_FALSE(loud(0.8));
}

class SynthContentTest : public tolm::testing::TestWorld {
protected:
    SynthContentTest() {
        // An ofstream does not create directories, so the folder must exist before the first
        // Write.
        std::filesystem::create_directories(DataDir() / "content/audio");
        UseContent(DataDir() / "content");
    }
    void Write(const std::string& name, const std::string& json) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test loads it.
        std::ofstream(DataDir() / "content/audio" / (name + ".json")) << json;
    }
};

TEST_F(SynthContentTest, BadValuesAreRefusedNamingTheFileAndTheField) {
    Write("Good", R"({"kind": "asset", "type": "SoundEffect", "name": "Good", "fields": {"wave": "Saw"}})");
    Write("Loud", R"({"kind": "asset", "type": "SoundEffect", "name": "Loud", "fields": {"volume": 2}})");
    // X9 is the third of four notes, and the message counts steps from one. The instrument is
    // valid, which leaves the note as the one error.
    Write("Tune", R"({"kind": "asset", "type": "MusicPattern", "name": "Tune",
        "fields": {"steps": 4, "tracks": [{"instrument": "@audio/Good", "notes": "C4 . X9 ."}]}})");
    engine::ContentErrors errors;
    EXPECT_NE(engine::Resources::Load("audio/Good", errors), nullptr);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(engine::Resources::Load("audio/Loud", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].Text().find("Loud.json"), std::string::npos) << errors[0].Text();
    EXPECT_NE(errors[0].Text().find("/fields/volume"), std::string::npos) << errors[0].Text();
    // Emptied so that the next count covers Tune alone.
    errors.clear();
    EXPECT_EQ(engine::Resources::Load("audio/Tune", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].Text().find("/fields/tracks/0/notes"), std::string::npos) << errors[0].Text();
    EXPECT_NE(errors[0].Text().find("step 3"), std::string::npos) << errors[0].Text();
}

}  // namespace audio_test
