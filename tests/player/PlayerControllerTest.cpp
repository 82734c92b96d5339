// The player: the firing cadence and its recoil, aiming that has no
// direction, presses that land on the UI, the speed ellipse, hits with their
// invulnerability window and death, and shots that a wall stops.

#include "player/PlayerController.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/services/Haptics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "game/GameController.h"
#include "game/GameFeel.h"
#include "level/EnemyController.h"
#include "player/CameraSystem.h"
#include "tests/support/TestWorld.h"
#include "tools/input/TouchInputHandler.h"
#include "tools/input/TouchManagerSettings.h"
#include "tools/input/VirtualJoystick.h"

namespace {

using engine::InputEvent;
using engine::InputEventType;
using engine::RigidBody;
using engine::Vector2;
using engine::Vector3;
using engine::services::HapticKind;

// Records the main body's velocity after every frame's updates (it is
// created after the player, so it runs after it).
class VelocityProbe : public engine::Component {
    TOLM_CLASS(VelocityProbe, engine::Component)
public:
    engine::Ref<RigidBody> body;
    std::vector<Vector3> velocities;

protected:
    // A missing body is recorded as zero velocity, so there is one entry for each update and an
    // entry's index can stand for its frame.
    void Update() override { velocities.push_back(body ? body->Velocity() : Vector3()); }
};
TOLM_REFLECT(VelocityProbe, "player_test.VelocityProbe") {}

class PlayerControllerTest : public tolm::testing::TestWorld {
protected:
    // Building is kept apart from the constructor so that a test can call Build again after
    // RebuildWorld, which it must do before using player or probe.
    PlayerControllerTest() { Build(); }

    // A camera 10 units in front of the play plane, and a player whose
    // bodies float (no gravity) and carry no collider, so that only the
    // game's forces move them and rays never meet the player itself.
    void Build() {
        engine::SceneObject& cameraObject = Make("Camera");
        cameraObject.GetTransform().Position({0, 0.5f, -10});
        cameraObject.Add<engine::Camera>()->isMain = true;

        engine::SceneObject& root = Make("Player");
        // Inactive while it is put together and switched on only once the controller's references
        // are assigned, so the controller does not start half wired.
        root.SetActive(false);
        root.GetTransform().Position({0, 0, 0.5f});
        engine::SceneObject& torso = Make("Body", &root);
        auto* body = torso.Add<RigidBody>();
        body->useGravity = false;
        engine::SceneObject& shoulder = Make("UpperArm", &root);
        shoulder.GetTransform().LocalPosition({0, 0.5f, 0});
        auto* upper = shoulder.Add<RigidBody>();
        // Kinematic, so the arm stays where the controller puts it instead of being moved by
        // forces. The recoil is therefore read from the main body alone.
        upper->isKinematic = true;
        engine::SceneObject& forearm = Make("LowerArm", &shoulder);
        forearm.GetTransform().LocalPosition({0, 0.5f, 0});
        auto* lower = forearm.Add<RigidBody>();
        lower->isKinematic = true;
        engine::SceneObject& muzzleObject = Make("Muzzle", &forearm);
        // Each joint sits 0.5 above the one before, so at rest the muzzle is at a world height of
        // 1.5, one unit from the shoulder.
        muzzleObject.GetTransform().LocalPosition({0, 0.5f, 0});
        engine::SceneObject& barObject = Make("HealthBar", &root);
        auto* fill = Make("Fill", &barObject).Add<engine::Image>();
        fill->FillAmount(1);

        player = root.Add<PlayerController>();
        player->mainBody = body;
        player->upperArm = upper;
        player->lowerArm = lower;
        player->muzzle = &muzzleObject.GetTransform();
        player->shootLine = root.Add<engine::LineRenderer>();
        player->healthbarParent = &barObject.GetTransform();
        player->healthbarForeground = fill;
        // So wide that the speed limit does not trim a recoil of 100 or 200. The test of the limit
        // sets its own values.
        player->maxSpeed = {1e6f, 1e6f};
        root.SetActive(true);

        probe = Make("Probe").Add<VelocityProbe>();
        probe->body = body;
    }

