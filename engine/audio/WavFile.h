#pragma once
// WavFile: 16-bit PCM WAV output, written as it comes (a long run's sound
// does not wait in memory), and the whole-buffer forms `tolm sound` and tests
// use. The header's sizes are filled in when the file is closed; a file
// whose writer died before that still opens in most players, short.
//
// Samples are floats in [−1, 1] (beyond is clamped), interleaved when there
// is more than one channel.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::audio {

class WavFile {
public:
    WavFile() = default;
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Creates (or truncates) the file and writes its header. False, with the
    // reason naming the file in `error`, when it cannot be created.
    bool Open(const std::filesystem::path& file, int channels, int sampleRate, std::string* error);
    // Appends frames (channels × frames samples). False once a write failed.
    bool Append(std::span<const float> samples);
    // Fills in the header and closes. False, with the reason, when a write
    // failed at any point (a full disk): the file is then incomplete.
    bool Close(std::string* error);
    bool IsOpen() const { return m_file != nullptr; }
    std::uint64_t Frames() const { return m_frames; }

private:
    std::FILE* m_file = nullptr;
    std::filesystem::path m_path;
    int m_channels = 0;
    int m_sampleRate = 0;
    std::uint64_t m_frames = 0;
    bool m_failed = false;
    std::vector<std::int16_t> m_buffer;
};

// Writes `samples` as a whole file.
bool WriteWav(const std::filesystem::path& file, std::span<const float> samples, int channels, int sampleRate,
              std::string* error);

// A WAV file's samples as floats, with its channel count and rate; none (with
// the reason) when the file is not 16-bit PCM WAV. For tests and tools.
struct WavData {
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples;
};
std::optional<WavData> ReadWav(const std::filesystem::path& file, std::string* error);

}  // namespace engine::audio
