// Figures of the tween service, each beside its baseline:
//   tween.update  one frame's update of 64,000 running float tweens, per tween
//                 (through World::Frame on a world with one object), vs a
//                 bare loop advancing the same times and applying EaseValue
//                 with the same eases to the same floats. The tweens are the
//                 kind a game makes for many values: floats written in place,
//                 owned by an object whose liveness each update checks.
//   tween.update_function  the same through the getter/setter form, reported
//                 only, so the price of the std::function calls stays visible
//   tween.create  making and starting 10,000 float tweens (their first
//                 frame), per tween, vs making 10,000 getter/setter pairs as
//                 std::function and applying them once
//
// Both report the per-tween cost as a counter (ns_per_tween, us_per_tween)
// measured with a steady clock around the work only.

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"

namespace tween_bench {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60.0;

// The same values for both sides of a figure: tween i goes from 0 to
// End(i) over Duration(i) seconds with ease EaseOf(i), looping forever.
Ease EaseOf(int i) { return static_cast<Ease>(i % kEaseCount); }
float End(int i) { return static_cast<float>(1 + i % 100); }
float Duration(int i) { return 1.0f + 0.25f * static_cast<float>(i % 7); }

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// --- update ----------------------------------------------------------------------

constexpr int kUpdateCount = 64000;

// `inPlace`: floats written in place (owned by an object); otherwise through
// a getter and a setter.
void RunTweenUpdate(benchmark::State& state, bool inPlace) {
    World world;
    world.MakeCurrent();
    Tweens& tweens = Tweens::Of(world);
    SceneObject& owner = world.CreateObject("Owner");
    std::vector<float> values(kUpdateCount, 0.0f);
    for (int i = 0; i < kUpdateCount; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        TweenHandle h = inPlace ? tweens.Float(*v, End(i), Duration(i), &owner)
                                : tweens.Float([v] { return *v; }, [v](float x) { *v = x; }, End(i), Duration(i));
        h.Easing(EaseOf(i)).Loops(-1);
    }
    world.Frame(kFrame);  // they start here
    world.Frame(kFrame);
    if (tweens.ActiveCount() != kUpdateCount) {
        state.SkipWithError("tweens are not all running");
        return;
    }
    const auto t0 = Clock::now();
    for (auto _ : state) {
        world.Frame(kFrame);
        benchmark::ClobberMemory();
    }
    const double elapsed = Seconds(Clock::now() - t0);
    benchmark::DoNotOptimize(values.data());
    state.SetItemsProcessed(state.iterations() * kUpdateCount);
    state.counters["ns_per_tween"] = elapsed * 1e9 / (static_cast<double>(state.iterations()) * kUpdateCount);
}

void BM_TweenUpdate(benchmark::State& state) { RunTweenUpdate(state, true); }
void BM_TweenUpdateFunction(benchmark::State& state) { RunTweenUpdate(state, false); }
BENCHMARK(BM_TweenUpdateFunction)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TweenUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same floats, eases and durations: each frame advances every value's
// time (wrapping at the end of the loop), eases its progress and writes the
// value into a plain float array.
void BM_EaseLoop(benchmark::State& state) {
    struct Item {
        Ease ease;
        float start, end, duration, time;
    };
    std::vector<Item> items;
    items.reserve(kUpdateCount);
    for (int i = 0; i < kUpdateCount; ++i) items.push_back({EaseOf(i), 0.0f, End(i), Duration(i), 0.0f});
    std::vector<float> values(kUpdateCount, 0.0f);
    const float dt = static_cast<float>(kFrame);
    const auto t0 = Clock::now();
    for (auto _ : state) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            Item& it = items[i];
            it.time += dt;
            while (it.time >= it.duration) it.time -= it.duration;
            const float k = EaseValue(it.ease, it.time / it.duration);
            values[i] = it.start + (it.end - it.start) * k;
        }
        benchmark::ClobberMemory();
    }
    const double elapsed = Seconds(Clock::now() - t0);
    benchmark::DoNotOptimize(values.data());
    state.SetItemsProcessed(state.iterations() * kUpdateCount);
    state.counters["ns_per_tween"] = elapsed * 1e9 / (static_cast<double>(state.iterations()) * kUpdateCount);
}
BENCHMARK(BM_EaseLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// --- create ------------------------------------------------------------------------

constexpr int kCreateCount = 10000;

// Per iteration: 10,000 Float tweens made and started by the next frame (which
// also applies their first value); timed by hand, the clean-up (KillAll and a
// frame to drop them) left out.
void BM_TweenCreate(benchmark::State& state) {
    World world;
    world.MakeCurrent();
    Tweens& tweens = Tweens::Of(world);
    std::vector<float> values(kCreateCount, 0.0f);
    world.Frame(kFrame);
    double timed = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kCreateCount; ++i) {
            float* v = &values[static_cast<std::size_t>(i)];
            tweens.Float([v] { return *v; }, [v](float x) { *v = x; }, End(i), Duration(i)).Easing(EaseOf(i));
        }
        world.Frame(kFrame);
        benchmark::ClobberMemory();
        const double s = Seconds(Clock::now() - t0);
        timed += s;
        state.SetIterationTime(s);
        tweens.KillAll();
        world.Frame(kFrame);
    }
    state.counters["us_per_tween"] = timed * 1e6 / (static_cast<double>(state.iterations()) * kCreateCount);
}
BENCHMARK(BM_TweenCreate)->Unit(benchmark::kMicrosecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Per iteration: 10,000 getter/setter pairs made as std::function (the same
// lambdas), kept in vectors, and each setter called once with its end value.
void BM_FunctionCreate(benchmark::State& state) {
    std::vector<float> values(kCreateCount, 0.0f);
    std::vector<std::function<float()>> getters;
    std::vector<std::function<void(float)>> setters;
    double timed = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kCreateCount; ++i) {
            float* v = &values[static_cast<std::size_t>(i)];
            getters.emplace_back([v] { return *v; });
            setters.emplace_back([v](float x) { *v = x; });
        }
        for (int i = 0; i < kCreateCount; ++i) {
            const std::size_t u = static_cast<std::size_t>(i);
            setters[u](getters[u]() + End(i));
        }
        benchmark::ClobberMemory();
        const double s = Seconds(Clock::now() - t0);
        timed += s;
        state.SetIterationTime(s);
        getters = {};
        setters = {};
    }
    state.counters["us_per_tween"] = timed * 1e6 / (static_cast<double>(state.iterations()) * kCreateCount);
}
BENCHMARK(BM_FunctionCreate)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);

}  // namespace tween_bench

BENCHMARK_MAIN();