    RigidBody& Body() { return *player->mainBody; }
    Vector3 ShoulderOnScreen() {
        return engine::Camera::Main()->WorldToScreen(player->upperArm->HostTransform().Position());
    }
    void Mouse(InputEventType type, Vector2 at) { engine::InputSystem::Of(World()).Feed(InputEvent::Mouse(type, at)); }
    // The pointer `offset` pixels from the shoulder's projection.
    Vector2 FromShoulder(Vector2 offset) {
        // Worked out from where the shoulder is now. A test that needs the same point for press
        // and release keeps the result instead of asking again.
        const Vector3 s = ShoulderOnScreen();
        return {s.x + offset.x, s.y + offset.y};
    }
    int Shots() {
        int n = 0;
        // A shot is counted by the light haptic impact it requests; other kinds add 0. The count
        // runs over the whole log, so it is a running total and not the shots since the last call.
        for (const auto& r : engine::services::Haptics::Current().Requests()) n += r.kind == HapticKind::LightImpact;
        return n;
    }
    // The size of each change of the body's velocity between frames, and the
    // frame it happened in.
    std::vector<std::pair<int, float>> Kicks() {
        std::vector<std::pair<int, float>> out;
        // Starts at zero, so a kick in the very first recorded frame counts as a change from rest.
        Vector3 before;
        for (std::size_t i = 0; i < probe->velocities.size(); ++i) {
            const float change = (probe->velocities[i] - before).Magnitude();
            // Changes of 1 or less are dropped as noise; the recoils looked for here are 100 and
            // 200.
            if (change > 1) out.emplace_back(static_cast<int>(i), change);
            before = probe->velocities[i];
        }
        return out;
    }

