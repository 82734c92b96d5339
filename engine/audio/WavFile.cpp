/*
 * Writes float samples to disk as 16-bit PCM and reads such files back, with a fixed 44-byte
 * header in front of the data. Open puts down a header that claims no data, Append converts and
 * writes samples while counting frames, and Close seeks back to write the real sizes. A failed
 * write sets m_failed, which stops further appends and makes Close return false, so a caller may
 * check the result once, at the end.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine::audio {

namespace {

constexpr std::size_t kHeaderBytes = 44;
// The most data one WAV file can say it holds (its sizes are 32-bit).
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

// Writes the lowest byte first whatever the machine's own order: 44100 (0xAC44) becomes 44 AC 00
// 00.
void Put32(unsigned char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* at, std::uint16_t v) {
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
}
// The top byte is widened to unsigned before its shift, since 128 or more shifted by 24 does not
// fit a 32-bit int.
std::uint32_t Get32(const unsigned char* at) {
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}
std::uint16_t Get16(const unsigned char* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

void Header(unsigned char* h, int channels, int rate, std::uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes, hence 36.
    // kMaxDataBytes keeps the sum within 32 bits.
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, static_cast<std::uint16_t>(channels));
    Put32(h + 24, static_cast<std::uint32_t>(rate));
    Put32(h + 28, static_cast<std::uint32_t>(rate * channels * 2));
    Put16(h + 32, static_cast<std::uint16_t>(channels * 2));
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
}

std::string Reason(const std::filesystem::path& file, const char* what) {
    return "cannot " + std::string(what) + " " + file.string() + ": " + std::strerror(errno);
}

}  // namespace

WavFile::~WavFile() {
    if (m_file) Close(nullptr);
}

bool WavFile::Open(const std::filesystem::path& file, int channels, int sampleRate, std::string* error) {
    if (m_file) Close(nullptr);
    m_path = file;
    m_channels = std::max(channels, 1);
    m_sampleRate = sampleRate;
    m_frames = 0;
    m_failed = false;
    m_file = std::fopen(file.c_str(), "wb");
    if (!m_file) {
        if (error) *error = Reason(file, "create");
        return false;
    }
    unsigned char h[kHeaderBytes];
    Header(h, m_channels, sampleRate, 0);
    // A short header write still returns true; m_failed carries it to Close.
    if (std::fwrite(h, 1, kHeaderBytes, m_file) != kHeaderBytes) m_failed = true;
    return true;
}

bool WavFile::Append(std::span<const float> samples) {
    if (!m_file || m_failed) return false;
    // Counts the data so far plus this span before writing, so a span that would pass the limit is
    // refused whole.
    const std::uint64_t bytes = (m_frames * m_channels + samples.size()) * 2;
    if (bytes > kMaxDataBytes) {
        // No library call failed here, so errno is set by hand for Close to put in its reason.
        errno = EFBIG;
        m_failed = true;
        return false;
    }
    m_buffer.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // NaN and infinities become silence. The scale is symmetrical: 1 gives 32767 and -1 gives
        // -32767.
        const float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        m_buffer[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
    }
    // Little-endian samples, as every machine this builds on stores them.
    if (std::fwrite(m_buffer.data(), 2, m_buffer.size(), m_file) != m_buffer.size()) {
        m_failed = true;
        return false;
    }
    // The span must hold whole frames, as the division rounds down: 5 stereo samples would count
    // as 2 frames.
    m_frames += samples.size() / static_cast<std::size_t>(m_channels);
    return true;
}

bool WavFile::Close(std::string* error) {
    if (!m_file) return !m_failed;
    int savedErrno = m_failed ? errno : 0;
    bool ok = !m_failed;
    if (ok) {
        unsigned char h[kHeaderBytes];
        Header(h, m_channels, m_sampleRate, static_cast<std::uint32_t>(m_frames * m_channels * 2));
        if (std::fseek(m_file, 0, SEEK_SET) != 0 || std::fwrite(h, 1, kHeaderBytes, m_file) != kHeaderBytes) {
            ok = false;
            savedErrno = errno;
        }
    }
    // Buffered data may reach the disk only here, so this can be the step that fails. An earlier
    // failure keeps its own errno.
    if (std::fclose(m_file) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    m_file = nullptr;
    if (!ok && error) {
        errno = savedErrno;
        *error = Reason(m_path, "write");
    }
    return ok;
}

bool WriteWav(const std::filesystem::path& file, std::span<const float> samples, int channels, int sampleRate,
              std::string* error) {
    WavFile wav;
    if (!wav.Open(file, channels, sampleRate, error)) return false;
    // The result can be ignored: a failed append is remembered and Close returns it.
    wav.Append(samples);
    return wav.Close(error);
}

std::optional<WavData> ReadWav(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<WavData> {
        if (error) *error = file.string() + ": " + why;
        return std::nullopt;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(std::strerror(errno));
    unsigned char h[kHeaderBytes];
    if (!in.read(reinterpret_cast<char*>(h), kHeaderBytes)) return fail("shorter than a WAV header");
    // The data tag must sit at byte 36, so a WAV with another chunk before its data is refused.
    if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVEfmt ", 8) != 0 || std::memcmp(h + 36, "data", 4) != 0)
        return fail("not a plain WAV file");
    if (Get16(h + 20) != 1 || Get16(h + 34) != 16) return fail("not 16-bit PCM");
    WavData data;
    data.channels = Get16(h + 22);
    data.sampleRate = static_cast<int>(Get32(h + 24));
    // The header's size may claim more than the file holds: read what is there.
    std::error_code ec;
    const std::uintmax_t fileBytes = std::filesystem::file_size(file, ec);
    const std::uint64_t bytes = std::min<std::uint64_t>(Get32(h + 40), ec ? 0 : fileBytes - kHeaderBytes);
    std::vector<std::int16_t> raw(bytes / 2);
    in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size() * 2));
    // Keeps only the samples that were really read, dropping an odd last byte.
    raw.resize(static_cast<std::size_t>(in.gcount()) / 2);
    data.samples.reserve(raw.size());
    for (std::int16_t s : raw) data.samples.push_back(static_cast<float>(s) / 32767.0f);
    return data;
}

}  // namespace engine::audio
