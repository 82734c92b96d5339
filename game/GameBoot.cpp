/*
 * Brings a World from empty to a playable first scene and remembers why when that fails. Boot
 * makes the World current, sets the content root and runs the start-up hooks before FirstScene
 * loads the scene, checks it and applies the settings. The reason for a failure lives in a service
 * of the World, where Problem reads it later. HeadlessGame wraps the same path with its own World
 * and clock.
 */
#include "game/GameBoot.h"

#include "engine/content/Resources.h"
#include "engine/core/LifecycleHooks.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneList.h"
#include "engine/storage/StoredSettings.h"
#include "game/GameAudio.h"
#include "game/GameController.h"
#include "game/GameSettings.h"
#include "tools/console/NimbelGUI.h"
#include "tools/levels/LevelManager.h"

namespace {

// Why the first scene holds no game to play, as FirstScene found it.
struct GameStart final : engine::WorldService {
    explicit GameStart(engine::World&) {}
    std::string problem;
};

// The first scene's file as messages name it, or its name.
std::string SceneFile(const engine::Scene& scene) {
    return scene.Path().empty() ? std::string(scene.Name()) : engine::Resources::DisplayName(scene.Path());
}

}  // namespace

engine::Scene& GameBoot::FirstScene(engine::World& world, const GameOptions& options) {
    world.Service<GameAudio>().Boot();
    // A reference into the service, so the scene loader and the checks below write straight to
    // what Problem reads. The first failure found is the one kept.
    std::string& problem = world.Service<GameStart>().problem;
    engine::Scene& scene = engine::SceneList::LoadFirstScene(world, &problem);
    if (!problem.empty())
        problem = "the game's first scene did not load: " + problem;
    else if (!world.FindFirst<GameController>())
        problem = SceneFile(scene) + ": /: the first scene holds no GameController: there is no game to play";
    else if (!world.FindFirst<PellkinTools::LevelManager::LevelManager>())
        problem = SceneFile(scene) + ": /: the first scene holds no LevelManager: there is no level to play";
    const GameSettings* settings = engine::Resources::Load<GameSettings>("GameSettings");
    // Without a GameSettings asset the options alone decide, and the console stays unless they
    // switch it off.
    if (!options.console || (settings && !settings->console))
        for (PellkinTools::Nimbel::NimbelGUI* console : world.FindAll<PellkinTools::Nimbel::NimbelGUI>())
            world.DestroyNow(&console->Host());
    // A positive option wins, then the settings, then 4: option 8 over settings 2 gives 8, and
    // option 0 gives 2.
    const int samples = options.multisample > 0 ? options.multisample : settings ? settings->multisample : 4;
    engine::RenderSystem::Of(world).Backend().Multisample(samples);
    return scene;
}

std::string GameBoot::Problem(engine::World& world) {
    // A failed start comes before a level error, since without a usable scene the level's state
    // explains nothing.
    if (const std::string& problem = world.Service<GameStart>().problem; !problem.empty()) return problem;
    // Registered once the scene is there, so the lookup is a reference read.
    const auto* manager = PellkinTools::LevelManager::LevelManager::Instance();
    if (manager && !manager->LoadError().empty()) return "the level did not load: " + manager->LoadError();
    return {};
}

engine::Scene& GameBoot::Boot(engine::World& world, const std::filesystem::path& contentRoot,
                              const GameOptions& options) {
    world.MakeCurrent();
    // Must precede the hooks, which read settings from the content.
    if (!contentRoot.empty()) engine::Resources::Root(contentRoot);
    engine::StartupHooks::RunAll();
    return FirstScene(world, options);
}

HeadlessGame::HeadlessGame(const std::filesystem::path& contentRoot, double firstFrame, const GameOptions& options)
    : m_world(std::make_unique<engine::World>()) {
    m_world->MakeCurrent();
    engine::Clock& clock = m_world->GetClock();
    // Real time reads the virtual clock, so it advances with the frames stepped and not with the
    // machine's time.
    clock.realTime = [&clock] { return clock.unscaledTime; };
    engine::ScreenState::Of(*m_world).Set(engine::ScreenInfo{});
    GameBoot::Boot(*m_world, contentRoot, options);
    m_world->Frame(firstFrame);
}

HeadlessGame::~HeadlessGame() {
    // Ended by hand because the member would otherwise be destroyed after this body, when the
    // stored settings are already closed.
    m_world.reset();
    engine::StoredSettings::CloseShared();
}
