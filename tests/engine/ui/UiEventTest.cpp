// The UI event system: what a pointer hits, and what handlers are told.

#include <gtest/gtest.h>
#include <string>

#include "engine/core/Transform.h"
#include "engine/ui/HoleMask.h"
#include "engine/ui/UiClip.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/UiGroup.h"
#include "tests/support/UiFixture.h"

namespace ui_test {

// Records the events it gets: "down up click ".
class PointerProbe : public engine::Component, public engine::PointerHandler {
    TOLM_CLASS(PointerProbe, engine::Component)
public:
    // Entries are added in the order of the calls, each with a trailing space, so one string
    // comparison checks which calls came and in what order.
    std::string log;
    int lastClickCount = 0;
    void OnPointerDown(engine::PointerEvent&) override { log += "down "; }
    void OnPointerUp(engine::PointerEvent&) override { log += "up "; }
    void OnPointerClick(engine::PointerEvent& e) override {
        log += "click ";
        lastClickCount = e.clickCount;
    }
    void OnPointerEnter(engine::PointerEvent&) override { log += "enter "; }
    void OnPointerExit(engine::PointerEvent&) override { log += "exit "; }
    void OnBeginDrag(engine::PointerEvent&) override { log += "begin "; }
    void OnDrag(engine::PointerEvent&) override { log += "drag "; }
    void OnEndDrag(engine::PointerEvent&) override { log += "end "; }
};

TOLM_REFLECT(PointerProbe, "ui_test.PointerProbe") {}

namespace {

using namespace engine;

class UiEventTest : public UiFixture {
protected:
    UiEventSystem& Events() { return UiEventSystem::Of(World()); }
    // Only schedules the event; nothing happens until Frames has run as far as that frame.
    void Mouse(std::int64_t frame, InputEventType type, float x, float y) {
        At(frame, InputEvent::Mouse(type, {x, y}));
    }
};

// The under image spans 50 to 150 on both axes and the over image 75 to 125, so (140, 140) hits
// just the first of them. The top and below images share one place on different canvases.
TEST_F(UiEventTest, RaycastFindsTheTopmostTargetAndSkipsWhatDoesNotBlock) {
    Canvas& low = MakeCanvas(0);
    Canvas& high = MakeCanvas(5);
    Image& under = MakeImage(low.Host(), {100, 100}, {100, 100}, Color::white, "Under");
    Image& over = MakeImage(low.Host(), {100, 100}, {50, 50}, Color::white, "Over");
    Image& top = MakeImage(high.Host(), {300, 100}, {50, 50}, Color::white, "Top");
    Image& below = MakeImage(low.Host(), {300, 100}, {50, 50}, Color::white, "Below");  // later, on a lower canvas

    struct Case {
        const char* what;
        std::function<void()> change;
        Vector2 point;
        const Image* expected;
    };
    // The changes add up, so the order of the rows matters. At (300, 100) the top image first
    // stops being a target, which uncovers the one below; that one is then disabled and nothing is
    // left. At (100, 100) the group takes the over image out before the under image's object is
    // switched off.
    const Case cases[] = {
            {"a later sibling is on top", [] {}, {100, 100}, &over},
            {"outside the later sibling", [] {}, {140, 140}, &under},
            {"a higher sorting order wins over creation order", [] {}, {300, 100}, &top},
            {"nothing there", [] {}, {450, 450}, nullptr},
            {"a group that does not block",
             [&] { over.Host().Add<UiGroup>()->blocksRaycasts = false; },
             {100, 100},
             &under},
            {"not a pointer target", [&] { top.raycastTarget = false; }, {300, 100}, &below},
            {"a disabled graphic", [&] { below.Enabled(false); }, {300, 100}, nullptr},
            {"an inactive object", [&] { under.Host().SetActive(false); }, {100, 100}, nullptr},
    };
    for (const Case& c : cases) {
        c.change();
        // No frame runs between the change and the query, so the raycast has to see the new state
        // at once.
        SceneObject* hit = Events().Raycast(c.point);
        EXPECT_EQ(hit, c.expected ? &c.expected->Host() : nullptr) << c.what;
    }
}

TEST_F(UiEventTest, PointersGoThroughAHoleInTheirParentsGraphic) {
    Canvas& canvas = MakeCanvas();
    Image& back = MakeImage(canvas.Host(), {200, 200}, {300, 300}, Color::white, "Back");
    Image& cover = MakeImage(canvas.Host(), {200, 200}, {200, 200}, Color::white, "Cover");
    // The hole is centred on the cover and spans x 175 to 225. At 260 the cover, which reaches
    // from 100 to 300, still takes the pointer.
    UiRect& hole = MakeRect(cover.Host(), {0, 0}, {50, 50}, {0.5f, 0.5f}, "Hole");
    hole.Host().Add<HoleMask>();
    EXPECT_EQ(Events().Raycast({200, 200}), &back.Host());
    EXPECT_EQ(Events().Raycast({260, 200}), &cover.Host());
    // The hole now spans 125 to 275 and takes in x = 260, so the same point falls through to the
    // back image.
    hole.SizeDelta({150, 150});  // the hole follows its rect
    EXPECT_EQ(Events().Raycast({260, 200}), &back.Host());
}

TEST_F(UiEventTest, PointersOutsideAClipDoNotReachWhatItClips) {
    Canvas& canvas = MakeCanvas();
    Image& view = MakeImage(canvas.Host(), {100, 100}, {100, 50}, Color::white, "View");
    // The view is not a target itself, so a hit inside it can only come from the row.
    view.raycastTarget = false;
    view.Host().Add<UiClip>();
    // The centre is measured from the view's lower left corner at (50, 75), which puts the row
    // around (100, 100) and from x −50 to 250. The view ends at 150, so x = 180 is on the row but
    // clipped.
    Image& row = MakeImage(view.Host(), {50, 25}, {300, 20}, Color::white, "Row");
    EXPECT_EQ(Events().Raycast({100, 100}), &row.Host());
    EXPECT_EQ(Events().Raycast({180, 100}), nullptr) << "the row goes on past the view, unseen";
}

TEST_F(UiEventTest, IsPointerOverUiIsTrueOverAnImageAndFalseBesideIt) {
    Canvas& canvas = MakeCanvas();
    MakeImage(canvas.Host(), {100, 100}, {50, 50});
    // The three events are scheduled ahead and each Frames(1) below plays one of them: the mouse
    // over the image, the mouse beside it, then a finger on it.
    Mouse(1, InputEventType::MouseMove, 110, 90);
    Mouse(2, InputEventType::MouseMove, 200, 90);
    At(3, InputEvent::Touch(InputEventType::TouchDown, 0, {100, 100}));
    Frames(1);
    EXPECT_TRUE(UiEventSystem::IsPointerOverUi());
    // With an argument the question is about that finger, and a finger that isn't down is over
    // nothing.
    EXPECT_FALSE(UiEventSystem::IsPointerOverUi(1)) << "no such finger";
    Frames(1);
    EXPECT_FALSE(UiEventSystem::IsPointerOverUi());
    Frames(1);
    EXPECT_TRUE(UiEventSystem::IsPointerOverUi(0));
}

TEST_F(UiEventTest, HandlersHearPressesClicksAndDragsInOrder) {
    struct Step {
        std::int64_t frame;
        InputEvent event;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string expected;
    };
    auto mouse = [](InputEventType t, float x, float y) { return InputEvent::Mouse(t, {x, y}); };
    auto finger = [](InputEventType t, float x, float y) { return InputEvent::Touch(t, 0, {x, y}); };
    // The button spans 70 to 130. A move of 4 or 9 units starts no drag, while one of 15 does, and
    // the frame that begins the drag also reports its first drag step. The drag ends on the button
    // and still gives no click. A lifted finger is gone, so the tap ends with an exit, which the
    // mouse click does not.
    const Case cases[] = {
            {"a click",
             {{1, mouse(InputEventType::MouseMove, 100, 100)},
              {2, mouse(InputEventType::MouseDown, 100, 100)},
              {3, mouse(InputEventType::MouseUp, 102, 100)}},
             "enter down up click "},
            {"pressed inside, released just outside: no click",
             {{1, mouse(InputEventType::MouseDown, 125, 100)}, {2, mouse(InputEventType::MouseUp, 134, 100)}},
             "enter down exit up "},
            {"a drag",
             {{1, mouse(InputEventType::MouseDown, 100, 100)},
              {2, mouse(InputEventType::MouseMove, 104, 100)},
              {3, mouse(InputEventType::MouseMove, 115, 100)},
              {4, mouse(InputEventType::MouseMove, 118, 100)},
              {5, mouse(InputEventType::MouseUp, 118, 100)}},
             "enter down begin drag drag up end "},
            {"a tap of a finger",
             {{1, finger(InputEventType::TouchDown, 100, 100)}, {2, finger(InputEventType::TouchUp, 100, 100)}},
             "enter down up click exit "},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so that hover, press and click count don't carry over. The
        // scripted source, screen and canvas belong to the old world and have to be set up again
        // after this.
        RebuildWorld();
        auto* script =
                static_cast<ScriptedInput*>(&InputSystem::Of(World()).AddSource(std::make_unique<ScriptedInput>()));
        InputSystem::Of(World()).MouseAsTouch(false);
        UseScreen(540, 960);
        Canvas& canvas = MakeCanvas();
        Image& button = MakeImage(canvas.Host(), {100, 100}, {60, 60});
        PointerProbe* probe = button.Host().Add<PointerProbe>();
        std::int64_t last = 0;
        for (const Step& s : c.steps) {
            script->Add(s.frame, s.event);
            // Ends as the frame of the last step, which is the highest only because the steps are
            // listed in frame order.
            last = s.frame;
        }
        // Runs one frame past the last step, so that its event has been handled before the log is
        // compared.
        Frames(static_cast<int>(last) + 1);
        EXPECT_EQ(probe->log, c.expected) << c.what;
    }
}

TEST_F(UiEventTest, AHandlerInANonInteractableGroupHearsNothingButStillBlocks) {
    Canvas& canvas = MakeCanvas();
    Image& back = MakeImage(canvas.Host(), {100, 100}, {100, 100}, Color::white, "Back");
    PointerProbe* backProbe = back.Host().Add<PointerProbe>();
    Image& panel = MakeImage(canvas.Host(), {100, 100}, {60, 60}, Color::white, "Panel");
    // The group is on the panel, and the child with the probe comes under it by being inside.
    panel.Host().Add<UiGroup>()->interactable = false;
    Image& child = MakeImage(panel.Host(), {30, 30}, {20, 20}, Color::white, "Child");
    PointerProbe* probe = child.Host().Add<PointerProbe>();
    Mouse(1, InputEventType::MouseDown, 100, 100);
    Mouse(2, InputEventType::MouseUp, 100, 100);
    Frames(3);
    EXPECT_EQ(probe->log, "");
    EXPECT_EQ(backProbe->log, "") << "the panel's graphic still blocks the pointer";
    // The raycast still finds the child. The group silences the handler but does not take the
    // graphic out of the way, so the press can't reach the image at the back.
    EXPECT_EQ(Events().Raycast({100, 100}), &child.Host());
}

TEST_F(UiEventTest, TwoQuickClicksCountAsADoubleClickAndAPressClearsFocus) {
    Canvas& canvas = MakeCanvas();
    Image& button = MakeImage(canvas.Host(), {100, 100}, {60, 60});
    PointerProbe* probe = button.Host().Add<PointerProbe>();
    // Focus is set directly, without a click, so losing it can be put down to the press that
    // follows.
    Events().Focus(&button.Host());
    // This press and release share a frame and are far from the button, which spans 70 to 130.
    // They must not count towards the button's double click.
    Mouse(1, InputEventType::MouseDown, 300, 300);
    Mouse(1, InputEventType::MouseUp, 300, 300);
    Mouse(2, InputEventType::MouseDown, 100, 100);
    Mouse(3, InputEventType::MouseUp, 100, 100);
    Mouse(5, InputEventType::MouseDown, 100, 100);
    Mouse(6, InputEventType::MouseUp, 100, 100);
    // Stops after frame 1, before the button is pressed in frame 2, so only the press beside it
    // can have cleared the focus.
    Frames(1);
    EXPECT_EQ(Events().Focused(), nullptr) << "pressed elsewhere";
    // Reaches frame 6, where the second click is released. The clicks end in frames 3 and 6, close
    // enough in time and place to be counted as two.
    Frames(5);
    EXPECT_EQ(probe->lastClickCount, 2);
}

}  // namespace
}  // namespace ui_test
