// The World's audio: a file output follows the clock, requests count
// whatever the output, switches silence their bus, WAV files round-trip.

#include "engine/audio/Audio.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

#include "engine/audio/SoundSource.h"
#include "engine/audio/Synth.h"
#include "tests/support/TestWorld.h"

namespace audio_test {

using namespace engine::audio;

// Each test gets a content folder with one sound, audio/Beep: a square wave held for 0.1 s with no
// decay. It therefore has a sharp end, which lets the tests tell from the samples when it was
// playing.
class AudioTest : public tolm::testing::TestWorld {
protected:
    AudioTest() {
        // The folder has to exist first, since the stream that writes Beep.json would not create
        // it.
        std::filesystem::create_directories(DataDir() / "content/audio");
        UseContent(DataDir() / "content");
        std::ofstream(DataDir() / "content/audio/Beep.json")
                << R"({"kind": "asset", "type": "SoundEffect", "name": "Beep",
                      "fields": {"wave": "Square", "frequency": 440, "hold": 0.1, "decay": 0, "pitchVariation": 1}})";
    }
    // Mean absolute level of the left channel over [from, to) seconds.
    static double Level(const WavData& wav, double from, double to) {
        // Samples are interleaved left, right, so frame i has its left value at 2 * i. The range
        // must lie inside the file and span at least one frame, as the sum is divided by b - a.
        const auto a = static_cast<std::size_t>(from * wav.sampleRate),
                   b = static_cast<std::size_t>(to * wav.sampleRate);
        double sum = 0;
        for (std::size_t i = a; i < b; ++i) sum += std::abs(wav.samples[2 * i]);
        return sum / static_cast<double>(b - a);
    }
};

TEST_F(AudioTest, AFileOutputFollowsTheClockAndHoldsWhatWasPlayed) {
    Audio& audio = Audio::Current();
    const auto file = DataDir() / "out.wav";
    std::string error;
    ASSERT_TRUE(audio.OpenFile(file, &error)) << error;
    Frames(30);
    audio.Play("audio/Beep");
    Frames(90);
    // The file is read only after Close, which also reports write errors.
    ASSERT_TRUE(audio.Close(&error)) << error;

    std::optional<WavData> wav = ReadWav(file, &error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->samples.size(), 2u * 2 * kSampleRate);  // 120 frames of 1/60 s
    EXPECT_EQ(Level(*wav, 0, 0.5), 0);
    EXPECT_GT(Level(*wav, 0.5, 0.6), 0.2);  // played after frame 30: mixed from 0.5 s
    // The silence is measured from 0.61 s, not 0.6 s, because of the pitch variation: a semitone
    // lower stretches 0.1 s to about 0.106 s, so the beep may last until 0.606 s.
    EXPECT_EQ(Level(*wav, 0.61, 2), 0);
    EXPECT_EQ(audio.Started().at("audio/Beep"), 1u);
}

TEST_F(AudioTest, RequestsCountWithoutAnOutputAndSwitchedOffEffectsAreSilent) {
    Audio& audio = Audio::Current();
    ASSERT_EQ(audio.GetOutput(), Output::None);
    for (int i = 0; i < 3; ++i) audio.Play("audio/Beep");
    // Requests are counted even though nothing is there to play them.
    EXPECT_EQ(audio.Started().at("audio/Beep"), 3u);

    std::string error;
    ASSERT_TRUE(audio.OpenFile(DataDir() / "off.wav", &error));
    // Switched off before the request, so the beep should never reach the file. The 20 frames that
    // follow are a third of a second, longer than the whole beep, so any leak would show up in the
    // samples.
    audio.EffectsOn(false);
    audio.Play("audio/Beep");
    Frames(20);
    ASSERT_TRUE(audio.Close(&error));
    std::optional<WavData> wav = ReadWav(DataDir() / "off.wav", &error);
    ASSERT_TRUE(wav);
    for (float s : wav->samples) ASSERT_EQ(s, 0.0f);
    // Three requests without an output plus the silenced one: switching effects off does not stop
    // the count.
    EXPECT_EQ(audio.Started().at("audio/Beep"), 4u);
}

TEST_F(AudioTest, AMissingSoundIsSaidOnceAndPlaysNothing) {
    engine::LogCapture log;
    Audio& audio = Audio::Current();
    audio.Play("audio/Nothing");
    audio.Play("audio/Nothing");
    EXPECT_EQ(log.CountOf(engine::LogKind::Error, "audio/Nothing"), 1);
    // A sound that could not be found is not counted as started, unlike one that is merely
    // inaudible.
    EXPECT_TRUE(audio.Started().empty());
}

