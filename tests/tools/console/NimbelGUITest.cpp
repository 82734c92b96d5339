// The console window built from its content templates in a test world: one
// section per tagged component with the right widget per member, widgets
// that write their fields, method buttons that call, the logs page, watching
// one widget, and the conversions the widgets make on the way.

#include "tools/console/NimbelGUI.h"

#include <gtest/gtest.h>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/DropDown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiRect.h"
#include "tests/support/TestWorld.h"
#include "tools/console/Agents.h"
#include "tools/console/Command.h"

namespace PellkinTools::Nimbel {
namespace {

using engine::Value;

enum class Mood : int { Calm = 0, Busy = 4, Wild = 7 };
TOLM_ENUM(Mood)
TOLM_REFLECT_ENUM(Mood, "test.console.Mood") {
    e.Value("Calm", Mood::Calm);
    e.Value("Busy", Mood::Busy);
    e.Value("Wild", Mood::Wild);
}

class Rig : public engine::Component {
    TOLM_CLASS(Rig, engine::Component)
public:
    int level = 0;                 // int slider 0..20
    float angle = 0;               // float slider -180..180
    int count = 5;                 // int counter, step 2
    float weight = 1;              // float counter, step 0.25
    bool lit = false;              // toggle
    engine::Vector3 aim{1, 2, 3};  // vector
    Mood mood = Mood::Busy;        // drop-down
    std::string tag = "rig";       // text input
    float gain = 1;                // text input (float, no step)
    engine::Color tint;            // no widget
    std::string calls;

    void Fire(std::string word, int times, bool loud) {
        calls += (loud ? "loud " : "soft ") + word + " x" + std::to_string(times) + ";";
    }
    void Reset() { calls += "reset;"; }
};
TOLM_REFLECT(Rig, "test.console.Rig") {
    t.Field<&Rig::level>("level").Tag(Command::Make(0, 20));
    t.Field<&Rig::angle>("angle").Tag(Command::Make(-180.0f, 180.0f));
    t.Field<&Rig::count>("count").Tag(Command::Make(2));
    t.Field<&Rig::weight>("weight").Tag(Command::Make(0.25f));
    t.Field<&Rig::lit>("lit").Tag(Command::Make(""));
    t.Field<&Rig::aim>("aim").Tag(Command::Make(""));
    t.Field<&Rig::mood>("mood").Tag(Command::Make(""));
    t.Field<&Rig::tag>("tag").Tag(Command::Make(""));
    t.Field<&Rig::gain>("gain").Tag(Command::Make(""));
    t.Field<&Rig::tint>("tint").Tag(Command::Make(""));
    t.Field<&Rig::calls>("calls");
    t.Method("Fire", &Rig::Fire, {"word", "times", "loud"}, {Value(true)}).Tag(Command::Make("Fires."));
    t.Method("Reset", &Rig::Reset).Tag(Command::Make(""));
}

// A method whose argument cannot be formed: a colour has no widget and no
// stand-in value.
class Painter : public engine::Component {
    TOLM_CLASS(Painter, engine::Component)
public:
    int painted = 0;
    void Paint(engine::Color) { ++painted; }
};
TOLM_REFLECT(Painter, "test.console.Painter") { t.Method("Paint", &Painter::Paint, {"color"}).Tag(Command::Make("")); }

// The field agents' kinds of a Rig section, in order (the colour has none).
const std::vector<const char*> kRigFields = {"level", "angle", "count", "weight", "lit", "aim", "mood", "tag", "gain"};

class NimbelGUITest : public tolm::testing::TestWorld {
protected:
    NimbelGUITest() { UseContent(TOLM_SOURCE_DIR "/content"); }

    // Two rigs on two objects, then the window from its template, built on
    // its first frame and shown.
    void Build() {
        rig = Make("Left").Add<Rig>();
        other = Make("Right").Add<Rig>();
        const auto* tmpl = engine::Resources::Load<engine::SceneObject>("console/Console");
        ASSERT_NE(tmpl, nullptr);
        gui = World().Spawn(*tmpl)->Get<NimbelGUI>();
        ASSERT_NE(gui, nullptr);
        Frames(2);
        gui->Show();
        Frames(2);
    }

