// The scroll view: dragging, the wheel, clamping and following a growing log.

#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>
#include <string>

#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/UiClip.h"
#include "tests/support/UiFixture.h"

namespace ui_test {
namespace {

using namespace engine;

// A 200 × 200 viewport centred at (270, 480): y from 380 to 580.
class ScrollViewTest : public UiFixture {
protected:
    // The content is 1000 high in a viewport of 200, as wide as the viewport and hung from its top
    // edge, so its top starts at y = 580.
    ScrollViewTest() {
        Canvas& canvas = MakeCanvas();
        Image& back = MakeImage(canvas.Host(), {270, 480}, {200, 200}, Color::white, "Viewport");
        view = back.Host().Add<ScrollView>();
        content = &MakeRect(back.Host(), {0, 0}, {0, 1000}, {0, 1}, "Content");
        content->AnchorMax({1, 1});
        // With the pivot on the top edge, a change of height moves the bottom and leaves the top
        // where it is.
        content->Pivot({0.5f, 1});
        view->content = content;
    }

    void Feed(const InputEvent& e) { InputSystem::Of(World()).Feed(e); }
    // Moves in two steps, by way of the midpoint, with a frame for each. The content is expected
    // to travel the whole distance from the press, including what was covered before the drag was
    // recognised.
    void Drag(Vector2 from, Vector2 to) {
        Feed(InputEvent::Mouse(InputEventType::MouseDown, from));
        Frames(1);
        Feed(InputEvent::Mouse(InputEventType::MouseMove, (from + to) * 0.5f));
        Frames(1);
        Feed(InputEvent::Mouse(InputEventType::MouseMove, to));
        Frames(1);
        Feed(InputEvent::Mouse(InputEventType::MouseUp, to));
        Frames(1);
    }
    // Puts the pointer at the centre of the viewport first, so that the wheel event reaches the
    // view. A negative number scrolls down; the steps below show 40 units a notch.
    void Wheel(float notches) {
        Feed(InputEvent::Mouse(InputEventType::MouseMove, {270, 480}));
        InputEvent e;
        e.type = InputEventType::Wheel;
        e.amount = {0, notches};
        Feed(e);
        Frames(1);
    }
    // y grows upwards and the rect's y is its lower edge, so the top is y plus height. Scrolling
    // down raises it.
    float ContentTop() { return content->ScreenRect().y + content->ScreenRect().height; }
    // Adds n lines of 20 to a one-column grid that the view fits its content to.
    void AddLines(int n) {
        for (int i = 0; i < n; ++i) Make("Line", &content->Host()).Add<UiRect>();
        Frames(1);
    }

    ScrollView* view = nullptr;
    UiRect* content = nullptr;
};

TEST_F(ScrollViewTest, DragsAndTheWheelMoveTheContentWithinItsEnds) {
    Frames(1);
    // The fixture adds no clip, so the view must have put it on the viewport itself.
    EXPECT_TRUE(view->Viewport()->Host().Get<UiClip>() != nullptr);
    // 1 is the top and 0 the bottom.
    EXPECT_FLOAT_EQ(view->ScrollPosition().y, 1);
    // 1000 of content less 200 of viewport: the farthest the content can move.
    EXPECT_FLOAT_EQ(view->Overflow().y, 800);

    struct Step {
        const char* what;
        std::function<void()> act;
        float top;  // the content's top edge on the screen
    };
    // The steps build on each other, so their order matters. The offset from 580 goes 80, then 80
    // + 100 = 180, then stops at 800 although 30 notches would add 1200. The drag down by 185
    // leaves 615, and the last two steps stop at 0.
    const Step steps[] = {
            {"the wheel towards the user scrolls down", [&] { Wheel(-2); }, 580 + 80},
            {"a drag up moves the content with the pointer",
             [&] {
                 Drag({270, 400}, {270, 500});
             },
             580 + 180},
            {"the wheel stops at the bottom", [&] { Wheel(-30); }, 580 + 800},
            {"so does a drag",
             [&] {
                 Drag({270, 400}, {270, 575});
             },
             580 + 800},
            {"a drag down from the bottom",
             [&] {
                 Drag({270, 575}, {270, 390});
             },
             580 + 615},
            {"the wheel away from the user stops at the top", [&] { Wheel(30); }, 580},
            {"so does a drag",
             [&] {
                 Drag({270, 575}, {270, 390});
             },
             580},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_NEAR(ContentTop(), s.top, 0.01f) << s.what;
    }
    view->ScrollPosition({0, 0.5f});
    // Half of the 800 overflow.
    EXPECT_NEAR(ContentTop(), 580 + 400, 0.01f);
    view->ScrollToBottom();
    EXPECT_TRUE(view->AtBottom());
    EXPECT_FLOAT_EQ(view->ScrollPosition().y, 0);
}

TEST_F(ScrollViewTest, ADragThatStartsOnAButtonScrollsAndDoesNotClick) {
    Image& item = MakeImage(content->Host(), {100, -30}, {180, 40}, Color::white, "Item");
    // Anchored to the content's top left corner, (170, 580), the item is centred at (270, 550) and
    // moves with the content.
    item.HostRect()->AnchorMin({0, 1});
    item.HostRect()->AnchorMax({0, 1});
    int clicks = 0;
    item.Host().Add<Button>()->OnClick().Add([&] { ++clicks; });
    Frames(1);
    // The content follows the pointer up by 20, so the item is still under it at the release. The
    // missing click is therefore due to the drag and not to a release beside the button.
    Drag({270, 550}, {270, 570});  // starts on the item
    EXPECT_NEAR(ContentTop(), 600, 0.01f);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScrollViewTest, AViewAtTheBottomFollowsAGrowingLog) {
    // One column of rows 20 high, so the content's height is 20 times the number of lines.
    GridLayout* grid = content->Host().Add<GridLayout>();
    grid->cellSize = {200, 20};
    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 1;
    // The fitted height replaces the 1000 set in the constructor.
    view->fitContentHeight = true;
    view->followEnd = true;

    AddLines(5);  // 100 high: fits, shown from the top
    EXPECT_NEAR(content->LocalRect().height, 100, 0.01f);
    EXPECT_NEAR(ContentTop(), 580, 0.01f);
    // 25 lines now. The view had no overflow before, which counts as being at the bottom, so it
    // follows as soon as the content outgrows it.
    AddLines(20);  // 500 high: the newest line is at the bottom
    EXPECT_NEAR(content->LocalRect().height, 500, 0.01f);
    EXPECT_TRUE(view->AtBottom());
    // The content's bottom rests on the viewport's lower edge, y = 380, so its top is its height
    // above that.
    EXPECT_NEAR(ContentTop(), 380 + 500, 0.01f);

    Wheel(1);  // away from the bottom: growing no longer moves the view
    float top = ContentTop();
    AddLines(5);
    EXPECT_FALSE(view->AtBottom());
    // The five new lines extend the content downwards out of sight, and what the reader was
    // looking at stays in place.
    EXPECT_NEAR(ContentTop(), top, 0.01f);

    view->ScrollToBottom();  // back at the bottom: following again
    AddLines(5);
    EXPECT_TRUE(view->AtBottom());
    // 35 lines by now, 700 high.
    EXPECT_NEAR(ContentTop(), 380 + 700, 0.01f);
}

}  // namespace
}  // namespace ui_test
