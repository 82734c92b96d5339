// The game in a browser page (WebAssembly, WebGL2): the executable's window
// run, with the page's animation frames driving the loop. The page's address
// takes the few options a phone needs: `?autoplay` lets the bot play (on the
// virtual clock, 1/60 s a frame, as `tolm --autoplay`), `?virtualclock` runs
// on that clock without the bot, `seed=N` seeds the run and the bot's hand.
//
// Settings and saves live in /data, which the page's script keeps in
// IndexedDB (storage.js); the content is packed at /content. Each frame the
// page gets the state a test looks at in Module.tolmState.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <emscripten.h>
#include <memory>
#include <optional>
#include <string>

#include "apps/tolm/autoplay/AutoplayBot.h"
#include "engine/app/Application.h"
#include "engine/core/Screen.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/storage/Files.h"
#include "game/GameBoot.h"
#include "game/GameController.h"
#include "player/PlayerController.h"

namespace {

// The page address's query parameter `name`: its value, "" when it has none
// (`?autoplay`), nullopt when it is absent.
std::optional<std::string> QueryParameter(const char* name) {
    char* found = reinterpret_cast<char*>(EM_ASM_INT(
            {
                const value = new URLSearchParams(location.search).get(UTF8ToString($0));
                return value == null ? 0 : stringToNewUTF8(value);
            },
            name));
    if (!found) return std::nullopt;
    std::string value = found;
    std::free(found);
    return value;
}

struct WebGame {
    std::unique_ptr<engine::Application> app;
    bool shown = false;  // the first frame has been drawn
};

// Tells the page what a test or the page itself looks at: the frame count,
// the game's state, level and the hero's place in world units and in the
// screen's pixels (y up).
void Publish(WebGame& web) {
    engine::World& world = web.app->GetWorld();
    GameController* game = world.FindFirst<GameController>();
    PlayerController* player = game ? game->player.Get() : nullptr;
    engine::Vector3 hero, onScreen;
    if (player && player->mainBody) {
        hero = player->mainBody->Position();
        if (engine::Camera* camera = engine::Camera::Main()) onScreen = camera->WorldToScreen(hero);
    }
    const bool firstShown = !web.shown && web.app->FirstFrameSeconds() >= 0;
    web.shown |= firstShown;
    EM_ASM(
            {
                const s = Module.tolmState;
                s.frames = $0;
                s.gameState = $1;
                s.level = $2;
                s.heroX = $3;
                s.heroY = $4;
                s.heroScreenX = $5;
                s.heroScreenY = $6;
                s.screenWidth = $7;
                s.screenHeight = $8;
                if ($9) s.firstFrameMs = performance.now();
            },
            static_cast<double>(web.app->FramesRun()), game ? static_cast<int>(game->gameState) : -1,
            game ? game->level.Value() : 0, hero.x, hero.y, onScreen.x, onScreen.y, engine::Screen::Width(),
            engine::Screen::Height(), firstShown ? 1 : 0);
}

void Fail(const std::string& why) {
    std::fprintf(stderr, "tolm: %s\n", why.c_str());
    EM_ASM({ Module.tolmState.error = UTF8ToString($0); }, why.c_str());
}

void Frame(void* arg) {
    auto& web = *static_cast<WebGame*>(arg);
    web.app->Step();
    if (!web.app->RunError().empty()) {
        emscripten_cancel_main_loop();
        Fail(web.app->RunError());
        return;
    }
    Publish(web);
}

}  // namespace

int main() {
    EM_ASM({ Module.tolmState = {frames : 0}; });
    std::string why;
    if (!engine::Files::PersistentDataDirectory("/data", &why)) {
        Fail(why);
        return 1;
    }
    engine::AppOptions options;
    options.headless = false;
    options.contentRoot = "/content";
    const bool autoplay = QueryParameter("autoplay").has_value();
    std::optional<std::uint64_t> seed;
    if (auto text = QueryParameter("seed")) {
        char* end = nullptr;
        seed = std::strtoull(text->c_str(), &end, 10);
        if (text->empty() || *end) {
            Fail("seed=" + *text + ": expected a whole number");
            return 1;
        }
        options.seed = seed;
    }
    // The bot plays the run the desktop's --autoplay plays: one frame, 1/60 s.
    // `?virtualclock` asks for that clock alone (tests of play on machines
    // that draw far slower than a phone).
    if (autoplay || QueryParameter("virtualclock")) options.virtualClock = true;

    auto* web = new WebGame;  // lives as long as the page
    web->app = std::make_unique<engine::Application>(options);
    web->app->FirstScene([](engine::World& world) { GameBoot::FirstScene(world); });
    web->app->Watch(GameBoot::Problem);
    if (!web->app->Start()) {
        Fail(web->app->StartError());
        return 1;
    }
    if (autoplay) {
        engine::World& world = web->app->GetWorld();
        engine::InputSystem::Of(world).AddSource(std::make_unique<autoplay::AutoplayBot>(world, seed.value_or(0)));
    }
    emscripten_set_main_loop_arg(Frame, web, 0, true);
    return 0;
}
