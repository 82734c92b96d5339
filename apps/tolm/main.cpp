// tolm: the game's executable. A window by default; --headless runs the
// same loop without drawing, --offscreen draws without a display.

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "apps/tolm/BalanceCommand.h"
#include "apps/tolm/CliChecks.h"
#include "apps/tolm/DescribeCommand.h"
#include "apps/tolm/EventsCommand.h"
#include "apps/tolm/LogOptions.h"
#include "apps/tolm/PrefsCommand.h"
#include "apps/tolm/Replay.h"
#include "apps/tolm/SoundCommand.h"
#include "apps/tolm/Version.h"
#include "apps/tolm/autoplay/AutoplayCommand.h"
#include "engine/app/Application.h"
#include "engine/app/Sandbox.h"
#include "engine/content/CheckContent.h"
#include "engine/content/Resources.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/storage/Files.h"
#include "game/GameBoot.h"

namespace {

// The most frames --frames and --screenshot-frame take: 10^12 (over 500 years at 60 a second).
constexpr unsigned long long kMaxFrames = 1000000000000ULL;

// --check-content DIR: one "FILE: PATH: MESSAGE" line a problem, then a summary.
// Layer names come from the root's physics settings, which only a physics
// world reads; content names layers, so the check needs them first.
int CheckContentCommand(const std::string& dir) {
    // Kept apart from the content check's own problems, so that trouble in the layer settings is
    // also printed and counted, and alone is enough to fail the command.
    engine::ContentErrors layerErrors;
    const std::filesystem::path settingsFile = std::filesystem::path(dir) / "settings/physics.json";
    // When the settings do not load, the layer names stay as they were and the content check still
    // runs, so one call reports both kinds of problem.
    if (auto settings = engine::PhysicsSettings::Load(settingsFile, settingsFile.string(), layerErrors)) {
        engine::Layers::Reset();
        // Starts at 1, so layer 0 is never renamed from the settings; a layer with an empty name
        // there is skipped too.
        for (int i = 1; i < engine::Layers::kCount; ++i)
            if (!settings->layerNames[static_cast<std::size_t>(i)].empty())
                engine::Layers::Name(i, settings->layerNames[static_cast<std::size_t>(i)]);
    }
    // Has to come after the naming above, since content is checked against the layer names in
    // force at this moment.
    engine::ContentCheck check = engine::CheckContent(dir);
    for (const engine::ContentError& e : layerErrors) std::printf("%s\n", e.Text().c_str());
    for (const engine::ContentError& e : check.problems) std::printf("%s\n", e.Text().c_str());
    if (check.Ok() && layerErrors.empty()) {
        std::printf("%zu files, no problems\n", check.files);
        return 0;
    }
    // Both lists count: two content problems and one layer error end in "3 problems", a single one
    // of either kind in "1 problem".
    const std::size_t problems = check.problems.size() + layerErrors.size();
    std::printf("%zu files, %zu problem%s\n", check.files, problems, problems == 1 ? "" : "s");
    return 1;
}

// --sandbox list: the scenes, one a line.
void ListSandbox() {
    // Name and summary are printed by explicit length, so neither needs a terminating zero. The
    // name is padded to 12 columns ("audio" gets seven spaces after it) and a longer one is
    // printed whole, pushing its summary right.
    for (const engine::SandboxScene& s : engine::Sandbox::All())
        std::printf("  %-12.*s %.*s\n", static_cast<int>(s.name.size()), s.name.data(),
                    static_cast<int>(s.summary.size()), s.summary.data());
}

// "tolm" and the subcommands the command line reached ("tolm prefs get"):
// who refused it, and whose --help to see.
std::string CommandName(const CLI::App& cli) {
    std::string name = "tolm";
    // Each step goes down to the last subcommand parsed at that level and stops at an app that has
    // none below it. With "tolm prefs get" the name grows from "tolm" to "tolm prefs" to "tolm
    // prefs get"; with no subcommand it stays "tolm".
    for (const CLI::App* app = &cli; !app->get_subcommands().empty();) {
        app = app->get_subcommands().back();
        name += " " + app->get_name();
    }
    return name;
}

// "540x960" → (540, 960).
std::string ParseResolution(const std::string& text, engine::AppOptions& options) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    // `rest` is there to catch trailing text: "540x960" converts exactly three items, "540x960p"
    // four and "540x" two, so only the first passes. Each side must lie in 1 to 16384.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w < 1 || h < 1 ||
        w > 16384 || h > 16384)
        return "expected WIDTHxHEIGHT in pixels, such as 540x960";
    // Written only once everything has passed, so refused text leaves `options` as it was. The
    // empty string returned means success, as CLI11 expects of a check.
    options.width = w;
    options.height = h;
    return {};
}

