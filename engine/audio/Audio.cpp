/*
 * Loads sounds, starts effects and music on one mixer, and sends the mix to the audio device or to
 * a file. With a device, SDL's callback pulls frames from the mixer whenever it needs them; with a
 * file, AfterLateFrame pushes as many as the world's clock has earned. m_output says which of the
 * two is in use, and with none the play calls still load and count sounds but mix nothing. Loaded
 * sounds stay in m_sounds by path, which also holds the counts and the pitch variation.
 */
#include "engine/audio/Audio.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

#include "engine/audio/Synth.h"
#include "engine/content/Resources.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"

namespace engine::audio {

// The system's audio device, its callback pulling the mixer.
class Audio::Device {
public:
    static std::unique_ptr<Device> Open(Mixer& mixer, int& bufferFrames, std::string& why) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
            return nullptr;
        }
        // The object comes before the open call because the callback needs the address of its
        // mixer as user data.
        auto device = std::unique_ptr<Device>(new Device(mixer));
        SDL_AudioSpec want{};
        want.freq = mixer.SampleRate();
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 512;  // 10.7 ms at 48 kHz
        want.callback = &Device::Callback;
        want.userdata = &device->m_mixer;
        SDL_AudioSpec have{};
        // SDL converts whatever the device takes from this format and rate.
        device->m_id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device->m_id == 0) {
            why = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        bufferFrames = have.samples;
        // SDL opens a device paused; the callback starts to run only from here.
        SDL_PauseAudioDevice(device->m_id, 0);
        return device;
    }
    ~Device() {
        // Once the close returns, the callback no longer runs, so the mixer must live at least
        // until then.
        SDL_CloseAudioDevice(m_id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    explicit Device(Mixer& mixer) : m_mixer(mixer) {}
    // SDL gives the buffer size in bytes, while the mixer counts stereo frames of two floats: 4096
    // bytes are 512 frames.
    static void Callback(void* userdata, Uint8* stream, int bytes) {
        static_cast<Mixer*>(userdata)->Mix(reinterpret_cast<float*>(stream),
                                           static_cast<std::size_t>(bytes) / (2 * sizeof(float)));
    }

    Mixer& m_mixer;
    SDL_AudioDeviceID m_id = 0;
};

// The seed is fixed, so the same sequence of plays draws the same pitch variations in every run.
Audio::Audio(World& world) : m_world(world), m_random(0x50D5EED) {}

// A destructor cannot return the error of finishing the file, so it is logged. A caller that needs
// to know calls Close first.
Audio::~Audio() {
    std::string error;
    if (!Close(&error)) Log::Error("Audio: " + error);
}

Audio& Audio::Current() { return World::Current().Service<Audio>(); }

bool Audio::OpenDevice() {
    if (m_output == Output::Device) return true;
    std::string why;
    m_device = Device::Open(m_mixer, m_deviceFrames, why);
    if (!m_device) {
        Log::Info("Audio: no audio device (" + why + "); the game is silent");
        return false;
    }
    m_output = Output::Device;
    return true;
}

bool Audio::OpenFile(const std::filesystem::path& file, std::string* error) {
    if (!m_file.Open(file, 2, m_mixer.SampleRate(), error)) return false;
    // The device goes before the file takes over; otherwise its callback and AfterLateFrame would
    // both pull from the mixer and each would get only part of the sound.
    m_device.reset();
    m_output = Output::File;
    // The file's time zero is the moment it opens, not the start of the world's clock.
    m_fileStart = m_world.GetClock().unscaledTime;
    m_fileFrames = 0;
    if (!m_systemAdded) {
        m_world.AddSystem(*this);
        m_systemAdded = true;
    }
    return true;
}

// With nothing open this returns true, so a second call does no harm. The fields are reset as
// well, and an output can be opened again later.
bool Audio::Close(std::string* error) {
    if (m_systemAdded) {
        m_world.RemoveSystem(*this);
        m_systemAdded = false;
    }
    m_device.reset();
    const bool ok = m_file.IsOpen() ? m_file.Close(error) : true;
    m_output = Output::None;
    return ok;
}

void Audio::AfterLateFrame() {
    if (m_output != Output::File) return;
    // Whole output frames up to the clock's time now; the fractions carry
    // over, so the file's length follows the clock however frames fall.
    const double seconds = m_world.GetClock().unscaledTime - m_fileStart;
    // Rounds the total since the start, not each frame's share. At 48 kHz and 144 frames a second
    // the totals run 333, 667, 1000, so the rounding error does not add up.
    const auto due = static_cast<std::uint64_t>(std::llround(seconds * m_mixer.SampleRate()));
    while (m_fileFrames < due) {
        // Long gaps are mixed in blocks to bound the buffer: 10000 frames due become 4096, 4096
        // and 1808.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(due - m_fileFrames, 4096));
        m_block.resize(2 * n);
        m_mixer.Mix(m_block.data(), n);
        m_file.Append(m_block);
        m_fileFrames += n;
    }
}

// A found entry that holds null is a sound that failed before, and gives null again without
// another attempt.
const Sound* Audio::Load(std::string_view path) {
    if (auto it = m_sounds.find(path); it != m_sounds.end()) return it->second ? &it->second->sound : nullptr;
    std::unique_ptr<Loaded> loaded;
    Object* asset = Resources::Load(path);
    if (auto* effect = dynamic_cast<SoundEffect*>(asset)) {
        loaded = std::make_unique<Loaded>(Loaded{.sound = MakeSound(*effect, std::string(path), m_mixer.SampleRate()),
                                                 .pitchVariation = effect->pitchVariation});
    } else if (auto* pattern = dynamic_cast<MusicPattern*>(asset)) {
        loaded =
                std::make_unique<Loaded>(Loaded{.sound = MakeSound(*pattern, std::string(path), m_mixer.SampleRate())});
    } else if (asset) {
        Log::Error("Audio: " + Resources::DisplayName(path) + " is not a sound (a SoundEffect or MusicPattern asset)");
    } else {
        Log::Error("Audio: no sound " + std::string(path));
    }
    // A sound that cannot load is remembered as such, so it is said once.
    const Sound* sound = loaded ? &loaded->sound : nullptr;
    m_sounds.emplace(std::string(path), std::move(loaded));
    return sound;
}

void Audio::Play(const Sound& sound, float volume, float pan, float pitch, bool duck) {
    // Every request counts and draws its variation, wherever the mix goes,
    // so what a run reports does not depend on its output.
    auto it = m_sounds.find(sound.name);
    float variation = 0;
    if (it != m_sounds.end() && it->second) {
        ++it->second->started;
        variation = it->second->pitchVariation;
    }
    // The variation is in semitones, twelve to a doubling of pitch: a variation of 1 gives a
    // factor between about 0.944 and 1.059.
    if (variation > 0) pitch *= std::exp2(m_random.Range(-variation, variation) / 12.0f);
    if (m_output == Output::None || !m_effectsOn) return;
    m_mixer.Play(sound, {.volume = volume, .pitch = pitch, .pan = pan, .duck = duck});
}

void Audio::Play(std::string_view path, float volume, float pan) {
    if (const Sound* sound = Load(path)) Play(*sound, volume, pan);
}

std::vector<std::string> Audio::SoundPaths() {
    std::vector<std::string> names;
    const std::filesystem::path root = Resources::Root();
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root / "audio", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        // Gives the form Load takes, relative to the root and without the extension:
        // audio/ui/tap.json becomes audio/ui/tap.
        const std::string path = std::filesystem::relative(it->path(), root).replace_extension().generic_string();
        // JSON files that are not sounds, or do not load, are left out of the list without a
        // message.
        ContentErrors ignored;
        Object* asset = Resources::Load(path, ignored);
        if (dynamic_cast<SoundEffect*>(asset) || dynamic_cast<MusicPattern*>(asset)) names.push_back(path);
    }
    std::sort(names.begin(), names.end());
    return names;
}

