// The mixer's cost and latency.
//
// audio.mix: one second of 48 kHz stereo from 32 voices, pulled in buffers of
// 512 frames as the device pulls it, against a plain loop that sums the same
// samples with the same pan gains into the same buffers. Its share of one
// core is the time taken over the second mixed ("core_share", in percent).
//
// audio.play_latency: output frames from Play to the first audible sample.
// Requests arrive at every point between two buffers; the frames counted are
// those left of the buffer in progress when the request came plus the
// position of the first audible sample in the next buffer.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/audio/Mixer.h"

namespace {

using namespace engine::audio;

constexpr std::size_t kBuffer = 512;
constexpr int kVoices = Mixer::kVoices;

// 32 one-second sounds of different noise, each its own, and their pans.
struct Crowd {
    std::vector<Sound> sounds;
    std::vector<float> pans;
    Crowd() {
        std::uint32_t state = 12345;
        for (int v = 0; v < kVoices; ++v) {
            Sound s{.name = "voice", .samples = std::vector<float>(kSampleRate), .maxVoices = 1};
            for (float& x : s.samples) {
                state = state * 1664525u + 1013904223u;
                x = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * 0.05f;
            }
            sounds.push_back(std::move(s));
            pans.push_back(-1.0f + 2.0f * static_cast<float>(v) / (kVoices - 1));
        }
    }
};

void BM_Mix32Voices(benchmark::State& state) {
    const Crowd crowd;
    Mixer mixer;
    std::vector<float> out(2 * kBuffer);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int v = 0; v < kVoices; ++v) mixer.Play(crowd.sounds[v], {.pan = crowd.pans[v]});
        for (std::size_t done = 0; done < static_cast<std::size_t>(kSampleRate); done += kBuffer) {
            mixer.Mix(out.data(), std::min(kBuffer, kSampleRate - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
    // Each iteration mixes one second: its seconds are the share of a core.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["core_share"] = 100.0 * seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SumLoop32Voices(benchmark::State& state) {
    const Crowd crowd;
    std::vector<float> left(kVoices), right(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        const float angle = (crowd.pans[v] + 1) * 0.25f * 3.14159265f;
        left[v] = std::cos(angle);
        right[v] = std::sin(angle);
    }
    std::vector<float> out(2 * kBuffer);
    for (auto _ : state) {
        for (std::size_t done = 0; done < static_cast<std::size_t>(kSampleRate); done += kBuffer) {
            const std::size_t n = std::min(kBuffer, kSampleRate - done);
            std::fill(out.begin(), out.end(), 0.0f);
            for (int v = 0; v < kVoices; ++v) {
                const float* s = crowd.sounds[v].samples.data() + done;
                for (std::size_t i = 0; i < n; ++i) {
                    out[2 * i] += s[i] * left[v];
                    out[2 * i + 1] += s[i] * right[v];
                }
            }
            for (float& x : out) x = std::clamp(x, -1.0f, 1.0f);
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_SumLoop32Voices)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlayLatency(benchmark::State& state) {
    const Sound shot{.name = "shot", .samples = std::vector<float>(2000, 0.5f)};
    std::vector<float> out(2 * kBuffer);
    std::size_t worst = 0;
    for (auto _ : state) {
        Mixer mixer;
        worst = 0;
        for (std::size_t phase = 0; phase < kBuffer; phase += 7) {
            // The request comes `phase` frames into the buffer being played.
            mixer.Play(shot);
            mixer.Mix(out.data(), kBuffer);
            std::size_t first = kBuffer;
            for (std::size_t i = 0; i < kBuffer; ++i)
                if (out[2 * i] != 0 || out[2 * i + 1] != 0) {
                    first = i;
                    break;
                }
            worst = std::max(worst, (kBuffer - phase) + first);
            mixer.StopEffects();
            mixer.Mix(out.data(), kBuffer);
        }
    }
    state.counters["frames"] = static_cast<double>(worst);
    state.counters["buffer_frames"] = static_cast<double>(kBuffer);
}
BENCHMARK(BM_PlayLatency)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
