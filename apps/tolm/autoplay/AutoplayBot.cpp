#include "apps/tolm/autoplay/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/GameController.h"
#include "level/Door.h"
#include "level/EnemyController.h"
#include "level/LevelChunk.h"
#include "level/TolmLevel.h"
#include "player/PlayerController.h"

namespace autoplay {
namespace {

using engine::InputEvent;
using engine::InputEventType;
using engine::Vector2;
using engine::Vector3;

// Pixels kept clear of the screen's edges, so that a press lands on the
// play area and never on the edge of the HUD.
constexpr float kEdgeMargin = 40;
// How far below a closed door the body hovers (world units): high enough
// for the chunk's spawners to have started, low enough to stay clear of
// the door's blocker.
constexpr float kHoverGap = 3.5f;
// Seconds of the current climb speed looked ahead when deciding to release.
constexpr float kLookAhead = 0.35f;
// Steering: sideways aim per unit off the door's axis and per unit/s of
// sideways speed, and the most sideways the aim may lean.
constexpr float kSteerOffset = 0.45f;
constexpr float kSteerSpeed = 0.12f;
constexpr float kSteerLimit = 0.8f;
// Of the gun's reach, the part the bot trusts (shots at the very end miss).
constexpr float kReachShare = 0.9f;
// Seconds of shooting at one enemy before giving up on it (it hugs the
// player, so the muzzle is past it, or a wall is in the way), and how long
// it is then left alone while the bot climbs clear.
constexpr float kPatience = 1.5f;
constexpr float kGiveUpFor = 2.0f;

// Mixed into the run's seed so that the hand's numbers do not repeat the
// game's own sequence for the same seed.
constexpr std::uint64_t kHandStream = 0x68616e64ull;  // "hand"

float Distance2D(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Where the ray from `from` along `dir` (screen pixels) leaves the screen
// shrunk by the margin; `from` itself when it is outside already.
Vector2 ToScreenEdge(Vector2 from, Vector2 dir, float width, float height) {
    const float lo = kEdgeMargin, hiX = width - kEdgeMargin, hiY = height - kEdgeMargin;
    from.x = std::clamp(from.x, lo, std::max(lo, hiX));
    from.y = std::clamp(from.y, lo, std::max(lo, hiY));
    float t = std::numeric_limits<float>::max();
    if (dir.x > 1e-6f) t = std::min(t, (hiX - from.x) / dir.x);
    if (dir.x < -1e-6f) t = std::min(t, (lo - from.x) / dir.x);
    if (dir.y > 1e-6f) t = std::min(t, (hiY - from.y) / dir.y);
    if (dir.y < -1e-6f) t = std::min(t, (lo - from.y) / dir.y);
    if (t == std::numeric_limits<float>::max() || t < 0) t = 0;
    return {from.x + dir.x * t, from.y + dir.y * t};
}

bool OnScreen(const Vector3& s, float width, float height) {
    return s.z > 0 && s.x >= 0 && s.x <= width && s.y >= 0 && s.y <= height;
}

// A door still needs kills while its counter is on screen (an opened door
// hides it); without a counter the leaves tell, which the open flag mirrors.
bool LooksClosed(const Door& door) {
    if (door.canvas) return door.canvas->ActiveInHierarchy();
    return !door.IsOpened();
}

// A door the player has been through: shut again with its counter hidden.
bool Passed(const Door& door) { return door.IsClosed() && !LooksClosed(door); }

// `v` turned by `angle` radians.
Vector2 Rotated(Vector2 v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// `from` moved towards `to` by at most `step`.
Vector2 MovedTowards(Vector2 from, Vector2 to, float step) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float d = std::hypot(dx, dy);
    if (d <= step || d <= 0) return to;
    return {from.x + dx * (step / d), from.y + dy * (step / d)};
}

}  // namespace

Hand Hand::FromSeed(std::uint64_t seed) {
    engine::RandomGenerator random(seed ^ kHandStream);
    Hand hand;
    hand.reaction = random.Range(0.25f, 0.40f);
    hand.fingerSpeed = random.Range(1.2f, 2.0f);
    hand.aimError = random.Range(0.02f, 0.05f);
    hand.tremorPeriod = random.Range(0.2f, 0.4f);
    return hand;
}

AutoplayBot::AutoplayBot(engine::World& world, std::uint64_t seed)
    : m_world(&world), m_random(seed ^ kHandStream ^ 1), m_hand(Hand::FromSeed(seed)) {}

float AutoplayBot::DrawAimError() {
    // The sum of three uniform draws on [-1, 1] has a spread of exactly 1.
    const float sum = m_random.Range(-1.0f, 1.0f) + m_random.Range(-1.0f, 1.0f) + m_random.Range(-1.0f, 1.0f);
    return sum * m_hand.aimError;
}

void AutoplayBot::Pump(std::int64_t frame, std::vector<InputEvent>& out) {
    if (!m_game) m_game = m_world->FindFirst<GameController>();
    GameController* game = m_game.Get();
    engine::Camera* camera = engine::Camera::Main();
    PlayerController* player = game ? game->player.Get() : nullptr;
    if (!game || !camera || !player || !player->mainBody || !player->upperArm) return;

    auto release = [&] {
        if (!m_pressing) return;
        out.push_back(InputEvent::Mouse(InputEventType::MouseUp, m_pointer));
        m_pressing = false;
    };
    if (game->gameState != GameState::Home && game->gameState != GameState::Playing) {
        release();
        m_havePrevious = false;
        return;
    }

    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    const Vector3 body = player->mainBody->Position();
    const Vector3 shoulder = player->upperArm->Position();
    const float dt = engine::Time::DeltaTime();
    m_seconds += dt;
    // The body's speed as seen from one frame to the next.
    Vector3 speed;
    if (m_havePrevious && frame > m_previousFrame && dt > 0)
        speed = (body - m_previousBody) * (1.0f / (dt * static_cast<float>(frame - m_previousFrame)));
    m_previousBody = body;
    m_previousFrame = frame;
    m_havePrevious = true;

    // The enemy to shoot: the one already aimed at while it lives, is on
    // screen and within the gun's reach, until the bot loses patience with
    // it; else the nearest such enemy once the hand's reaction time has
    // passed since it came into sight and since the last target was lost
    // (one enemy at a time, as a person would take them).
    if (m_targetId != 0 && m_seconds - m_targetSince > kPatience) {
        if (auto seen = m_seen.find(m_targetId); seen != m_seen.end())
            seen->second.ignoredUntil = m_seconds + kGiveUpFor;
        m_lostAt = m_seconds;
        m_targetId = 0;
    }
    const EnemyController* target = nullptr;
    Vector3 targetScreen;
    const float reach = player->shootDistance * kReachShare;
    float nearest = reach;
    TolmLevel* level = game->CurrentLevel();
    if (!level) return;
    const EnemyController* kept = nullptr;
    Vector3 keptScreen;
    m_seenNext.clear();
    // Enemies come out of the chunks' spawners, so they live under the level.
    for (EnemyController* enemy : level->Host().GetAllInChildren<EnemyController>()) {
        if (enemy->state != EnemyState::Alive) continue;
        const Vector3 at = enemy->Host().GetTransform().Position();
        const Vector3 screen = camera->WorldToScreen(at);
        if (!OnScreen(screen, width, height)) continue;
        const auto seen = m_seen.find(enemy->InstanceId());
        const Sighting sighting = seen == m_seen.end() ? Sighting{m_seconds, 0} : seen->second;
        m_seenNext[enemy->InstanceId()] = sighting;
        const float d = Distance2D(at, shoulder);
        if (d >= reach) continue;
        if (enemy->InstanceId() == m_targetId) {
            kept = enemy;
            keptScreen = screen;
        }
        if (m_seconds < sighting.ignoredUntil) continue;
        if (m_seconds - std::max(sighting.since, m_lostAt) < m_hand.reaction) continue;
        if (d < nearest) {
            nearest = d;
            target = enemy;
            targetScreen = screen;
        }
    }
    m_seen.swap(m_seenNext);
    if (kept) {
        target = kept;
        targetScreen = keptScreen;
    } else if (m_targetId != 0) {
        m_lostAt = m_seconds;
        m_targetId = 0;
    }

    // The next door: the lowest one not yet passed.
    const Door* door = nullptr;
    Vector3 doorAt;
    for (const engine::Ref<LevelChunk>& chunk : level->chunks) {
        Door* d = chunk ? chunk->exitDoor.Get() : nullptr;
        if (!d) continue;
        const Vector3 at = d->Host().GetTransform().Position();
        if (Passed(*d)) continue;
        if (!door || at.y < doorAt.y) {
            door = d;
            doorAt = at;
        }
    }

    bool press = true;
    Vector2 aim;
    const Vector3 shoulderScreen = camera->WorldToScreen(shoulder);
    if (target && game->gameState == GameState::Playing) {
        // A new target, or the hand moved on: the aim lands somewhere else
        // around the target.
        if (target->InstanceId() != m_targetId) {
            m_targetId = target->InstanceId();
            m_targetSince = m_seconds;
            m_nextTremor = m_seconds;
        }
        if (m_seconds >= m_nextTremor) {
            m_aimOffset = DrawAimError();
            m_nextTremor = m_seconds + m_hand.tremorPeriod;
        }
        const Vector2 from{shoulderScreen.x, shoulderScreen.y};
        const Vector2 off = Rotated({targetScreen.x - from.x, targetScreen.y - from.y}, m_aimOffset);
        aim = {std::clamp(from.x + off.x, 1.0f, width - 1), std::clamp(from.y + off.y, 1.0f, height - 1)};
    } else {
        const float doorX = door ? doorAt.x : 0.0f;
        if (door && LooksClosed(*door) && game->gameState == GameState::Playing) {
            const float ceiling = doorAt.y - kHoverGap;
            if (body.y + speed.y * kLookAhead > ceiling) press = false;
        }
        float lean = (body.x - doorX) * kSteerOffset + speed.x * kSteerSpeed;
        lean = std::clamp(lean, -kSteerLimit, kSteerLimit);
        const float length = std::hypot(lean, 1.0f);
        aim = ToScreenEdge({shoulderScreen.x, shoulderScreen.y}, {lean / length, -1.0f / length}, width, height);
    }

    if (!press) {
        release();
        return;
    }
    if (!m_pressing) {
        // A finger off the glass lands where it is wanted.
        out.push_back(InputEvent::Mouse(InputEventType::MouseDown, aim));
        m_pressing = true;
    } else if (aim = MovedTowards(m_pointer, aim, m_hand.fingerSpeed * height * dt);
               aim.x != m_pointer.x || aim.y != m_pointer.y) {
        out.push_back(InputEvent::Mouse(InputEventType::MouseMove, aim));
    }
    m_pointer = aim;
}

}  // namespace autoplay
