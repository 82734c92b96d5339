/*
 * Turns one content asset into samples and writes them as a stereo file, or prints the paths of
 * the sounds. The constructor only binds members to options; the parser fills them later, so Run
 * belongs after parsing. Each failure ends Run early with its own status, so the closing length
 * line appears only for a file that was written.
 */
#include "apps/tolm/SoundCommand.h"

#include <cstdio>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"
#include "engine/audio/WavFile.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"

SoundCommand::SoundCommand(CLI::App& tolm) {
    m_sound = tolm.add_subcommand("sound", "Render one of the content's sounds to a WAV file, or list them");
    m_sound->add_option("NAME", m_name, "The sound's content path, such as audio/Shot");
    m_sound->add_option("--out", m_out, "The WAV file to write");
    m_sound->add_flag("--list", m_list, "List the sounds under the content's audio/ folder");
}

int SoundCommand::Run(const std::filesystem::path& contentRoot) {
    engine::World world;
    world.MakeCurrent();
    engine::Resources::Root(contentRoot);
    if (m_list) {
        for (const std::string& n : engine::audio::Audio::SoundPaths()) std::printf("%s\n", n.c_str());
        return 0;
    }
    if (m_name.empty() || m_out.empty()) {
        std::fprintf(stderr, "tolm sound: give a sound and --out FILE.wav (or --list); see tolm sound --help\n");
        return 2;
    }
    engine::ContentErrors errors;
    bool missing = false;
    engine::Object* asset = engine::Resources::Load(m_name, errors, &missing);
    for (const engine::ContentError& e : errors) std::fprintf(stderr, "%s\n", e.Text().c_str());
    std::vector<float> mono;
    // A dynamic_cast of null gives null, so a failed load also ends in the last branch. There a
    // missing file and a wrong asset type get their own message; for other failures the errors
    // printed above are the explanation.
    if (auto* effect = dynamic_cast<engine::audio::SoundEffect*>(asset))
        mono = engine::audio::Render(*effect);
    else if (auto* pattern = dynamic_cast<engine::audio::MusicPattern*>(asset))
        mono = engine::audio::Render(*pattern);
    else {
        if (missing)
            std::fprintf(stderr, "tolm sound: no content file %s\n", engine::Resources::DisplayName(m_name).c_str());
        else if (asset)
            std::fprintf(stderr, "tolm sound: %s is not a sound (a SoundEffect or MusicPattern asset)\n",
                         m_name.c_str());
        return 1;
    }
    // Centred, as the mixer plays a sound with no pan.
    std::vector<float> stereo(2 * mono.size());
    // Equal-power centring: 0.7071 squared, twice, is 1. Channels are interleaved, so mono sample
    // 3 fills slots 6 and 7.
    for (std::size_t i = 0; i < mono.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i] * 0.70710678f;
    std::string error;
    if (!engine::audio::WriteWav(m_out, stereo, 2, engine::audio::kSampleRate, &error)) {
        std::fprintf(stderr, "tolm sound: %s\n", error.c_str());
        return 1;
    }
    // The mono count gives the length; the stereo buffer holds twice as many values.
    std::printf("%s: %.3f s\n", m_out.c_str(), static_cast<double>(mono.size()) / engine::audio::kSampleRate);
    return 0;
}