// The executable's body: parses the command line and runs what it asks for.
// Returns the exit status.
int RunTolm(int argc, char** argv) {
    CLI::App cli{"Tolm: climb the tower by firing downwards."};
    // Many options below are bound straight to fields of this object, so the parse writes into it.
    // Values that need a decision first (headless, seed, resolution) go to locals and are copied
    // over after the parse.
    engine::AppOptions options;
    bool headless = false;
    std::uint64_t seed = 0;
    cli.add_flag("--headless", headless, "Run without a window or drawing, on the virtual clock (1/60 s a frame)");
    bool offscreen = false;
    cli.add_flag("--offscreen", offscreen,
                 "Draw without a display, through SDL's offscreen driver (Mesa), on the virtual clock");
    std::string resolution;
    cli.add_option("--resolution", resolution,
                   "Window (or headless screen) size in pixels, WIDTHxHEIGHT (default 540x960)")
            ->check([](const std::string& v) {
                // The check only wants the verdict, so it parses into a throwaway object; the real
                // options get the size after the parse.
                engine::AppOptions scratch;
                return ParseResolution(v, scratch);
            });
    cli.add_flag("--fullscreen", options.fullScreen, "Fill the display");
    cli.add_option("--screenshot", options.screenshotFile,
                   "Save frame --screenshot-frame as a PNG (opaque, right way up) and, without --frames or "
                   "--seconds, stop there");
    // The option's handle is kept because the value alone cannot tell a frame the user asked for
    // from the default.
    auto* shotFrame = cli.add_option("--screenshot-frame", options.screenshotFrame,
                                     "The frame --screenshot saves (default: the last of --frames, else 1)")
                              ->check(cli_checks::WholeNumber("a whole number of frames", 1, kMaxFrames, "1 to 10^12"));
    cli.add_option("--input", options.inputFile,
                   "Play the input of FILE: an input timeline, or a replay (as --record writes) without its checks")
            ->check(CLI::ExistingFile);
    cli.add_option("--record", options.recordFile,
                   "Write this run to FILE as a replay: seed, stored level, content hash, input, state hashes");
    cli.add_option("--replay", options.replayFile,
                   "Play the replay FILE again and check its state hash every 60 frames; exit status 1 if it drifts")
            ->check(CLI::ExistingFile);
    cli.add_option("--audio-out", options.audioOut,
                   "Write the sound of the run to FILE.wav (in step with the run's clock) instead of the audio "
                   "device");
    std::string sandbox;
    cli.add_option("--sandbox", sandbox, "Run the sandbox scene NAME instead of the game ('list' lists them)")
            ->check(CLI::Validator(
                    [](const std::string& name) -> std::string {
                        if (name == "list" || engine::Sandbox::Find(name)) return {};
                        return "expected a sandbox scene (tolm --sandbox list names them), got '" + name + "'";
                    },
                    "", "SandboxScene"));
    cli.add_option("--frames", options.frames, "Stop after N frames")
            ->check(cli_checks::WholeNumber("a whole number of frames", 0, kMaxFrames, "0 to 10^12"));
    cli.add_option("--seconds", options.seconds,
                   "Stop after S seconds of unscaled time (of game time with --autoplay, --level or --report)")
            ->check(cli_checks::Number("a number of seconds from 0 to 10^9", 0, 1e9, true));
    auto* seedOption = cli.add_option("--seed", seed, "Seed the engine-wide random generator")
                               ->check(cli_checks::WholeNumber("a whole-number seed", 0, UINT64_MAX, "0 to 2^64-1"));
    std::string dataDir;
    cli.add_option("--data-dir", dataDir, "Keep settings and saves in DIR instead of ~/.local/share/tolm")
            ->check(cli_checks::NotEmpty("a data directory"));
    bool noConsole = false;
    cli.add_flag("--no-console", noConsole,
                 "Leave the tweak console out of the game (its opener, the ` key and the three-finger tap), as a "
                 "release does");
    int multisample = 0;
    cli.add_option("--msaa", multisample,
                   "Draw with N samples per pixel (1 turns multisampling off; default: the content's GameSettings, 4)")
            ->check(cli_checks::WholeNumber("a number of samples", 1, 16, "1 to 16"));
    std::string contentDir;
    cli.add_option("--content", contentDir, "Load the game's content from DIR instead of the installed content/")
            ->check(CLI::ExistingDirectory);
    // The command objects take `cli` here, ahead of the parse, and are asked afterwards whether
    // they were chosen; one made after the parse could not take part in it.
    autoplay::AutoplayCommand autoplayRun(cli);
    PrefsCommand prefs(cli);
    EventsCommand events(cli);
    DescribeCommand describe(cli);
    BalanceCommand balanceRuns(cli);
    SoundCommand sound(cli);
    std::string checkContent;
    cli.add_option("--check-content", checkContent,
                   "Check every content file under DIR (a content root), list the problems and exit: 1 if any")
            ->check(cli_checks::NotEmpty("a content directory"));
    cli.set_version_flag("--version", std::string(VersionText()), "Print the version and the commit built from");
    LogOptions logging(cli);
    // A usage error is one line on standard error and exit status 2.
    cli.failure_message(
            [&cli](const CLI::App*, const CLI::Error& e) { return cli_checks::UsageText(CommandName(cli), e.what()); });
    try {
        // CLI11 also reports --help and --version by throwing. For those `exit` prints the text
        // and returns 0; any other refusal gets the usage status in place of CLI11's own code.
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e) == 0 ? 0 : cli_checks::kUsageStatus;
    }

    // Tools say what they do at info; the game only what goes wrong.
    logging.Apply(cli.get_subcommands().empty() && checkContent.empty() ? engine::LogKind::Warning
                                                                        : engine::LogKind::Info);
    // Comes before every command below, so that those working on stored data already find the
    // chosen directory in use.
    if (!dataDir.empty() && !cli_checks::UseDataDirectory(dataDir, "tolm")) return 1;
    options.contentRoot = contentDir;
    // The first match wins and returns, so the order of these tests is the order of precedence: a
    // subcommand given along with --check-content runs and the check does not.
    if (prefs.Chosen()) return prefs.Run();
    if (events.Chosen()) return events.Run();
    if (describe.Chosen()) return describe.Run();
    if (sound.Chosen())
        return sound.Run(contentDir.empty() ? engine::Resources::DefaultRoot() : std::filesystem::path(contentDir));
    if (balanceRuns.Chosen())
        return balanceRuns.Run(contentDir.empty() ? engine::Resources::DefaultRoot()
                                                  : std::filesystem::path(contentDir),
                               logging.ForChild());
    if (!checkContent.empty()) return CheckContentCommand(checkContent);

    // Tests whether the option was given, not its value, so --seed 0 is a real seed and differs
    // from giving none.
    if (*seedOption) options.seed = seed;
    GameReplayHashing(options);
    // The message can be ignored here: the same text already passed the option's check during the
    // parse.
    if (!resolution.empty()) ParseResolution(resolution, options);
    if (sandbox == "list") {
        ListSandbox();
        return 0;
    }
    // Neither flag is wrong by itself, so this can only be judged after the parse. --sandbox list
    // has returned by now and is not affected.
    if (headless && offscreen)
        return cli_checks::UsageError("tolm", "--headless draws nothing and --offscreen draws without a display: "
                                              "choose one");
    options.headless = headless;
    options.offscreen = offscreen;
    // With --screenshot and --frames 300 the picture is of frame 300, unless --screenshot-frame
    // names another.
    if (!options.screenshotFile.empty() && !*shotFrame && options.frames > 0) options.screenshotFrame = options.frames;
    // A negative limit means none was given. The run then ends at the frame it saves; with
    // --seconds 5 it goes on to that limit instead. This and the line above cannot both apply,
    // since one needs positive `frames` and the other negative.
    if (!options.screenshotFile.empty() && options.frames < 0 && options.seconds < 0)
        options.frames = options.screenshotFrame;

    const GameOptions game{.console = !noConsole, .multisample = multisample};
    // Placed after the options are settled, so an autoplay run gets the same seed, size and
    // screenshot rules as a plain one.
    if (autoplayRun.Chosen()) return autoplayRun.Run(options, game, sandbox);

    engine::Application app(options);
    // The scene functions are handed over before `Run` and capture their values by copy, so they
    // do not depend on these locals. Only the game is watched for problems; a sandbox scene runs
    // without that.
    if (!sandbox.empty())
        app.FirstScene([sandbox](engine::World& world) { engine::Sandbox::Load(world, sandbox); });
    else {
        app.FirstScene([game](engine::World& world) { GameBoot::FirstScene(world, game); });
        app.Watch(GameBoot::Problem);
    }
    int status = app.Run();
    // A run that did not start has no frames to sum up, so only the reason is printed, on standard
    // error.
    if (!app.StartError().empty()) {
        std::fprintf(stderr, "tolm: %s\n", app.StartError().c_str());
        return status;
    }
    std::printf("tolm: %lld frames, %.2f s of game time", static_cast<long long>(app.FramesRun()),
                engine::Time::GameTime());
    // A negative time means there is no first frame to report, and that part is left out. Seconds
    // become milliseconds: 0.25 prints as 250 ms.
    if (app.FirstFrameSeconds() >= 0)
        std::printf("; first frame shown %.0f ms after start-up", app.FirstFrameSeconds() * 1000);
    std::printf("\n");
    if (!app.ReplayVerdict().empty()) std::printf("%s\n", app.ReplayVerdict().c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // The status is held back until the output is known to have arrived: the flush forces out what
    // is still buffered, and `ferror` remembers a write that failed earlier in the run.
    const int status = RunTolm(argc, argv);
    // What a command prints is its result: a list, a report, the problems
    // found. When standard output could not take it (a full disk, a closed
    // pipe) the run failed, whatever the command itself returned.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tolm: cannot write standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}
