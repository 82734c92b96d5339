#pragma once
// `tolm sound`: renders one of the content's sounds to a WAV file, or lists
// them, without starting the game.
//
//   tolm sound audio/Shot --out shot.wav   the sound (a SoundEffect or a MusicPattern's loop)
//   tolm sound --list                      every sound under the content's audio/ folder
//
// The file is 16-bit stereo at the mixer's rate, the sound centred as the
// mixer would play it. Exit status: 0 written or listed; 1 the sound could
// not be loaded (its problems are printed) or the file not written; 2 a
// usage error.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>

class SoundCommand {
public:
    explicit SoundCommand(CLI::App& tolm);

    bool Chosen() const { return m_sound->parsed(); }
    // Runs it on the content at `contentRoot`; returns the exit status.
    int Run(const std::filesystem::path& contentRoot);

private:
    CLI::App* m_sound = nullptr;
    std::string m_name;
    std::string m_out;
    bool m_list = false;
};
