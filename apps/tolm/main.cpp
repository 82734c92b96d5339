// tolm: the game's executable. Until the window backend exists it runs the
// headless loop, and says so.

#include <CLI/CLI.hpp>
#include <cstdio>

#include "apps/tolm/PrefsCommand.h"
#include "engine/app/Application.h"
#include "engine/content/CheckContent.h"
#include "engine/content/Resources.h"
#include "engine/scene/SceneList.h"
#include "engine/storage/Files.h"

namespace {

// --check-content DIR: one "FILE: PATH: MESSAGE" line a problem, then a summary.
int CheckContentCommand(const std::string& dir) {
    engine::ContentCheck check = engine::CheckContent(dir);
    for (const engine::ContentError& e : check.problems) std::printf("%s\n", e.Text().c_str());
    if (check.Ok()) {
        std::printf("%zu files, no problems\n", check.files);
        return 0;
    }
    std::printf("%zu files, %zu problem%s\n", check.files, check.problems.size(),
                check.problems.size() == 1 ? "" : "s");
    return 1;
}

}  // namespace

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
    std::string dataDir;
    cli.add_option("--data-dir", dataDir, "Keep settings and saves in DIR instead of ~/.local/share/tolm");
    std::string contentDir;
    cli.add_option("--content", contentDir, "Load the game's content from DIR instead of the installed content/")
        ->check(CLI::ExistingDirectory);
    PrefsCommand prefs(cli);
    std::string checkContent;
    cli.add_option("--check-content", checkContent,
                   "Check every content file under DIR (a content root), list the problems and exit: 1 if any");
    CLI11_PARSE(cli, argc, argv);

    if (!dataDir.empty()) engine::Files::PersistentDataDirectory(dataDir);
    if (!contentDir.empty()) engine::Resources::Root(contentDir);
    if (prefs.Chosen()) return prefs.Run();
    if (!checkContent.empty()) return CheckContentCommand(checkContent);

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
    app.FirstScene([](engine::World& world) { engine::SceneList::LoadFirstScene(world); });
    int status = app.Run();
    std::printf("tolm: %lld frames, %.2f s of game time\n", static_cast<long long>(app.FramesRun()),
                app.FramesRun() * engine::Application::kVirtualFrame);
    return status;
}
