// The touch handler as the scene owner of the manager (one handler at a time,
// activation now or after scaled time, the cursor mode), the listener base,
// and the settings asset as content authors it.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "tests/tools/input/TouchFixture.h"
#include "tools/input/BaseTouchInput.h"

namespace PellkinTools::TouchInput::test {

// Logs what the base hands it; the base does the subscribing.
class ListenerProbe : public BaseTouchInput {
    TOLM_CLASS(ListenerProbe, BaseTouchInput)
public:
    // Each word carries a trailing space, so the expected logs end with one too.
    std::string log;
    void OnDown(const FingerTouch&) override { log += "down "; }
    void OnHeld(const FingerTouch&) override { log += "held "; }
    void OnUp(const FingerTouch&) override { log += "up "; }
    void OnTap(const FingerTouch&) override { log += "tap "; }
};

TOLM_REFLECT(ListenerProbe, "PellkinTools.TouchInput.Tests.ListenerProbe") {}

namespace {

using engine::Vector2;

class TouchManagerHandlerTest : public TouchFixture {};

// Uses a bare world and not TouchFixture, whose setup already provides an active handler with
// settings.
TEST(TouchManagerNoHandlerTest, TheManagerIsNoneWithoutAHandlerOrItsSettings) {
    struct Case {
        const char* what;
        bool handler;
        const char* message;
    };
    const Case cases[] = {{"no handler", false, "before any TouchInputHandler"},
                          {"a handler without settings", true, "no Settings asset"}};
    for (const Case& c : cases) {
        engine::World world;
        world.MakeCurrent();
        world.ActiveScene(world.CreateScene("Test"));
        if (c.handler) world.CreateObject("Touch").Add<TouchInputHandler>()->SetActive(true);
        engine::LogCapture log("[TouchInput]");
        EXPECT_EQ(TouchInputHandler::TOUCH_MANAGER(), nullptr) << c.what;
        world.Frame(1.0 / 60);  // the handler asks too
        EXPECT_EQ(TouchInputHandler::TOUCH_MANAGER(), nullptr) << c.what;
        // The manager was asked for twice directly, and in the second case by the handler as well,
        // but the error is logged once and not at each request.
        EXPECT_EQ(log.CountOf(engine::LogKind::Error), 1) << c.what;
        EXPECT_TRUE(log.Contains(c.message)) << c.what;
        EXPECT_EQ(TouchInputHandler::ExistingTouchManager(), nullptr) << c.what;
    }
}

TEST_F(TouchManagerHandlerTest, ASecondHandlerReplacesTheFirstAndKeepsItsManager) {
    TouchManager* manager = &Manager();
    // An engine::Ref compares equal to null once its target is destroyed, so it can be checked
    // after the frame; a raw pointer would dangle.
    engine::Ref<TouchInputHandler> first = handler;
    engine::Ref<engine::SceneObject> firstObject = &handler->Host();
    auto& otherSettings = World().CreateAsset<TouchManagerSettings>("Other");
    TouchInputHandler* second = Make("Touch 2").Add<TouchInputHandler>();
    second->Settings = &otherSettings;
    second->SetActive(true);
    EXPECT_EQ(TouchInputHandler::INSTANCE(), second);
    EXPECT_NE(first, nullptr) << "destroyed at the end of the frame";

    Down(1, 0, {100, 100});
    Frames(1);
    EXPECT_EQ(Log(), "d0") << "the replaced handler, still alive this frame, does not process touches";
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(firstObject, nullptr) << "its whole object went";
    // Replacing the handler does not rebuild the manager, so listeners attached earlier, such as
    // the probe behind Log, keep working.
    EXPECT_EQ(TouchInputHandler::TOUCH_MANAGER(), manager);
    EXPECT_EQ(manager->Settings(), settings) << "the manager keeps the settings it was built from";
}

TEST_F(TouchManagerHandlerTest, AnInactiveHandlerLeavesRecordsAsTheyWere) {
    TouchManager& m = Manager();
    EXPECT_TRUE(handler->PlayerControllerReady());
    Down(1, 0, {100, 100});
    Move(2, 0, {120, 100});
    Move(3, 0, {200, 100});
    Move(5, 0, {220, 100});
    Frames(2);
    handler->SetActive(false);
    Frames(2);
    EXPECT_EQ(Log(), "d0 h0");
    ASSERT_NE(m.CurrentFinger(0), nullptr);
    EXPECT_EQ(m.CurrentFinger(0)->current, (Vector2{120, 100}));
    // Switches processing on again. While it was off, the move to (200, 100) at frame 3 reached no
    // record, so frame 5 steps from (120, 100) straight to (220, 100).
    handler->Initialise();
    Frames(1);
    EXPECT_EQ(Log(), "d0 h0 h0");
    EXPECT_EQ(m.CurrentFinger(0)->current, (Vector2{220, 100}));
    EXPECT_EQ(m.CurrentFinger(0)->previous, (Vector2{120, 100})) << "the last processed position";
}

TEST_F(TouchManagerHandlerTest, AutoEnabledOnStartActivatesANewHandler) {
    for (bool autoEnabled : {false, true}) {
        engine::SceneObject& o = Make("Auto");
        // The object is inactive while the component is added, so autoEnabledOnStart already has
        // its value when activation starts the handler.
        o.SetActive(false);
        auto* h = o.Add<TouchInputHandler>();
        h->autoEnabledOnStart = autoEnabled;
        o.SetActive(true);
        EXPECT_EQ(TouchInputHandler::INSTANCE(), h);
        EXPECT_EQ(h->IsInputActive(), autoEnabled);
    }
}

TEST_F(TouchManagerHandlerTest, DelayedActivationWaitsScaledTimeAndIsCancelledByAnyNewSetting) {
    engine::Time::TimeScale(0.5f);
    handler->SetActive(false);
    // At half speed a delay of 0.5 s of game time needs 1 s of frames: 0.9 s gives 0.45 and is too
    // early, and the further 0.2 s brings it to 0.55.
    handler->SetActiveWithDelay(true, 0.5f);
    EXPECT_TRUE(handler->DelayActivationRoutine().Valid());
    Seconds(0.9);  // 0.45 s of game time
    EXPECT_FALSE(handler->IsInputActive());
    Seconds(0.2);
    EXPECT_TRUE(handler->IsInputActive());
    EXPECT_FALSE(handler->DelayActivationRoutine().Valid());

    handler->SetActiveWithDelay(false, 0.1f);
    handler->SetActiveWithDelay(false, 0.5f);  // replaces the first
    // This is 0.2 s of game time, past the first delay of 0.1 but short of the second of 0.5. Had
    // both kept running, the handler would be off now.
    Seconds(0.4);
    EXPECT_TRUE(handler->IsInputActive()) << "the first delay was stopped";
    handler->SetActive(true);
    EXPECT_FALSE(handler->DelayActivationRoutine().Valid());
    // Adds 0.75 s of game time, 0.95 s in all since the 0.5 s delay was set, so a deactivation
    // still pending would have fired.
    Seconds(1.5);
    EXPECT_TRUE(handler->IsInputActive()) << "SetActive stopped the pending deactivation";
}

TEST_F(TouchManagerHandlerTest, CursorModeLocksTheCursorOnlyWhenEnabled) {
    struct Case {
        bool use;
        CursorMode mode;
        bool locked;
    };
    // NAV3D asks for a lock and MENU for none; with the switch off, even NAV3D leaves the cursor
    // unlocked.
    const Case cases[] = {
            {false, CursorMode::NAV3D, false}, {true, CursorMode::NAV3D, true}, {true, CursorMode::MENU, false}};
    for (const Case& c : cases) {
        engine::Input::CursorLocked(false);
        TouchInputHandler::USE_CURSOR_MODE = c.use;
        TouchInputHandler::SetCursorMode(c.mode);
        EXPECT_EQ(engine::Input::CursorLocked(), c.locked) << c.use << " " << static_cast<int>(c.mode);
    }
    // The switch is static and the last row leaves it on, so it is put back for whatever runs
    // next.
    TouchInputHandler::USE_CURSOR_MODE = false;
}

TEST_F(TouchManagerHandlerTest, ABaseTouchInputListensWhileEnabled) {
    TouchManager& m = Manager();
    // Manager() has already attached the fixture's probe, so the counts are compared with this
    // value and not with zero.
    const std::size_t before = m.OnTouchDown.Count();
    auto* probe = Make("Listener").Add<ListenerProbe>();
    EXPECT_EQ(m.OnTouchDown.Count(), before + 1);
    Down(1, 0, {100, 100});
    Up(3, 0, {100, 100});
    Down(5, 0, {100, 100});
    // Frames 1 to 3 give down, held, then tap and up together. The press at frame 5 is already
    // queued but falls after the probe is disabled.
    Frames(4);
    EXPECT_EQ(probe->log, "down held tap up ");
    probe->Enabled(false);
    // One base count serves all four lists because the fixture's Listen adds one listener to each
    // of them.
    for (const auto* list : {&m.OnTouchDown, &m.OnTouchHeld, &m.OnTouchUp, &m.OnTap}) EXPECT_EQ(list->Count(), before);
    Frames(2);
    EXPECT_EQ(probe->log, "down held tap up ") << "disabled: nothing more";
}

using TouchSettingsContentTest = tolm::testing::TestWorld;

TEST_F(TouchSettingsContentTest, TheShippedAssetHoldsTheDefaults) {
    engine::Resources::Root(std::filesystem::path(TOLM_SOURCE_DIR) / "content");
    engine::ContentErrors errors;
    auto* loaded = dynamic_cast<TouchManagerSettings*>(engine::Resources::Load("input/TouchManagerSettings", errors));
    for (const engine::ContentError& e : errors) ADD_FAILURE() << e.Text();
    ASSERT_NE(loaded, nullptr);
    const TouchManagerSettings defaults;
    // Goes through the reflected fields, so one added later is compared without a change here,
    // though the count of 11 below has to follow.
    for (const engine::FieldInfo* field : TouchManagerSettings::StaticType().Fields())
        EXPECT_EQ(engine::DescribeValue(field->Get(*loaded)), engine::DescribeValue(field->Get(defaults)))
                << field->name;
    EXPECT_EQ(TouchManagerSettings::StaticType().Fields().size(), 11u);
}

TEST_F(TouchSettingsContentTest, OutOfRangeValuesAreRefusedWithTheirPlace) {
    engine::Resources::Root(DataDir() / "content");
    // Each row pairs a JSON field holding a value out of range with the path the error text must
    // contain.
    const std::pair<const char*, const char*> cases[] = {{R"("MaxSimultaneousTouch": 0)", "/MaxSimultaneousTouch"},
                                                         {R"("dragTreshold": 1.5)", "/dragTreshold"},
                                                         {R"("moveTypeSensitivity": -0.1)", "/moveTypeSensitivity"},
                                                         {R"("TapTreshold": -1)", "/TapTreshold"}};
    int index = 0;
    for (const auto& [field, path] : cases) {
        const std::string name = "Bad" + std::to_string(index++);
        std::filesystem::path file = DataDir() / "content" / "input" / (name + ".json");
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Load reads the file.
        std::ofstream(file, std::ios::binary)
                << R"({"kind": "asset", "type": "PellkinTools.TouchInput.TouchManagerSettings", "fields": {)" << field
                << "}}";
        engine::ContentErrors errors;
        EXPECT_EQ(engine::Resources::Load("input/" + name, errors), nullptr) << field;
        // Leaves the test if the count is wrong, since errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << field;
        EXPECT_NE(errors[0].Text().find(path), std::string::npos) << errors[0].Text();
    }
}

}  // namespace
}  // namespace PellkinTools::TouchInput::test
