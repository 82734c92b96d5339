#include "game/GameBoot.h"

#include "engine/content/Resources.h"
#include "engine/core/LifecycleHooks.h"
#include "engine/core/Screen.h"
#include "engine/scene/SceneList.h"
#include "engine/storage/StoredSettings.h"

engine::Scene& GameBoot::FirstScene(engine::World& world) { return engine::SceneList::LoadFirstScene(world); }

engine::Scene& GameBoot::Boot(engine::World& world, const std::filesystem::path& contentRoot) {
    world.MakeCurrent();
    if (!contentRoot.empty()) engine::Resources::Root(contentRoot);
    engine::StartupHooks::RunAll();
    return FirstScene(world);
}

HeadlessGame::HeadlessGame(const std::filesystem::path& contentRoot, double firstFrame)
    : m_world(std::make_unique<engine::World>()) {
    m_world->MakeCurrent();
    engine::Clock& clock = m_world->GetClock();
    clock.realTime = [&clock] { return clock.unscaledTime; };
    engine::ScreenState::Of(*m_world).Set(engine::ScreenInfo{});
    GameBoot::Boot(*m_world, contentRoot);
    m_world->Frame(firstFrame);
}

HeadlessGame::~HeadlessGame() {
    m_world.reset();
    engine::StoredSettings::CloseShared();
}
