#pragma once
// Audio: one World's sound. It owns the mixer, the sounds loaded so far and
// the output the mixer plays into:
//
//   Device  the system's audio device; SDL's callback thread pulls the mixer.
//           A windowed run opens it.
//   File    a WAV file (--audio-out). The frame thread pulls the mixer after
//           each frame, as many samples as the frame lasted, so the file is
//           in step with the run's clock: on the virtual clock the same seed
//           and input give the same samples.
//   None    nothing is mixed (a headless run, a machine without a device).
//           Requests are still counted, so a run reports the same sounds
//           whatever it plays into.
//
// Sounds are content: "audio/Shot" is a SoundEffect (or a MusicPattern) at
// CONTENT/audio/Shot.json, rendered to samples once, when first asked for
// (Load), and kept until the World ends. Play on a loaded sound neither
// allocates nor waits; code that plays a sound often loads it when it is
// created (the sound-source component does).
//
// The player's switches: effects and music each on or off (the game's
// "sound" and "music" settings), applied as bus gains; a switched-off bus
// still counts its requests.
//
// One per World (World::Service). Main thread only, but for what the
// mixer's own header allows.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/WavFile.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"

namespace engine::audio {

enum class Output : std::uint8_t { None, Device, File };

class Audio final : public WorldService, public WorldSystem {
public:
    explicit Audio(World& world);
    ~Audio() override;
    static Audio& Current();

    // --- output ---

    // Opens the system's audio device. False when there is none (or SDL
    // cannot open it); then the run is silent, said once in the log at info
    // level.
    bool OpenDevice();
    // Writes the mix to a WAV file from now on. False, with the reason
    // naming the file, when it cannot be created.
    bool OpenFile(const std::filesystem::path& file, std::string* error);
    // Finishes the output (a file's header); false with the reason when the
    // file could not be written in full. The World's end closes it too, and
    // logs such a failure.
    bool Close(std::string* error);
    Output GetOutput() const { return m_output; }
    // Device: output frames a callback asks for (its latency); else 0.
    int DeviceBufferFrames() const { return m_deviceFrames; }

    // --- sounds ---

    // The sound at the content path, rendered on first use; none (logged by
    // the content loader) when the file is missing or broken.
    const Sound* Load(std::string_view path);
    // Starts the sound. `pan` −1..1 (left to right); the sound's own pitch
    // variation is drawn from the audio's random generator, so play keeps
    // the game's own random sequence as it was.
    void Play(const Sound& sound, float volume = 1, float pan = 0, float pitch = 1, bool duck = false);
    // The content paths of every sound (SoundEffect or MusicPattern asset)
    // under the content root's audio/ folder, sorted. Loads each file.
    static std::vector<std::string> SoundPaths();
    // A playback rate between low and high, from the audio's own generator.
    float RandomPitch(float low, float high) { return m_random.Range(low, high); }
    // Loads and plays; nothing when the sound cannot be loaded.
    void Play(std::string_view path, float volume = 1, float pan = 0);
    // The pan of a point in the world: its place across the main camera's
    // screen, −1 at the left edge to 1 at the right (0 without a camera).
    static float PanAt(const Vector3& world);
    void PlayMusic(std::string_view path, float fadeSeconds = 1);
    void StopMusic(float fadeSeconds = 1);

    // --- the player's switches ---
    void EffectsOn(bool on);
    void MusicOn(bool on);
    bool EffectsOn() const { return m_effectsOn; }
    bool MusicOn() const { return m_musicOn; }

    // Sounds started since the World began, by name (the content path).
    std::map<std::string, std::uint64_t> Started() const;
    Mixer& GetMixer() { return m_mixer; }

    // WorldSystem: with a file output, mixes the frame's samples into it.
    void AfterLateFrame() override;

private:
    struct Loaded {
        Sound sound;
        float pitchVariation = 0;  // semitones either way
        std::uint64_t started = 0;
    };
    class Device;

    World& m_world;
    Mixer m_mixer;
    std::map<std::string, std::unique_ptr<Loaded>, std::less<>> m_sounds;
    RandomGenerator m_random;
    Output m_output = Output::None;
    std::unique_ptr<Device> m_device;
    WavFile m_file;
    std::vector<float> m_block;
    double m_fileStart = 0;          // unscaled time when the file output began
    std::uint64_t m_fileFrames = 0;  // output frames written so far
    int m_deviceFrames = 0;
    bool m_effectsOn = true;
    bool m_musicOn = true;
    bool m_systemAdded = false;
};

}  // namespace engine::audio
