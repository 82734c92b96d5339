#include "game/GameBoot.h"

#include "engine/content/Resources.h"
#include "engine/core/LifecycleHooks.h"
#include "engine/core/Screen.h"
#include "engine/scene/SceneList.h"
#include "engine/storage/StoredSettings.h"
#include "game/GameAudio.h"
#include "game/GameSettings.h"
#include "tools/console/NimbelGUI.h"

engine::Scene& GameBoot::FirstScene(engine::World& world, const GameOptions& options) {
    world.Service<GameAudio>().Boot();
    engine::Scene& scene = engine::SceneList::LoadFirstScene(world);
    const GameSettings* settings = engine::Resources::Load<GameSettings>("GameSettings");
    if (!options.console || (settings && !settings->console))
        for (PellkinTools::Nimbel::NimbelGUI* console : world.FindAll<PellkinTools::Nimbel::NimbelGUI>())
            world.DestroyNow(&console->Host());
    return scene;
}

engine::Scene& GameBoot::Boot(engine::World& world, const std::filesystem::path& contentRoot,
                              const GameOptions& options) {
    world.MakeCurrent();
    if (!contentRoot.empty()) engine::Resources::Root(contentRoot);
    engine::StartupHooks::RunAll();
    return FirstScene(world, options);
}

HeadlessGame::HeadlessGame(const std::filesystem::path& contentRoot, double firstFrame, const GameOptions& options)
    : m_world(std::make_unique<engine::World>()) {
    m_world->MakeCurrent();
    engine::Clock& clock = m_world->GetClock();
    clock.realTime = [&clock] { return clock.unscaledTime; };
    engine::ScreenState::Of(*m_world).Set(engine::ScreenInfo{});
    GameBoot::Boot(*m_world, contentRoot, options);
    m_world->Frame(firstFrame);
}

HeadlessGame::~HeadlessGame() {
    m_world.reset();
    engine::StoredSettings::CloseShared();
}