float Audio::PanAt(const Vector3& world) {
    const Camera* camera = Camera::Main();
    const int width = Screen::Width();
    if (!camera || width <= 0) return 0;
    const Vector3 screen = camera->WorldToScreen(world);
    // Maps the screen's width to -1 through 1: on a screen 1000 wide, x = 750 gives 0.5. Points
    // off the screen are held at the nearer side.
    return std::clamp(2 * screen.x / static_cast<float>(width) - 1, -1.0f, 1.0f);
}

void Audio::PlayMusic(std::string_view path, float fadeSeconds) {
    const Sound* track = Load(path);
    // A track that cannot load leaves the music that is playing as it is.
    if (!track) return;
    if (auto it = m_sounds.find(path); it != m_sounds.end()) ++it->second->started;
    // m_musicOn is not asked here: with music off the mixer still gets the track, and the bus gain
    // of 0 keeps it silent.
    if (m_output != Output::None) m_mixer.PlayMusic(*track, 1, fadeSeconds);
}

void Audio::StopMusic(float fadeSeconds) {
    if (m_output != Output::None) m_mixer.StopMusic(fadeSeconds);
}

void Audio::EffectsOn(bool on) {
    // The flag keeps new effects from starting, while the bus gain also silences those already
    // sounding.
    m_effectsOn = on;
    m_mixer.SetBusGain(Bus::Effects, on ? 1.0f : 0.0f);
}

void Audio::MusicOn(bool on) {
    m_musicOn = on;
    m_mixer.SetBusGain(Bus::Music, on ? 1.0f : 0.0f);
}

std::map<std::string, std::uint64_t> Audio::Started() const {
    std::map<std::string, std::uint64_t> out;
    // Entries for sounds that failed to load hold null and are skipped, as are sounds loaded but
    // not yet started.
    for (const auto& [name, loaded] : m_sounds)
        if (loaded && loaded->started > 0) out[name] = loaded->started;
    return out;
}

}  // namespace engine::audio