// A machine without sound (a server, CI): the run goes on silent, said once.
TEST_F(AudioTest, WithoutADeviceTheRunIsSilentAndSaysSoOnce) {
    // SDL reads the driver name from the environment, so it must be set before the device is
    // opened. It is removed right after the attempt to keep the bogus name from later tests in the
    // same process.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::LogCapture log;
    Audio& audio = Audio::Current();
    EXPECT_FALSE(audio.OpenDevice());
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(audio.GetOutput(), Output::None);
    EXPECT_EQ(log.CountOf(engine::LogKind::Info, "the game is silent"), 1);
    audio.Play("audio/Beep");
    Frames(5);
    EXPECT_EQ(audio.Started().at("audio/Beep"), 1u);
}

// The sound-source component: loads its sound when made, plays once on
// create when asked, then at each Play, at a pitch within its range.
TEST_F(AudioTest, ASoundSourcePlaysOnCreateAndOnPlayWithinItsPitchRange) {
    Audio& audio = Audio::Current();
    std::string error;
    ASSERT_TRUE(audio.OpenFile(DataDir() / "source.wav", &error));
    engine::SceneObject& object = Make("Speaker");
    // The fields are filled in while the object is inactive, so the play on create finds its sound
    // and pitch already set when the object is switched on.
    object.SetActive(false);
    SoundSource* source = object.Add<SoundSource>();
    source->sound = "audio/Beep";
    source->playOnCreate = true;
    // Equal limits leave the random pitch one possible value, which makes the length predictable:
    // 0.1 s / 0.5 = 0.2 s.
    source->pitchMin = 0.5f;
    source->pitchMax = 0.5f;
    object.SetActive(true);
    Frames(1);
    EXPECT_EQ(audio.Started().at("audio/Beep"), 1u);
    source->Play();
    source->PlayOneShot("audio/Beep");
    // One play on create, one from Play and one from PlayOneShot.
    EXPECT_EQ(audio.Started().at("audio/Beep"), 3u);
    Frames(30);
    ASSERT_TRUE(audio.Close(&error));
    // At half speed the 0.1 s beep lasts 0.2 s (give or take its own pitch
    // variation, a semitone), from the second frame's mix.
    std::optional<WavData> wav = ReadWav(DataDir() / "source.wav", &error);
    ASSERT_TRUE(wav);
    // Ends up as the last frame whose left sample is not silent, which is where the longest of the
    // overlapping beeps stops.
    std::size_t last = 0;
    for (std::size_t i = 0; i < wav->samples.size() / 2; ++i)
        if (wav->samples[2 * i] != 0) last = i;
    // A semitone either way moves the 0.2 s by up to about 0.012 s, which the tolerance of 0.015 s
    // has to cover.
    EXPECT_NEAR(static_cast<double>(last) / kSampleRate, 1.0 / 30 + 0.2, 0.015);
}

TEST(WavFileTest, SamplesRoundTripAndAFullDiskIsAnError) {
    const auto file = std::filesystem::temp_directory_path() / ("tolm-wav-" + std::to_string(::getpid()) + ".wav");
    // Three stereo frames. The last value is out of range on purpose: it has to come back as 1,
    // which is why the expected values are clamped below.
    const std::vector<float> samples = {0, 0.5f, -0.5f, 1, -1, 2};
    std::string error;
    ASSERT_TRUE(WriteWav(file, samples, 2, 22050, &error)) << error;
    std::optional<WavData> wav = ReadWav(file, &error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->sampleRate, 22050);
    ASSERT_EQ(wav->samples.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_NEAR(wav->samples[i], std::clamp(samples[i], -1.0f, 1.0f), 1e-4);
    std::filesystem::remove(file);

    // On Linux, /dev/full opens normally but refuses each write as if the disk were full. Opening
    // must therefore succeed, and the failure has to surface at Close with the path in its
    // message. Systems without the device skip this part.
    if (std::filesystem::exists("/dev/full")) {
        WavFile full;
        ASSERT_TRUE(full.Open("/dev/full", 2, kSampleRate, &error));
        full.Append(std::vector<float>(1 << 16, 0.1f));
        EXPECT_FALSE(full.Close(&error));
        EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
    }
}

}  // namespace audio_test
