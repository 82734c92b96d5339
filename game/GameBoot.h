#pragma once
// GameBoot: the one place the game starts. Everything between making a World
// and its first frame is here, so that the executable, the tests, the long
// run and the benchmarks all play the game the player gets.
//
// The executable's Application makes the World (with the content root of
// --content), runs the start-up hooks (the physics settings of the content,
// the publisher layer, the tools library's singletons and settings assets)
// and then hands over to FirstScene. A World that no Application runs goes
// through Boot, which does the same steps itself.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/World.h"

// What the command line changes in the game's start.
struct GameOptions {
    // Off (--no-console): the tweak console is left out whatever the
    // content's GameSettings say.
    bool console = true;
    // Samples per pixel (--msaa N), or 0 for what GameSettings say.
    int multisample = 0;
};

class GameBoot {
public:
    // The game's first scene: build index 0 of the content's build list (the
    // main scene: game controller, level, player, camera, HUD, the tweak
    // console). Start-up hooks must have run. What the executable gives
    // Application::FirstScene. The console is left out (its objects are
    // destroyed before the first frame, so none of it runs) when the
    // content's GameSettings switch it off or `options` do. The drawn frames
    // get the multisampling `options` or GameSettings ask for.
    static engine::Scene& FirstScene(engine::World& world, const GameOptions& options = {});

    // Why the game in `world` cannot go on, naming the file and the place,
    // or an empty text: the first scene did not load (no usable build list,
    // scene 0 broken or missing), it holds no game (no GameController or no
    // LevelManager), or the level asked for did not load. What the
    // executable watches (Application::Watch): constant time.
    static std::string Problem(engine::World& world);

    // The whole start in `world`, which becomes current: its content root
    // moves to `contentRoot` (unless empty), the start-up hooks run, then
    // FirstScene. The World's clock, screen and data directory are the
    // caller's (a test's fixture, the long run's headless loop).
    static engine::Scene& Boot(engine::World& world, const std::filesystem::path& contentRoot = {},
                               const GameOptions& options = {});
};

// The game in a World of its own, headless on the virtual clock (the real
// clock follows it, the screen is the default window's), booted by GameBoot
// with `options` and past its first frame: `tolm --headless` without the
// Application, for the long run and the benchmarks, which step frames of
// their own length. The persistent data directory is the caller's. On
// destruction the World ends (the libraries' process-wide state with it) and
// the stored settings close.
class HeadlessGame {
public:
    HeadlessGame(const std::filesystem::path& contentRoot, double firstFrame, const GameOptions& options = {});
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    engine::World& World() { return *m_world; }

private:
    std::unique_ptr<engine::World> m_world;
};