    Minion& Section(std::size_t i) { return *gui->minions.at(i).Get(); }
    template <class T>
    T* FieldAgent(std::string_view name) {
        for (const auto& a : Section(0).agents)
            if (a.Get() && a->field == name && !dynamic_cast<MethodAgent*>(a.Get())) return dynamic_cast<T*>(a.Get());
        return nullptr;
    }
    MethodAgent* Method(std::string_view name) {
        for (const auto& a : Section(0).agents)
            if (auto* m = dynamic_cast<MethodAgent*>(a.Get()); m && m->field == name) return m;
        return nullptr;
    }

    engine::LogCapture log{"isn't supported"};
    Rig* rig = nullptr;
    Rig* other = nullptr;
    NimbelGUI* gui = nullptr;
};

TEST_F(NimbelGUITest, AgentsPageHasOneSectionPerComponentWithTheRightWidgets) {
    Build();
    ASSERT_EQ(gui->minions.size(), 2u);
    EXPECT_EQ(Section(0).mono.Get(), rig);
    EXPECT_EQ(Section(1).mono.Get(), other);
    // Methods first, then the fields the factory supports, in scan order.
    const std::vector<std::string> expectedKinds = {
            typeid(MethodAgent).name(),     typeid(MethodAgent).name(),    typeid(SliderAgent).name(),
            typeid(SliderAgent).name(),     typeid(CounterAgent).name(),   typeid(CounterAgent).name(),
            typeid(ToggleAgent).name(),     typeid(VectorAgent).name(),    typeid(DropAgent).name(),
            typeid(InputFieldAgent).name(), typeid(InputFieldAgent).name()};
    for (std::size_t s = 0; s < 2; ++s) {
        const Minion& section = Section(s);
        ASSERT_EQ(section.agents.size(), expectedKinds.size());
        for (std::size_t i = 0; i < expectedKinds.size(); ++i)
            EXPECT_EQ(typeid(*section.agents[i].Get()).name(), expectedKinds[i]) << "agent " << i;
        for (std::size_t i = 0; i < kRigFields.size(); ++i) EXPECT_EQ(section.agents[i + 2]->field, kRigFields[i]);
        // Field agents sit under the field holder, method agents under the section.
        EXPECT_EQ(section.agents[2]->Host().Parent(), &section.fieldHolder->Host());
        EXPECT_EQ(section.agents[0]->Host().Parent(), &section.self->Host());
    }
    // The colour is reported (and reaches the logs page) instead of shown.
    EXPECT_EQ(log.CountOf(engine::LogKind::Error, "Color isn't supported (yet) in the Nimbel inspector :("), 4);
    bool listed = false;
    for (const auto& l : gui->logs)
        listed = listed || (l.Get() && l->text.find("Color isn't supported (yet)") != std::string::npos);
    EXPECT_TRUE(listed);
    // Default settings: labels at 9, names at 15.75.
    EXPECT_EQ(Section(0).title->text,
              "<size=9>Class </size><size=15.75><b>test.console.Rig</b></size><size=9> Entity </size>"
              "<size=15.75><b>Left</b></size>");
}

TEST_F(NimbelGUITest, SlidersWriteTheirRangeAndFollowTheField) {
    rig = nullptr;
    Build();
    auto* level = FieldAgent<SliderAgent>("level");
    ASSERT_NE(level, nullptr);
    int pulses = 0;
    level->sizeAnim.Listeners().Add([&] { ++pulses; });
    // An int field from a float position: 10, converted, so the cache holds
    // the int and the pulse plays.
    level->slider->Position(0.5f);
    EXPECT_EQ(rig->level, 10);
    EXPECT_EQ(level->value, Value(std::int64_t{10}));
    EXPECT_EQ(pulses, 1);
    // A float field holding more than its range: the tick moves the slider to
    // its end, and that move writes the end back, as it stands: no pulse.
    auto* angle = FieldAgent<SliderAgent>("angle");
    angle->sizeAnim.Listeners().Add([&] { ++pulses; });
    rig->angle = 200;
    Frames(1);
    EXPECT_FLOAT_EQ(angle->slider->Position(), 1.0f);
    EXPECT_FLOAT_EQ(rig->angle, 180.0f);
    EXPECT_EQ(pulses, 1);
}

TEST_F(NimbelGUITest, CountersStepByTheirStepTakenToTheFieldsKind) {
    Build();
    auto* count = FieldAgent<CounterAgent>("count");
    ASSERT_NE(count, nullptr);
    count->forwardButton->Click();
    EXPECT_EQ(rig->count, 7);
    EXPECT_EQ(count->forwardText->text, "+2");
    auto* weight = FieldAgent<CounterAgent>("weight");
    ASSERT_NE(weight, nullptr);
    weight->backwardButton->Click();
    EXPECT_FLOAT_EQ(rig->weight, 0.75f);
    EXPECT_EQ(weight->backwardText->text, "-0.25");
    // A float step on an int field is taken to the nearest int first.
    for (const auto& [step, after] : {std::pair{0.5f, 7}, std::pair{1.5f, 9}, std::pair{2.5f, 11}}) {
        count->Load(step);
        count->forwardButton->Click();
        EXPECT_EQ(rig->count, after) << "step " << step;
    }
}

TEST_F(NimbelGUITest, TextInputsParseByTheFieldsKind) {
    Build();
    auto* gain = FieldAgent<InputFieldAgent>("gain");
    gain->input->Text("abc");
    EXPECT_FLOAT_EQ(rig->gain, 1.0f);
    gain->input->Text("  -2.5e1 ");
    EXPECT_FLOAT_EQ(rig->gain, -25.0f);
    FieldAgent<InputFieldAgent>("tag")->input->Text(" new name ");
    EXPECT_EQ(rig->tag, " new name ");

    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    for (const Case& c : {Case{"1,234.5", true, 1234.5}, Case{"+3", true, 3}, Case{"", false, 0}, Case{"inf", false, 0},
                          Case{"0x10", false, 0}, Case{"1e400", false, 0}}) {
        double d = 0;
        EXPECT_EQ(InputFieldAgent::ParseFloat(c.text, d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(d, c.value) << c.text;
        }
    }
    std::int64_t i = 0;
    EXPECT_TRUE(InputFieldAgent::ParseInt(" -42 ", i));
    EXPECT_EQ(i, -42);
    EXPECT_FALSE(InputFieldAgent::ParseInt("4.2", i));
    EXPECT_FALSE(InputFieldAgent::ParseInt("99999999999", i));
}

TEST_F(NimbelGUITest, ToggleDropDownAndVectorWriteTheirFields) {
    Build();
    FieldAgent<ToggleAgent>("lit")->niceToggle->Flip();
    EXPECT_TRUE(rig->lit);

    auto* drop = FieldAgent<DropAgent>("mood");
    ASSERT_EQ(drop->dropdown->options.size(), 3u);
    EXPECT_EQ(drop->dropdown->options[2].text, "Wild");
    EXPECT_EQ(drop->dropdown->value, 1);  // opens on the field's value
    drop->dropdown->Value(2);
    EXPECT_EQ(rig->mood, Mood::Wild);

    // y edited: the new y with the cached x and z.
    auto* aim = FieldAgent<VectorAgent>("aim");
    ASSERT_EQ(aim->count, 3);
    aim->inputs[1]->input->Text("9");
    EXPECT_EQ(rig->aim, (engine::Vector3{1, 9, 3}));
}

TEST_F(NimbelGUITest, MethodButtonsCallWithTheirArguments) {
    Build();
    MethodAgent* fire = Method("Fire");
    ASSERT_NE(fire, nullptr);
    ASSERT_EQ(fire->Parameters().size(), 3u);
    // Declared default true shows on; a string without one starts as "string".
    auto* loud = dynamic_cast<ToggleAgent*>(fire->Parameters()[2].Get());
    ASSERT_NE(loud, nullptr);
    EXPECT_TRUE(loud->niceToggle->on);
    auto* word = dynamic_cast<InputFieldAgent*>(fire->Parameters()[0].Get());
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->input->text, "string");
    fire->executeButton->Click();
    EXPECT_EQ(rig->calls, "loud string x0;");
    // A nested edit changes the argument the next click passes.
    dynamic_cast<InputFieldAgent*>(fire->Parameters()[1].Get())->input->Text("3");
    loud->niceToggle->Flip();
    fire->executeButton->Click();
    EXPECT_EQ(rig->calls, "loud string x0;soft string x3;");
    Method("Reset")->executeButton->Click();
    EXPECT_EQ(rig->calls, "loud string x0;soft string x3;reset;");
    Frames(1);
    EXPECT_EQ(Method("Fire")->noon->text, "<size=15.75>Fire</size>\n<size=9><color=#808080>Fires.</size>");
}

TEST_F(NimbelGUITest, AMethodWithoutItsArgumentsFailsIntoTheLogsPage) {
    Build();
    auto* painter = Make("Easel").Add<Painter>();
    gui->Refresh();
    ASSERT_EQ(gui->minions.size(), 3u);
    auto* paint = dynamic_cast<MethodAgent*>(gui->minions[2]->agents.at(0).Get());
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->Parameters().size(), 1u);
    EXPECT_EQ(paint->Parameters()[0].Get(), nullptr);  // no widget for a colour
    gui->ClearLogs();
    {
        engine::LogCapture quiet;
        EXPECT_FALSE(paint->Execute());
    }
    EXPECT_EQ(painter->painted, 0);
    ASSERT_EQ(gui->logs.size(), 1u);
    EXPECT_NE(gui->logs[0]->text.find("<sprite name=error>"), std::string::npos);
    EXPECT_NE(gui->logs[0]->text.find("cannot call Paint"), std::string::npos);
}

TEST_F(NimbelGUITest, LogsPageListsNewMessagesWithTheirKind) {
    Build();
    gui->ClearLogs();
    {
        // What --quiet keeps off stderr still reaches the page.
        engine::LogCapture quiet;
        const engine::LogKind level = engine::Log::StderrLevel();
        engine::Log::StderrLevel(engine::LogKind::Error);
        engine::Log::Info("hello there");
        engine::Log::Warning("careful");
        engine::Log::Exception("it broke");
        engine::Log::Debug("a detail");
        engine::Log::StderrLevel(level);
    }
    ASSERT_EQ(gui->logs.size(), 4u);
    const std::string info = gui->logs[0]->text;
    EXPECT_EQ(info.rfind("<sprite name=log> [", 0), 0u) << info;
    EXPECT_NE(info.find("] hello there"), std::string::npos);
    EXPECT_EQ(gui->logs[1]->text.rfind("<sprite name=warning> [", 0), 0u);
    EXPECT_EQ(gui->logs[2]->text.rfind(" [", 0), 0u);  // no icon
    EXPECT_EQ(gui->logs[3]->text.rfind("<sprite name=log> [", 0), 0u);
    gui->ClearLogs();
    EXPECT_TRUE(gui->logs.empty());

    struct Case {
        engine::LogKind kind;
        const char* expected;
    };
    for (const Case& c : {Case{engine::LogKind::Debug, "<sprite name=log> [9:5:3] m"},
                          Case{engine::LogKind::Info, "<sprite name=log> [9:5:3] m"},
                          Case{engine::LogKind::Error, "<sprite name=error> [9:5:3] m"},
                          Case{engine::LogKind::Assert, " [9:5:3] m"}, Case{engine::LogKind::Exception, " [9:5:3] m"}})
        EXPECT_EQ(NimbelGUI::LogText("m", c.kind, 9, 5, 3), c.expected);
}

TEST_F(NimbelGUITest, LongLogLinesWrapAndPushTheNextEntriesDown) {
    Build();
    gui->OpenLogs();
    gui->ClearLogs();
    std::string longLine = "a long line:";
    for (int i = 0; i < 40; ++i) longLine += " word" + std::to_string(i);
    {
        engine::LogCapture quiet;
        engine::Log::Info("short");
        engine::Log::Warning(longLine);
        engine::Log::Info("short again");
    }
    // Each entry spans the page, holds all its lines, and starts where the
    // one above it ends.
    auto check = [&](const char* when) {
        ASSERT_EQ(gui->logs.size(), 3u) << when;
        const float pageWidth = gui->logsHolder->LocalRect().width;
        float top = 0;
        for (const auto& l : gui->logs) {
            engine::TextLabel& label = *l.Get();
            const engine::Rect r = label.HostRect()->LocalRect();
            EXPECT_FLOAT_EQ(r.width, pageWidth - 20) << when;
            EXPECT_GE(r.height, label.PreferredHeight()) << when << ": " << label.text;
            EXPECT_FLOAT_EQ(-label.HostRect()->OffsetMax().y, top) << when << ": " << label.text;
            top += r.height;
        }
        const engine::TextLabel& wrapped = *gui->logs[1].Get();
        EXPECT_GT(wrapped.LineCount(), 2) << when << ": lines shown";
        EXPECT_GT(wrapped.HostRect()->LocalRect().height, gui->logs[0]->HostRect()->LocalRect().height) << when;
    };
    check("as logged");
    // Larger text wraps into more lines; the entries stack again.
    const int lines = gui->logs[1]->LineCount();
    gui->Resize(1.25f);
    check("after a resize");
    EXPECT_GT(gui->logs[1]->LineCount(), lines);
    gui->Resize(0.75f);
}

TEST_F(NimbelGUITest, WatchingDocksOneWidgetAndHidesTheRest) {
    Build();
    ASSERT_TRUE(gui->shown);
    auto* level = FieldAgent<SliderAgent>("level");
    level->watchButton->Click();
    EXPECT_TRUE(gui->Focusing());
    EXPECT_FALSE(gui->shown);
    EXPECT_FALSE(gui->header->Host().ActiveSelf());
    EXPECT_FALSE(gui->background->Host().ActiveSelf());
    EXPECT_EQ(level->Host().Parent(), &gui->Host());
    EXPECT_TRUE(level->Host().ActiveInHierarchy());
    EXPECT_EQ(level->self->anchorMin, (engine::Vector2{0, 0}));
    EXPECT_EQ(level->self->anchorMax, (engine::Vector2{1, 0}));
    EXPECT_FLOAT_EQ(level->self->LocalRect().height, 200.0f);
    // Toggle and a second watch change nothing while one is watched.
    gui->Toggle();
    EXPECT_FALSE(gui->shown);
    FieldAgent<SliderAgent>("angle")->Watch();
    EXPECT_EQ(gui->focused.Get(), level->self.Get());

    level->watchButton->Click();
    EXPECT_FALSE(gui->Focusing());
    EXPECT_TRUE(gui->shown);
    // The page was rebuilt with every widget back in its section.
    ASSERT_EQ(gui->minions.size(), 2u);
    EXPECT_EQ(Section(0).agents.size(), 11u);
    EXPECT_NE(FieldAgent<SliderAgent>("level"), nullptr);
}

TEST_F(NimbelGUITest, ToggleShowsThenHides) {
    Build();
    gui->Hide();
    gui->Toggle();
    EXPECT_TRUE(gui->shown);
    EXPECT_TRUE(gui->header->Host().ActiveSelf());
    gui->Toggle();
    EXPECT_FALSE(gui->shown);
    EXPECT_FALSE(gui->background->Host().ActiveSelf());
}

TEST_F(NimbelGUITest, DestroyedComponentsLoseTheirFieldWidgetsThenTheirSection) {
    Build();
    World().Destroy(other);
    Frames(2);
    // Field widgets remove themselves; method widgets stay until the next refresh.
    ASSERT_EQ(gui->minions.size(), 2u);
    EXPECT_EQ(Section(1).agents.size(), 2u);
    gui->Hide();
    gui->Show();
    Frames(1);
    ASSERT_EQ(gui->minions.size(), 1u);
    EXPECT_EQ(Section(0).mono.Get(), rig);
    // Resize titles each section from its own component.
    gui->Resize(1.0f);
    EXPECT_NE(Section(0).title->text.find("<size=12>Class </size><size=21><b>test.console.Rig</b>"), std::string::npos);
    gui->Resize(0.75f);
}

}  // namespace
}  // namespace PellkinTools::Nimbel
