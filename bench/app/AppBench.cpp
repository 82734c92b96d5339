// app.first_frame: start-up to the first frame shown, in a fresh process
// each time (forked before anything touches SDL or OpenGL, so the driver is
// loaded and the shaders compiled anew, as on a real start): the
// Application opens its window, input and renderer, runs its start-up
// hooks, builds a small lit scene and draws and presents its first frame.
// Offscreen (SDL's offscreen driver) and in a window on the display (where
// there is one). The time is read on the parent's clock from just before
// the fork.
//
// Also, without a figure: the replay state hash over a world of 500 objects
// whose components carry every kind of field (records and lists included).

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/EveryKind.h"
#include "engine/app/Application.h"
#include "engine/app/StateHash.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

namespace {

using tolm::bench::EveryKind;

using namespace engine;

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void BuildScene(World& world) {
    world.CreateScene("Bench", 0);
    SceneObject& eye = world.CreateObject("Camera");
    eye.GetTransform().Position({0, 0, -12});
    eye.Add<Camera>();
    world.CreateObject("Sun").Add<Light>();
    for (int i = 0; i < 40; ++i) {
        SceneObject& o = world.CreateObject("Shape");
        o.GetTransform().Position({static_cast<float>(i % 5) * 2 - 4, static_cast<float>(i / 5) * 2 - 7, 0});
        o.Add<Renderer>()->mesh = i % 2 ? PrimitiveMesh::Sphere : PrimitiveMesh::Cube;
    }
}

// Seconds to the first frame shown, or a negative number (with why) when
// the child could not show one.
double FirstFrame(bool offscreen, std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) {
        why = "pipe failed";
        return -1;
    }
    double start = Now();
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        AppOptions options;
        options.headless = false;
        options.offscreen = offscreen;
        options.frames = 1;
        double shown = -1;
        {
            Application app(options);
            app.FirstScene(BuildScene);
            if (app.Start()) {
                app.Step();
                shown = app.FirstFrameSeconds() >= 0 ? Now() - start : -1;
            }
            if (write(fds[1], &shown, sizeof shown) != sizeof shown) _exit(2);
        }
        _exit(0);
    }
    close(fds[1]);
    double shown = -1;
    if (read(fds[0], &shown, sizeof shown) != sizeof shown) why = "the child process died";
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (shown < 0 && why.empty()) why = offscreen ? "no frame was shown offscreen" : "no display to open a window on";
    return shown;
}

void Measure(benchmark::State& state, bool offscreen) {
    if (!offscreen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return state.SkipWithError("no display (DISPLAY and WAYLAND_DISPLAY are unset)");
    for (auto _ : state) {
        std::string why;
        double seconds = FirstFrame(offscreen, why);
        if (seconds < 0) return state.SkipWithError(why.c_str());
        state.SetIterationTime(seconds);
    }
}

void BM_FirstFrameOffscreen(benchmark::State& state) { Measure(state, true); }
void BM_FirstFrameWindowed(benchmark::State& state) { Measure(state, false); }

BENCHMARK(BM_FirstFrameOffscreen)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
BENCHMARK(BM_FirstFrameWindowed)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);

void BM_StateHash(benchmark::State& state) {
    World world;
    world.MakeCurrent();
    world.CreateScene("Bench", 0);
    SceneObject* previous = nullptr;
    for (int i = 0; i < 500; ++i) {
        SceneObject& o = world.CreateObject("Object" + std::to_string(i));
        o.GetTransform().Position({static_cast<float>(i), 0, 0});
        o.Add<EveryKind>()->target = previous;
        previous = &o;
    }
    const StateHashOptions options{{&EveryKind::StaticType()}, {}};
    for (auto _ : state) benchmark::DoNotOptimize(StateHash(world, options));
}
BENCHMARK(BM_StateHash)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
