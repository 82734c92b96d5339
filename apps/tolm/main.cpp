// tolm: the game's executable. Until the window backend exists it runs the
// headless loop, and says so.

#include <CLI/CLI.hpp>
#include <cstdio>

#include "engine/app/Application.h"

int main(int argc, char** argv) {
    CLI::App cli{"Tolm: climb the tower by firing downwards."};
    engine::AppOptions options;
    bool headless = false;
    std::uint64_t seed = 0;
    cli.add_flag("--headless", headless, "Run without a window or drawing, on the virtual clock (1/60 s a frame)");
    cli.add_option("--frames", options.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--seconds", options.seconds, "Stop after S seconds of unscaled time")
        ->check(CLI::NonNegativeNumber);
    auto* seedOption = cli.add_option("--seed", seed, "Seed the engine-wide random generator");
    CLI11_PARSE(cli, argc, argv);

    if (*seedOption) options.seed = seed;
    options.headless = true;
    if (!headless) {
        std::printf("tolm: no window yet; running the headless loop instead");
        if (options.frames < 0 && options.seconds < 0) {
            options.frames = 600;
            std::printf(" for 600 frames (--frames N to change)");
        }
        std::printf("\n");
    }

    engine::Application app(options);
    int status = app.Run();
    std::printf("tolm: %lld frames, %.2f s of game time\n", static_cast<long long>(app.FramesRun()),
                app.FramesRun() * engine::Application::kVirtualFrame);
    return status;
}