    PlayerController* player = nullptr;
    VelocityProbe* probe = nullptr;
};

TEST_F(PlayerControllerTest, HoldingFiresEveryIntervalWithAHarderFirstShotAndAPressAfterTheCooldownStartsAgain) {
    const Vector2 below = FromShoulder({0, -300});
    Mouse(InputEventType::MouseDown, below);
    // With an interval of 0.1 s, 0.35 s has room for shots at about 0, 0.1, 0.2 and 0.3 s, which
    // makes four. Half an interval remains before a fifth would be due.
    Frames(21);  // 0.35 s held

    const auto kicks = Kicks();
    ASSERT_EQ(kicks.size(), 4u);
    const float forces[] = {200, 100, 100, 100};
    for (std::size_t i = 0; i < kicks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(kicks[i].second, forces[i], 1e-2f);
        // A shot can only happen on a frame, so each may land up to one frame away from its due
        // time. The 1.01 leaves a little for rounding.
        EXPECT_NEAR((kicks[i].first - kicks[0].first) / 60.0, 0.1 * static_cast<double>(i), 1.01 / 60);
    }
    EXPECT_GT(Body().Velocity().y, 0) << "firing downwards lifts the body";
    EXPECT_EQ(Shots(), 4);

    Mouse(InputEventType::MouseUp, below);
    // Ten frames are 0.167 s, longer than the 0.1 s interval, so the next press is not held back
    // by the cooldown.
    Frames(10);
    // Taken just before the press, so that the difference below holds the new shot's recoil and
    // not the speed left by the first four.
    const Vector3 before = Body().Velocity();
    Mouse(InputEventType::MouseDown, below);
    Frames(1);
    EXPECT_EQ(Shots(), 5);
    EXPECT_NEAR((Body().Velocity() - before).Magnitude(), 200, 1e-2f)
            << "a new press starts with the first shot's force";
}

TEST_F(PlayerControllerTest, TheShotLineShowsForHalfAnInterval) {
    Mouse(InputEventType::MouseDown, FromShoulder({200, 0}));
    Frames(1);
    // Released after a single frame, so no second shot can light the line again. No frame runs
    // before the next checks, which see the state the shot left behind.
    Mouse(InputEventType::MouseUp, FromShoulder({200, 0}));
    engine::LineRenderer& line = *player->shootLine;
    EXPECT_TRUE(line.Enabled());
    EXPECT_EQ(line.PointCount(), 2);
    EXPECT_EQ(line.Point(0), player->muzzle->Position());
    Frames(2);  // 0.033 s after the shot
    EXPECT_TRUE(line.Enabled());
    // Half of the 0.1 s interval is 0.05 s: the line must still show at 0.033 s and be gone at
    // 0.067 s.
    Frames(2);  // 0.067 s
    EXPECT_FALSE(line.Enabled());
}

TEST_F(PlayerControllerTest, AnAimWithoutDirectionNeitherTurnsTheArmNorFires) {
    struct Case {
        const char* what;
        ControlMode mode;
        Vector2 offset;
    };
    // In the first case pointer and shoulder coincide, so the direction has no length. In the
    // second the pointer is 300 pixels away, but player->joystick is left unassigned by this test,
    // so the pointer must not be used for aiming in its place.
    for (const Case& c : {Case{"pointer on the shoulder", ControlMode::ShootAtPoint, {0, 0}},
                          Case{"joystick centred", ControlMode::Joystick, {0, -300}}}) {
        SCOPED_TRACE(c.what);
        player->controlMode = c.mode;
        // Read before the press, so that even a turn on the first frame would show in the
        // comparison.
        const engine::Quaternion arm = player->upperArm->HostTransform().Rotation();
        Mouse(InputEventType::MouseDown, FromShoulder(c.offset));
        Frames(3);
        EXPECT_EQ(Shots(), 0);
        EXPECT_EQ(Body().Velocity(), Vector3());
        EXPECT_EQ(player->upperArm->HostTransform().Rotation(), arm);
        // A fresh world gives the next case an empty input state and an untouched arm; Build then
        // sets player and probe to the new objects.
        RebuildWorld();
        Build();
    }
}

// A press that lands on a UI element is the element's for as long as it is
// held: the player neither aims nor fires, even once the pointer has moved
// off the element. A press that starts elsewhere is the player's, even over
// the element.
TEST_F(PlayerControllerTest, APressThatLandsOnTheUiNeitherAimsNorFires) {
    // Both points are fixed before anything moves, and they lie 300 pixels from the shoulder in
    // different directions, far more than the button's 120 by 60 size can bridge.
    const Vector2 onButton = FromShoulder({0, -300});
    const Vector2 beside = FromShoulder({300, 0});
    auto* canvas = Make("Canvas").Add<engine::Canvas>();
    auto* button = Make("Button", &canvas->Host()).Add<engine::UiRect>();
    // Anchored to one corner of the canvas, so that anchoredPosition can be given as the same
    // screen position the pointer uses.
    button->anchorMin = button->anchorMax = {0, 0};
    button->anchoredPosition = onButton;
    button->sizeDelta = {120, 60};
    button->Host().Add<engine::Image>();
    const engine::Quaternion arm = player->upperArm->HostTransform().Rotation();

    Mouse(InputEventType::MouseDown, onButton);
    Frames(5);
    // A move without a release: it is still the press that began on the button, although the
    // pointer is now where a shot would be possible.
    Mouse(InputEventType::MouseMove, beside);
    // Ten frames exceed the 0.1 s interval, so a player that had taken over the press would have
    // fired by now.
    Frames(10);
    EXPECT_EQ(Shots(), 0);
    EXPECT_FALSE(player->shootLine->Enabled());
    EXPECT_EQ(Body().Velocity(), Vector3());
    EXPECT_EQ(player->upperArm->HostTransform().Rotation(), arm);

    Mouse(InputEventType::MouseUp, beside);
    Frames(1);
    Mouse(InputEventType::MouseDown, beside);
    Frames(1);
    EXPECT_EQ(Shots(), 1) << "the next press elsewhere fires at once";
    // The body was at rest until now, so its speed is the recoil of this one shot.
    EXPECT_NEAR(Body().Velocity().Magnitude(), 200, 1e-2f) << "with the first shot's force";
    Mouse(InputEventType::MouseMove, onButton);
    // Twelve frames are 0.2 s, two more intervals after the shot already counted, which gives at
    // least three in all.
    Frames(12);
    EXPECT_GE(Shots(), 3) << "a press of the player's keeps firing over the element";
}

// In joystick mode the gun aims along the stick, wherever the finger is on
// the screen: a drag down from where the finger landed fires downwards and
// lifts the body; a drag to the left pushes it to the right.
TEST_F(PlayerControllerTest, InJoystickModeTheGunAimsAlongTheStick) {
    struct Case {
        const char* what;
        Vector2 drag;  // pixels from where the finger went down
        Vector3 push;  // the way the recoil must move the body
    };
    for (const Case& c : {Case{"down", {0, -100}, {0, 1, 0}}, Case{"left", {-100, 0}, {1, 0, 0}}}) {
        SCOPED_TRACE(c.what);
        auto& settings = World().CreateAsset<PellkinTools::TouchInput::TouchManagerSettings>("Touch");
        auto* handler = Make("Touch").Add<PellkinTools::TouchInput::TouchInputHandler>();
        // The settings are assigned before the handler is switched on.
        handler->Settings = &settings;
        handler->SetActive(true);
        player->controlMode = ControlMode::Joystick;
        player->joystick = Make("Joystick").Add<PellkinTools::VirtualJoysticks::VirtualJoystick>();
        Frames(1);  // the joystick activates on its first frame

        const Vector2 at{100, 700};  // far from the shoulder: only the stick aims
        Mouse(InputEventType::MouseDown, at);
        // The press needs a frame of its own so that the stick has its landing point before the
        // drag. The drag is measured from there.
        Frames(1);
        Mouse(InputEventType::MouseMove, {at.x + c.drag.x, at.y + c.drag.y});
        Frames(12);
        EXPECT_GT(Shots(), 0);
        // The recoil is opposite to the aim, so the velocity is projected on the reverse of the
        // drag. Any real shot gives far more than 1, and the sign tells left from right and up
        // from down.
        EXPECT_GT(Vector3::Dot(Body().Velocity(), c.push), 1.0f);
        RebuildWorld();
        Build();
    }
}

TEST_F(PlayerControllerTest, SpeedIsClampedToTheEllipseEveryPhysicsStep) {
    struct Case {
        Vector2 maxSpeed;
        Vector3 velocity;
        Vector3 expected;
    };
    // A velocity is inside when (x/5)^2 + (y/10)^2 is at most 1. For (4, 8) the sum is 0.64 + 0.64
    // = 1.28, so both are divided by its root, 1.1314, giving 3.5355 and 7.0711. For (3, 6) it is
    // 0.72 and nothing changes, not even z; a clamped velocity loses its z.
    for (const Case& c : {Case{{5, 10}, {0, 20, 0}, {0, 10, 0}}, Case{{5, 10}, {3, 6, 2}, {3, 6, 2}},
                          Case{{5, 10}, {4, 8, 2}, {3.5355f, 7.0711f, 0}}, Case{{5, 10}, {-40, 0, 1}, {-5, 0, 0}},
                          // A limit of zero flattens the ellipse: no speed along that axis.
                          Case{{0, 10}, {3, 20, 1}, {0, 10, 0}}, Case{{0, 0}, {3, 4, 5}, {0, 0, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.maxSpeed.x << "," << c.maxSpeed.y << " " << c.velocity.x << ","
                                        << c.velocity.y << "," << c.velocity.z);
        player->maxSpeed = c.maxSpeed;
        Body().Velocity(c.velocity);
        // Two frames last 0.033 s, longer than one 0.02 s step. The cases can share a world
        // because each sets both the limit and the velocity again.
        Frames(2);  // at least one physics step
        const Vector3 v = Body().Velocity();
        // A limit of zero used as a divisor would give infinity or NaN, which this reports more
        // plainly than the comparisons below.
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        EXPECT_NEAR(v.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-3f);
    }
}

TEST_F(PlayerControllerTest, HitsInsideTheInvulnerabilityWindowAreIgnoredAndTenSpacedHitsKill) {
    auto* game = Make("Game").Add<GameController>();
    game->player = player;
    player->Init({0, 0, 0.5f});
    Seconds(1.1);  // past the window of the (never made) hit at time 0

    player->GetHit(10, {1, 0, 0});
    // Still inside the window opened by the first hit, so the next one must not take any health.
    Seconds(0.5);
    player->GetHit(10, {1, 0, 0});
    EXPECT_EQ(player->health.Value(), 90) << "the second hit fell inside the window";
    Seconds(0.3);
    EXPECT_NEAR(player->healthbarForeground->FillAmount(), 0.9f, 1e-4f);

    // By now 1.4 s have passed since the hit that landed but only 0.9 s since the ignored one,
    // which should not have opened a window of its own.
    Seconds(0.6);
    // Eight hits of 10 take the health from 90 to 10, spaced just over a second apart so that each
    // one lands. The tenth landing hit then brings it to exactly 0.
    for (int i = 0; i < 8; ++i) {
        player->GetHit(10, {1, 0, 0});
        EXPECT_EQ(player->state, PlayerState::Alive);
        Seconds(1.05);
    }
    EXPECT_EQ(player->health.Value(), 10);
    player->GetHit(10, {1, 0, 0});
    EXPECT_EQ(player->health.Value(), 0);
    EXPECT_EQ(player->state, PlayerState::Dead);
    // The death must reach the game controller too, which is why the test creates one and gives it
    // the player.
    EXPECT_EQ(game->gameState, GameState::Defeat);
}

TEST_F(PlayerControllerTest, AHitFlashesTheSkinAndBarLightsTheVignetteAndShakesByTheDamage) {
    auto* alive = &World().CreateAsset<engine::Material>("Alive");
    auto* hit = &World().CreateAsset<engine::Material>("Hit");
    auto* skin = Make("Skin", &player->Host()).Add<engine::Renderer>();
    player->skin = skin;
    player->aliveMaterial = alive;
    player->hitMaterial = hit;
    // Set to something other than white before Init, so the flash can be told from the bar's own
    // colour and its return can be checked.
    player->healthbarForeground->color = engine::Color(0.2f, 0.9f, 0.3f, 1);
    auto* rig = Make("Rig").Add<CameraSystem>();
    rig->shakeTarget = &Make("Camera", &rig->Host()).GetTransform();
    auto* vignette = Make("Vignette").Add<engine::Image>();
    GameFeel* feel = Make("Feel").Add<GameFeel>();
    feel->vignette = vignette;
    player->Init({0, 0, 0.5f});
    Seconds(1.1);

    struct Case {
        int damage;
        float shake;  // shakePerDamage 0.02 a point, capped at 0.5
    };
    for (const Case c : {Case{10, 0.2f}, Case{5, 0.1f}, Case{40, 0.5f}}) {
        SCOPED_TRACE(c.damage);
        // Refilled for each case, so that even a hit of 40 leaves 60: neither death nor the
        // low-health pulse gets mixed into what is measured.
        player->health.Value(100);
        player->GetHit(c.damage, {1, 0, 0});
        // This and the checks down to the vignette's alpha come before any frame, so GetHit itself
        // must have started every effect.
        EXPECT_TRUE(player->Flashing());
        EXPECT_EQ(skin->DrawnMaterial(), hit);
        EXPECT_EQ(player->healthbarForeground->color, engine::Color(1, 1, 1, 1)) << "the bar flashes white";
        // 10 * 0.02 = 0.2 and 5 * 0.02 = 0.1, while 40 * 0.02 = 0.8 is cut to the cap of 0.5.
        EXPECT_FLOAT_EQ(rig->ShakeAmplitude(), c.shake);
        EXPECT_FLOAT_EQ(feel->VignetteAlpha(), feel->hitVignetteAlpha);
        Frames(1);
        EXPECT_GT(vignette->color.a, 0);
        Seconds(feel->hitFlashSeconds);
        EXPECT_FALSE(player->Flashing());
        EXPECT_EQ(skin->DrawnMaterial(), alive);
        // Long enough for the shake and the vignette to end, and also past the invulnerability
        // window, without which the next case's hit would be ignored.
        Seconds(1.05);
        EXPECT_EQ(player->healthbarForeground->color, engine::Color(0.2f, 0.9f, 0.3f, 1)) << "its own colour again";
        EXPECT_EQ(vignette->color.a, 0) << "the vignette faded";
        EXPECT_EQ(rig->ShakeAmplitude(), 0);
    }
}

TEST_F(PlayerControllerTest, UnderThirtyPercentHealthTheVignettePulsesAndALoadStopsIt) {
    auto* vignette = Make("Vignette").Add<engine::Image>();
    GameFeel* feel = Make("Feel").Add<GameFeel>();
    feel->vignette = vignette;
    player->Init({0, 0, 0.5f});
    Seconds(1.1);
    // Chosen so that the next hit lands exactly on the limit: 30 of 100 must not pulse yet, and
    // one more hit takes it to 20.
    player->health.Value(40);
    player->GetHit(10, {1, 0, 0});  // 30 %: not under
    Seconds(1.05);
    EXPECT_EQ(vignette->color.a, 0);
    player->GetHit(10, {1, 0, 0});  // 20 %
    // Waits out the vignette of the hit itself, so that only the low-health pulse is left to
    // measure.
    Seconds(feel->hitVignetteSeconds + 0.05);
    // Starting from the opposite ends lets the first frame replace both values.
    float low = 1, high = 0;
    // Sixty frames are 1 s, a little more than the 0.9 s pulse, so both its lowest and its highest
    // point fall inside the loop.
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        low = std::min(low, vignette->color.a);
        high = std::max(high, vignette->color.a);
    }
    EXPECT_LT(low, 0.05f);
    EXPECT_NEAR(high, feel->lowHealthAlpha, 0.02f) << "one full pulse in 0.9 s";
    // The health is still 20 here, so the alpha can stay at 0 over the next frames only if Reset
    // has really stopped the pulse.
    feel->Reset();
    Frames(2);
    EXPECT_EQ(vignette->color.a, 0);
}

TEST_F(PlayerControllerTest, InitResetsTheBodyAndHoldsItStillWhileAPressStillFires) {
    player->health.Value(20);
    // Pushes the arm off its place so that Init has something to undo; the expected (0, 0.5, 0) is
    // the local position Build gave it.
    player->upperArm->HostTransform().LocalPosition({3, 3, 0});
    Body().Velocity({4, 5, 0});
    player->Init({2, 7, 0.5f});
    EXPECT_EQ(player->HostTransform().Position(), Vector3(2, 7, 0.5f));
    EXPECT_EQ(player->upperArm->HostTransform().LocalPosition(), Vector3(0, 0.5f, 0));
    EXPECT_EQ(player->health.Value(), 100);
    EXPECT_TRUE(Body().isKinematic);

    const Vector3 at = Body().HostTransform().Position();
    Mouse(InputEventType::MouseDown, FromShoulder({0, -300}));
    // Five frames are 0.083 s, less than the interval, so exactly one shot is due.
    Frames(5);
    EXPECT_EQ(Shots(), 1) << "the player does not look at the game state";
    EXPECT_EQ(Body().HostTransform().Position(), at) << "but a kinematic body does not move";
}

TEST_F(PlayerControllerTest, AWallBeforeAnEnemyStopsTheShot) {
    struct Case {
        bool wall;
        float lineEndX;  // where the shot line ends
    };
    // The line ends on the near face of what it hits. The enemy's box is one unit wide around x =
    // 3, so 3 - 0.5 = 2.5; the wall is 0.2 thick around 1.5, so 1.5 - 0.1 = 1.4.
    for (const Case c : {Case{false, 2.5f}, Case{true, 1.4f}}) {
        SCOPED_TRACE(c.wall ? "wall" : "no wall");
        engine::SceneObject& enemyObject = Make("Enemy");
        enemyObject.GetTransform().Position({3, 0.5f, 0.5f});
        enemyObject.Add<RigidBody>()->isKinematic = true;
        enemyObject.Add<engine::BoxCollider>();
        // Held as a Ref because the shot may destroy the enemy: the Ref then compares equal to
        // null, where a raw pointer would dangle.
        const engine::Ref<EnemyController> enemy(enemyObject.Add<EnemyController>());
        if (c.wall) {
            engine::SceneObject& wall = Make("Wall");
            wall.GetTransform().Position({1.5f, 0.5f, 0.5f});
            wall.Add<engine::BoxCollider>()->size = {0.2f, 4, 4};
        }
        Frames(1);
        // Level with the shoulder at height 0.5, where the wall and the enemy are centred too.
        // Turned that way the straight arm puts the muzzle near x = 1, still short of the wall.
        Mouse(InputEventType::MouseDown, FromShoulder({400, 0}));
        Frames(2);
        EXPECT_EQ(enemy == nullptr, !c.wall) << "the enemy is killed only without the wall";
        EXPECT_NEAR(player->shootLine->Point(1).x, c.lineEndX, 0.05f);
        RebuildWorld();
        Build();
    }
}

TEST_F(PlayerControllerTest, ContentWithANonPositiveSpeedLimitIsRefusedNamingTheFileAndField) {
    engine::Resources::Root(DataDir() / "content");
    // One limit breaks the rule with a zero in x, the other with a negative number in y, so both
    // components and both kinds of bad value are covered.
    for (const char* limit : {"[0, 10]", "[5, -1]"}) {
        SCOPED_TRACE(limit);
        std::filesystem::create_directories(DataDir() / "content" / "templates");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Load reads it.
        std::ofstream(DataDir() / "content" / "templates" / "Player.json")
                << R"({"kind": "template", "root": {"name": "Player", "components": [
                       {"type": "PlayerController", "maxSpeed": )"
                << limit << "}]}}";
        // Both passes use the same template name, so what was loaded before is dropped to make the
        // second pass read the rewritten file.
        engine::Resources::Clear();
        engine::ContentErrors errors;
        EXPECT_EQ(engine::Resources::Load("templates/Player", errors), nullptr);
        // An ASSERT, because the lines below index errors[0], which must not happen on an empty
        // list.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].file.find("templates/Player"), std::string::npos) << errors[0].Text();
        EXPECT_NE(errors[0].path.find("maxSpeed"), std::string::npos) << errors[0].Text();
    }
}

}  // namespace
