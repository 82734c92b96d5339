/*
 * Plays one level frame by frame and gathers what happened into a report. PlayLevel owns the run:
 * it checks the report path, stores the level, starts the application and steps it until the
 * watcher has an outcome or a limit is reached. After each step RunWatcher samples the game
 * objects, so its figures come from comparing frames rather than from callbacks. Sound, haptic and
 * analytics totals are read only after shutdown, and the JSON is written last.
 */
#include "apps/tolm/autoplay/RunReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "apps/tolm/autoplay/AutoplayBot.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Scalar.h"
#include "engine/services/AnalyticsService.h"
#include "engine/services/EventFile.h"
#include "engine/services/Haptics.h"
#include "engine/storage/Files.h"
#include "engine/storage/StoredSettings.h"
#include "game/GameBoot.h"
#include "game/GameController.h"
#include "level/Door.h"
#include "level/EnemyController.h"
#include "level/LevelChunk.h"
#include "level/TolmLevel.h"
#include "player/PlayerController.h"

namespace autoplay {
namespace {

std::filesystem::path AnalyticsFile() {
    return engine::Files::PersistentDataDirectory() / engine::services::AnalyticsService::kFile;
}

// Taken before the run, this count serves as the index of the run's first own event.
std::size_t EventCount() { return engine::services::ReadEventFile(AnalyticsFile()).events.size(); }

// Whether `file` can take the report, tried before the level is played so
// that a run is not lost to a wrong path: an existing file is opened for
// appending (which changes nothing), a new one is created and removed again.
// Fills `why` when it cannot.
bool CanWriteReport(const std::string& file, std::string& why) {
    std::error_code ec;
    // The error_code overload reports a failure through ec instead of throwing. The answer has to
    // be taken before fopen, which creates a missing file.
    const bool existed = std::filesystem::exists(file, ec);
    std::FILE* out = std::fopen(file.c_str(), "a");
    if (!out) {
        why = std::strerror(errno);
        return false;
    }
    std::fclose(out);
    if (!existed) std::filesystem::remove(file, ec);
    return true;
}

bool WriteReport(const RunReport& report, const std::string& file) {
    const std::string text = ReportJson(report).dump(2) + "\n";
    if (file == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // fwrite may only fill a buffer, so a full disk or closed pipe can first show at the
        // flush.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            engine::Log::Error("Run report: could not write it to standard output");
            return false;
        }
        return true;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the rest of the text and sets the stream's fail state if that fails, so the
    // test has to come after it.
    out.close();
    if (!out) {
        engine::Log::Error("Run report: could not write " + file);
        return false;
    }
    return true;
}

}  // namespace

nlohmann::ordered_json ReportJson(const RunReport& r) {
    nlohmann::ordered_json j;
    j["outcome"] = r.outcome;
    // The key exists only for this outcome; readers of the JSON must not expect it otherwise.
    if (r.outcome == "error") j["error"] = r.error;
    j["level"] = r.level;
    j["storedLevelAfter"] = r.storedLevelAfter;
    j["gameTime"] = engine::ShortestDecimal(r.gameTime);
    j["frames"] = r.frames;
    j["kills"] = r.kills;
    j["shots"] = r.shots;
    j["health"] = r.health;
    j["doorsOpened"] = r.doorsOpened;
    j["enemiesSpawned"] = r.enemiesSpawned;
    j["wallSeconds"] = r.wallSeconds;
    j["loopSeconds"] = r.loopSeconds;
    j["analytics"] = r.analytics;
    j["sounds"] = r.sounds;
    j["haptics"] = r.haptics;
    return j;
}

// Call it once after every step, since shots are found by comparing with the previous call.
// Without a game or a current level it returns early and leaves the remaining figures as they
// were.
void RunWatcher::AfterFrame(engine::World& world) {
    if (!m_game) m_game = world.FindFirst<GameController>();
    GameController* game = m_game.Get();
    if (!game) return;
    // The outcome changes here only while it still reads "timeout", so the first victory or defeat
    // seen stands.
    if (m_report.outcome == "timeout") {
        if (game->gameState == GameState::Victory) m_report.outcome = "victory";
        if (game->gameState == GameState::Defeat) m_report.outcome = "defeat";
    }
    m_report.kills = game->killCount;
    if (PlayerController* player = game->player.Get()) {
        m_report.health = player->health.Value();
        // Every shot resets the cooldown to the full interval; in between
        // it only falls, and an interval is longer than a frame.
        if (m_sawPlayer && player->shootCooldown > m_lastCooldown + 1e-6f) ++m_report.shots;
        // A cooldown going from 0.02 to 0.30 counts as a shot, from 0.30 to 0.28 does not. The
        // first sight of the player only sets the baseline.
        m_lastCooldown = player->shootCooldown;
        m_sawPlayer = true;
    }
    TolmLevel* level = game->CurrentLevel();
    if (!level) return;
    int opened = 0;
    for (const engine::Ref<LevelChunk>& chunk : level->chunks)
        if (chunk && chunk->exitDoor && chunk->exitDoor->IsOpened()) ++opened;
    // The number of doors open now can fall, so the highest is kept: frames with 1, 2 and 1 open
    // doors report 2.
    m_report.doorsOpened = std::max(m_report.doorsOpened, opened);
    // Enemies come out of the chunks' spawners, so they live under the level.
    for (EnemyController* enemy : level->Host().GetAllInChildren<EnemyController>())
        m_enemies.insert(enemy->InstanceId());
    // The set keeps the ids of enemies that are gone, and one seen in many frames counts once.
    m_report.enemiesSpawned = static_cast<int>(m_enemies.size());
}

// Order matters throughout: the path check precedes the stored level, so a bad path changes no
// settings, and the level is stored before the application starts.
int PlayLevel(engine::AppOptions options, const RunSettings& settings, RunReport& report) {
    const auto wallStart = std::chrono::steady_clock::now();
    std::string why;
    if (!settings.reportFile.empty() && settings.reportFile != "-" && !CanWriteReport(settings.reportFile, why)) {
        std::fprintf(stderr, "tolm: --report: cannot write %s: %s\n", settings.reportFile.c_str(), why.c_str());
        return 1;
    }
    if (settings.level > 0 && !engine::StoredSettings::Shared().SetInt("level", settings.level)) {
        engine::Log::Error("Run report: could not store level " + std::to_string(settings.level) + " in " +
                           engine::StoredSettings::Shared().File().string());
        return 1;
    }
    // Counted before the application exists, so that events recorded during its start belong to
    // this run.
    const std::size_t eventsBefore = EventCount();
    // Switches off the application's own time limit; the loop below applies settings.gameSeconds
    // to game time instead. The frame limit stays in the options.
    options.seconds = -1;
    engine::Application app(options);
    app.FirstScene([game = settings.game](engine::World& world) { GameBoot::FirstScene(world, game); });
    app.Watch(GameBoot::Problem);
    if (!app.Start()) {
        std::fprintf(stderr, "tolm: %s\n", app.StartError().c_str());
        report.outcome = "error";
        report.error = app.StartError();
        report.level = settings.level > 0 ? settings.level : engine::StoredSettings::Shared().GetInt("level", 1);
        report.storedLevelAfter = engine::StoredSettings::Shared().GetInt("level", 1);
        report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        // The result is ignored because the failed start already makes the status 1.
        if (!settings.reportFile.empty()) WriteReport(report, settings.reportFile);
        return 1;
    }
    engine::World& world = app.GetWorld();
    engine::InputSystem& input = engine::InputSystem::Of(world);
    if (settings.autoplay) input.AddSource(std::make_unique<AutoplayBot>(world, options.seed.value_or(0)));

    RunWatcher watcher;
    int level = 0;
    const auto loopStart = std::chrono::steady_clock::now();
    while (!watcher.Ended()) {
        if (app.Options().frames >= 0 && app.FramesRun() >= app.Options().frames) break;
        // The tolerance absorbs rounding in the summed time: at 9.9999995 of 10 seconds the loop
        // stops rather than playing one more frame.
        if (settings.gameSeconds >= 0 && engine::Time::GameTime() + 1e-6 >= settings.gameSeconds) break;
        if (input.QuitRequested()) break;
        app.Step();
        // Leaves before the watcher looks, so the report keeps the figures of the last frame that
        // ran without an error.
        if (!app.RunError().empty()) break;
        watcher.AfterFrame(world);
        // The first non-zero level is kept, so a later change of the game's level does not relabel
        // the run.
        if (level == 0)
            if (GameController* game = world.FindFirst<GameController>()) level = game->level.Value();
    }
    const double loopSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - loopStart).count();
    // Replaces the whole struct, so fields the watcher does not fill must be set after this line.
    report = watcher.Report();
    report.loopSeconds = loopSeconds;
    report.level = level ? level : engine::StoredSettings::Shared().GetInt("level", 1);
    if (!app.RunError().empty()) {
        report.outcome = "error";
        report.error = app.RunError();
    }
    report.gameTime = engine::Time::GameTime();
    report.frames = app.FramesRun();
    // Asked to quit, Run steps no frame: it shuts down and gives the status.
    engine::Application::Quit();
    // The world belongs to app, which lives until this function returns, so its services can still
    // be asked for their counts below.
    const int status = app.Run();
    if (const auto* audio = world.FindService<engine::audio::Audio>())
        for (const auto& [name, count] : audio->Started()) report.sounds[name] = count;
    if (const auto* haptics = world.FindService<engine::services::Haptics>())
        for (auto kind : {engine::services::HapticKind::Success, engine::services::HapticKind::Failure,
                          engine::services::HapticKind::LightImpact, engine::services::HapticKind::MediumImpact})
            report.haptics[std::string(engine::services::ToString(kind))] = haptics->Played(kind);
    // A replay's verdict is a result too; standard output may hold the report.
    if (!app.ReplayVerdict().empty())
        std::fprintf(settings.reportFile == "-" ? stderr : stdout, "%s\n", app.ReplayVerdict().c_str());
    report.storedLevelAfter = engine::StoredSettings::Shared().GetInt("level", 1);
    // Read after the shutdown to include events written by then. With 12 events before and 15 now,
    // indices 12 to 14 are this run's.
    const engine::services::ReadEvents events = engine::services::ReadEventFile(AnalyticsFile());
    for (std::size_t i = eventsBefore; i < events.events.size(); ++i) report.analytics.push_back(events.events[i]);
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // A report that cannot be written turns even a successful run into status 1.
    if (!settings.reportFile.empty() && !WriteReport(report, settings.reportFile)) return 1;
    return status;
}

}  // namespace autoplay
