/*
 * Builds and runs the console window, with one page of component sections and one of log entries.
 * Refresh drops the old sections, has Nimbel::Scan renew the records, clones templates for them
 * and sets a flag that makes the next Update call Layout. Log messages pass from OnLog to Log,
 * which puts an entry below the last one; StackLogs places them again after a change of width or
 * font size. Focus takes one agent out of its section and UnFocus returns it. In the window's
 * methods `minions` means the section components, while Nimbel::minions means the scanned records.
 */
#include "tools/console/NimbelGUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiRect.h"

namespace PellkinTools::Nimbel {

namespace {

// Height kept free at the top of a section for its title; the first method row, or the field grid
// when there are no methods, starts this far down.
constexpr float kTitleHeight = 60;
constexpr float kMethodHeight = 150;  // the method template's height and a gap
// Space between the bottom of one section and the top of the next.
constexpr float kSectionGap = 12;
constexpr float kLogMargin = 10;  // between a log entry and the sides of the page
constexpr float kLogLeading = 8;  // added to a log entry's text height

// Removes an object at the end of the frame and hides it at once, so that a
// rebuild made from a callback (when nothing can be destroyed on the spot)
// shows and runs only the new copies.
void Drop(engine::SceneObject* object) {
    if (!object) return;
    object->SetActive(false);
    engine::World::Current().Destroy(object);
}

// Switches the object that holds the rectangle, and does nothing for an unset or destroyed
// reference, so optional panels need no test at the call.
void SetShown(const engine::Ref<engine::UiRect>& r, bool on) {
    if (engine::UiRect* rect = r.Get()) rect->Host().SetActive(on);
}

}  // namespace

TOLM_REFLECT(Minion, "PellkinTools.Nimbel.Minion") {
    t.Field<&Minion::title>("title");
    t.Field<&Minion::self>("self");
    t.Field<&Minion::fieldHolder>("fieldHolder");
    t.Field<&Minion::fieldLayout>("fieldLayout");
}

// None of these registrations carries a Command tag, so the scan, which also visits the window
// itself, makes no record from them.
TOLM_REFLECT(NimbelGUI, "PellkinTools.Nimbel.NimbelGUI") {
    t.Field<&NimbelGUI::toggleAgent>("toggleAgent");
    t.Field<&NimbelGUI::fieldAgent>("fieldAgent");
    t.Field<&NimbelGUI::dropAgent>("dropAgent");
    t.Field<&NimbelGUI::sliderAgent>("sliderAgent");
    t.Field<&NimbelGUI::counterAgent>("counterAgent");
    t.Field<&NimbelGUI::minionAgent>("minionAgent");
    t.Field<&NimbelGUI::vectorAgent>("vectorAgent");
    t.Field<&NimbelGUI::methodAgent>("methodAgent");
    t.Field<&NimbelGUI::logAgent>("logAgent");
    t.Field<&NimbelGUI::self>("self");
    t.Field<&NimbelGUI::content>("content");
    t.Field<&NimbelGUI::agentsPanel>("agentsPanel");
    t.Field<&NimbelGUI::logsPanel>("logsPanel");
    t.Field<&NimbelGUI::logsHolder>("logsHolder");
    t.Field<&NimbelGUI::header>("header");
    t.Field<&NimbelGUI::background>("background");
    t.Field<&NimbelGUI::agentsButtonImage>("agentsButtonImage");
    t.Field<&NimbelGUI::logsButtonImage>("logsButtonImage");
    t.Field<&NimbelGUI::settings>("settings");
    t.Method("Toggle", &NimbelGUI::Toggle);
    t.Method("Show", &NimbelGUI::Show);
    t.Method("Hide", &NimbelGUI::Hide);
    t.Method("OpenAgents", &NimbelGUI::OpenAgents);
    t.Method("OpenLogs", &NimbelGUI::OpenLogs);
    t.Method("ClearLogs", &NimbelGUI::ClearLogs);
    t.Method("Refresh", &NimbelGUI::Refresh);
    t.Method("Resize", &NimbelGUI::Resize, {"size"});
}

std::string NimbelGUI::Short(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The fallback size keeps titles readable when no settings object is set; H does the same for the
// larger text.
float NimbelGUI::P() const {
    const Settings* s = settings.Get();
    return s ? s->ParagraphSize() : 9.0f;
}

float NimbelGUI::H() const {
    const Settings* s = settings.Get();
    return s ? s->HeaderSize() : 15.75f;
}

// The sizes are written into the text itself, so a title does not follow a later change of the
// settings until it is made again, as Resize does.
std::string NimbelGUI::Title(const engine::Component& component) const {
    const std::string p = Short(P()), h = Short(H());
    return "<size=" + p + ">Class </size><size=" + h + "><b>" + std::string(component.GetType().FullName()) +
           "</b></size><size=" + p + "> Entity </size><size=" + h + "><b>" + std::string(component.Host().Name()) +
           "</b></size>";
}

// The time parts are not padded, so five past nine and three seconds reads "[9:5:3]". The text
// after the icon starts with a space and a bracket, and Log searches for that pair to cut the icon
// off, so the two must change together. A kind outside the cases gets no icon.
std::string NimbelGUI::LogText(const std::string& message, engine::LogKind kind, int hour, int minute, int second) {
    std::string out;
    switch (kind) {
    case engine::LogKind::Error:
        out = "<sprite name=error>";
        break;
    case engine::LogKind::Warning:
        out = "<sprite name=warning>";
        break;
    case engine::LogKind::Debug:
    case engine::LogKind::Info:
        out = "<sprite name=log>";
        break;
    default:
        break;
    }
    return out + " [" + std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second) + "] " +
           message;
}

void NimbelGUI::OnFirstFrame() {
    // Only a window at the root asks to be kept; one with a parent is left to whatever holds it.
    if (Host().Parent() == nullptr) engine::World::Current().KeepAlive(Host());
    OpenAgents();
    Refresh();
    // Created hidden, whatever the scene shows at first.
    Hide();
}

void NimbelGUI::OnEnable() {
    // The flag pairs one Add with one Remove, so repeated enabling cannot subscribe twice and have
    // a message entered twice.
    if (!m_listening) engine::Log::OnMessage().Add(this, &NimbelGUI::OnLog);
    m_listening = true;
}

void NimbelGUI::OnDisable() {
    if (m_listening) engine::Log::OnMessage().Remove(this, &NimbelGUI::OnLog);
    m_listening = false;
}

void NimbelGUI::OnLog(const std::string& message, const std::string& stack, engine::LogKind kind) {
    // A message logged while an entry is being made (a content warning of the
    // clone) would recurse; it still reaches stderr.
    if (m_inLog) return;
    // Set before Log and cleared after it, so a message raised by the cloning, labelling or
    // placing of the entry comes back to the test above and is left out of the page.
    m_inLog = true;
    Log(message, stack, kind);
    m_inLog = false;
}

void NimbelGUI::ShowPage(bool agents) {
    // The panels are switched before the settings are looked up, so the pages still change without
    // a settings object; just the button colours are then left as they were.
    SetShown(agentsPanel, agents);
    SetShown(logsPanel, !agents);
    const Settings* s = settings.Get();
    if (!s) return;
    if (engine::Image* i = agentsButtonImage.Get()) i->color = agents ? s->button : s->dark;
    if (engine::Image* i = logsButtonImage.Get()) i->color = agents ? s->dark : s->button;
}

void NimbelGUI::OpenAgents() { ShowPage(true); }
void NimbelGUI::OpenLogs() { ShowPage(false); }

void NimbelGUI::Show() {
    // The sections are rebuilt at each showing, so components made or destroyed while the window
    // was hidden are taken into account.
    Refresh();
    SetShown(header, true);
    if (engine::Image* b = background.Get()) b->Host().SetActive(true);
    shown = true;
}

void NimbelGUI::Hide() {
    SetShown(header, false);
    if (engine::Image* b = background.Get()) b->Host().SetActive(false);
    shown = false;
}

void NimbelGUI::Toggle() {
    // While an agent is docked the window stays hidden, and only UnFocus brings it back. Showing
    // it here would run Refresh, which drops the section the docked agent has to return to.
    if (Focusing()) return;
    if (shown)
        Hide();
    else
        Show();
}

// The dropped objects last until the end of the frame, but the list is emptied now, so Layout and
// Resize do not touch sections on their way out.
void NimbelGUI::Clear() {
    for (const auto& m : minions)
        if (Minion* section = m.Get()) Drop(&section->Host());
    minions.clear();
}

void NimbelGUI::Refresh() {
    Clear();
    if (engine::UiRect* r = self.Get()) {
        // Zero offsets make the rectangle fill the area between its anchors, and the last sibling
        // index puts it after its siblings: with four children that is index 3. A rectangle
        // without a parent gets 0.
        r->OffsetMin({0, 0});
        r->OffsetMax({0, 0});
        r->SiblingIndex(r->HostTransform().Parent() ? r->HostTransform().Parent()->ChildCount() - 1 : 0);
    }
    // A log template that stands in a scene would look like an entry of its own, so it is switched
    // off. One that belongs to no scene is left untouched.
    if (engine::SceneObject* l = logAgent.Get(); l && l->GetScene()) l->SetActive(false);
    engine::World& world = engine::World::Current();
    // Runs before the template checks, so the records are renewed even when the page cannot be
    // built.
    Nimbel::Scan(world);
    // Scales the field grid's cells below: the fallback of 0.75 gives cells of 300 by 150.
    const float size = settings.Get() ? settings->size : 0.75f;
    engine::UiRect* holder = content.Get();
    const engine::SceneObject* sectionTemplate = minionAgent.Get();
    if (!holder || !sectionTemplate) {
        engine::Log::Error("NimbelGUI on '" + std::string(Host().Name()) +
                           "': no content rectangle or section template; the agents page stays empty");
        return;
    }
    const std::vector<Nimbel::Minion> records = Nimbel::minions;  // agents may scan nothing, but stay safe
    for (const Nimbel::Minion& record : records) {
        engine::Component* component = record.mono.Get();
        if (!component) continue;
        engine::SceneObject* copy = world.Spawn(*sectionTemplate, &holder->Host());
        Minion* section = copy ? copy->Get<Minion>() : nullptr;
        // Ends the whole build instead of skipping one record, because the following sections
        // would be cloned from the same template and fail alike.
        if (!section) {
            engine::Log::Error("NimbelGUI: the section template has no Minion");
            Drop(copy);
            return;
        }
        section->manager = engine::Ref<NimbelGUI>(this);
        section->mono = record.mono;
        if (engine::TextLabel* t = section->title.Get()) t->Text(Title(*component));
        for (const MethodReference& m : record.methods) {
            // Method rows go directly under the section's rectangle, where Layout places them one
            // by one; fields go under the field holder, whose grid arranges them.
            engine::SceneObject* parentObj = section->self.Get() ? &section->self->Host() : &section->Host();
            engine::SceneObject* clone = methodAgent.Get() ? world.Spawn(*methodAgent, parentObj) : nullptr;
            MethodAgent* agent = clone ? clone->Get<MethodAgent>() : nullptr;
            // Covers an unset template, a failed clone, a clone without a MethodAgent and a record
            // without a descriptor. Drop accepts null, so one branch serves them, and the loop
            // goes on with the next method.
            if (!agent || !m.info) {
                Drop(clone);
                engine::Log::Error("Something went wrong when referencing " + m.ToString());
                continue;
            }
            clone->SetActive(true);
            // Must precede Load: the method agent takes its parameter widgets from the window's
            // templates and reaches the window through its section.
            agent->manager = engine::Ref<Minion>(section);
            agent->Load(*m.info, *component, m.attribute);
            section->agents.emplace_back(agent);
        }
        for (const FieldReference& f : record.fields) {
            Agent* agent = MakeAgent(*component, f.field, f.attribute);
            if (!agent) {
                // The type's name is looked up again just for the message. MakeAgent also returns
                // null when a template is unset or has no agent, and then logs its own error
                // before this one.
                const engine::FieldInfo* info = Nimbel::FindField(*component, f.field);
                const std::string typeName = info && info->type ? info->type->name : std::string("(no value)");
                engine::Log::Error(typeName + " isn't supported (yet) in the Nimbel inspector :(");
                continue;
            }
            agent->Host().SetActive(true);
            agent->manager = engine::Ref<Minion>(section);
            // MakeAgent returns the agent without a parent, so it is attached here; its place in
            // the grid is left to Layout.
            if (engine::UiRect* fh = section->fieldHolder.Get())
                agent->HostTransform().SetParent(&fh->Host().GetTransform(), false);
            section->agents.emplace_back(agent);
        }
        if (engine::GridLayout* g = section->fieldLayout.Get()) g->cellSize = {size * 400, size * 200};
        copy->SetActive(true);
        minions.emplace_back(section);
    }
    // Layout waits for the next Update, so several rebuilds in one frame cost one layout.
    m_layoutPending = true;
}

// Picks a template from the field's type and the tag, clones it and loads it for the field. Tag
// groups of the other number kind do not count: a float field tagged with the int step 2 has
// neither a float range nor a float step and gets the plain text input. Where both were present, a
// range would win over a step. The result has no parent and no section yet; null means nothing was
// left behind.
Agent* NimbelGUI::MakeAgent(engine::Component& component, const std::string& fieldName, const Command& tag) {
    const engine::Ref<engine::Component> ref(&component);
    const engine::Value v = Nimbel::Read(ref, fieldName);
    const engine::FieldInfo* info = Nimbel::FindField(component, fieldName);
    // A none value marks a field the console cannot show, such as a list or record. The test on
    // `info` also guards the use of its type below.
    if (std::holds_alternative<std::monostate>(v) || !info) return nullptr;
    engine::Ref<engine::SceneObject> tmpl;
    // Remembers which Load the chosen template needs, since sliders and counters take numbers from
    // the tag. The text input, toggle, drop-down and vector share the plain Load.
    enum { kPlain, kSliderF, kSliderI, kCounterF, kCounterI } how = kPlain;
    switch (info->type->kind) {
    case engine::TypeKind::Float:
        if (tag.HasRangeFloat()) {
            tmpl = sliderAgent;
            how = kSliderF;
        } else if (!tag.HasStepFloat()) {
            tmpl = fieldAgent;
        } else {
            tmpl = counterAgent;
            how = kCounterF;
        }
        break;
    case engine::TypeKind::Int32:
        if (tag.HasRangeInt()) {
            tmpl = sliderAgent;
            how = kSliderI;
        } else if (tag.HasStepInt()) {
            tmpl = counterAgent;
            how = kCounterI;
        } else {
            tmpl = fieldAgent;
        }
        break;
    case engine::TypeKind::String:
        tmpl = fieldAgent;
        break;
    case engine::TypeKind::Bool:
        tmpl = toggleAgent;
        break;
    case engine::TypeKind::Enum:
        tmpl = dropAgent;
        break;
    case engine::TypeKind::Vector2:
    case engine::TypeKind::Vector3:
        tmpl = vectorAgent;
        break;
    default:
        return nullptr;
    }
    const engine::SceneObject* t = tmpl.Get();
    if (!t) {
        engine::Log::Error("NimbelGUI: no template for the widget of '" + fieldName + "'");
        return nullptr;
    }
    engine::SceneObject* clone = engine::World::Current().Spawn(*t, nullptr);
    // Found by the base class, so the concrete type is not checked. The casts below rely on the
    // slider template holding a SliderAgent and the counter template a CounterAgent.
    Agent* agent = clone ? clone->Get<Agent>() : nullptr;
    if (!agent) {
        Drop(clone);
        engine::Log::Error("NimbelGUI: the widget template for '" + fieldName + "' has no agent");
        return nullptr;
    }
    clone->SetActive(true);
    // Target and name have to be set before Load, which tests whether the agent is valid and reads
    // the field's type and value through them.
    agent->target = ref;
    agent->field = fieldName;
    switch (how) {
    case kSliderF:
        static_cast<SliderAgent*>(agent)->Load(tag.rangeFloat.first, tag.rangeFloat.second);
        break;
    case kSliderI:
        // The slider works in floats for both kinds, so an int range of 0 to 10 is passed as 0.0
        // to 10.0. Agent::Write takes the result back to the nearest int.
        static_cast<SliderAgent*>(agent)->Load(static_cast<float>(tag.rangeInt.first),
                                               static_cast<float>(tag.rangeInt.second));
        break;
    case kCounterF:
        static_cast<CounterAgent*>(agent)->Load(tag.stepFloat);
        break;
    case kCounterI:
        static_cast<CounterAgent*>(agent)->Load(static_cast<float>(tag.stepInt));
        break;
    default:
        agent->Load();
        break;
    }
    return agent;
}

void NimbelGUI::Log(const std::string& message, const std::string&, engine::LogKind kind) {
    engine::UiRect* holder = logsHolder.Get();
    const engine::SceneObject* t = logAgent.Get();
    // Returns without a message, as do the later exits: a complaint from here could not reach the
    // page anyway while OnLog holds its flag.
    if (!holder || !t) return;
    engine::SceneObject* clone = engine::World::Current().Spawn(*t, &holder->Host());
    engine::TextLabel* label = clone ? clone->GetInChildren<engine::TextLabel>(true) : nullptr;
    if (!label) {
        Drop(clone);
        return;
    }
    if (const Settings* s = settings.Get()) label->font = s->basic;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Writes into the caller's struct instead of the shared buffer that localtime uses.
    localtime_r(&now, &local);
    // When the label has no sprite sheet, the text before the first space and bracket is cut,
    // which is the icon and nothing else. For a kind without an icon that pair is at position 0
    // and nothing is removed.
    std::string text = LogText(message, kind, local.tm_hour, local.tm_min, local.tm_sec);
    // An icon the entry cannot draw would log a warning when laid out, and
    // that warning would make another entry: without a sprite sheet the
    // entry goes without its icon.
    if (!label->spriteSheet.Get()) text.erase(0, text.find(" ["));
    label->Text(std::move(text));
    clone->SetActive(true);
    // The list keeps the label, not the cloned entry; PlaceLog climbs from the label to the entry
    // when it needs the rectangle.
    logs.emplace_back(label);
    // The new entry starts where the last one ended, so earlier entries need not be measured
    // again.
    m_logsBottom = PlaceLog(*label, m_logsBottom);
}

void NimbelGUI::ClearLogs() {
    for (const auto& l : logs)
        if (engine::TextLabel* label = l.Get()) Drop(&label->Host());
    logs.clear();
    // Without this reset the next entry would be placed below the space of the removed ones.
    m_logsBottom = 0;
}

// Places one entry with its upper edge `top` units below the top of the page and returns where the
// next one starts. Called in list order with the previous result, it stacks the entries without
// gaps or overlaps.
float NimbelGUI::PlaceLog(engine::TextLabel& label, float top) {
    engine::UiRect* holder = logsHolder.Get();
    // The entry is the holder's child that holds the label.
    engine::SceneObject* entry = &label.Host();
    while (entry->Parent() && holder && entry->Parent() != &holder->Host()) entry = entry->Parent();
    engine::UiRect* rect = entry->Get<engine::UiRect>();
    // An entry without a rectangle takes no room: the unchanged `top` goes to the next one.
    if (!rect) return top;
    // The anchors span the page's top edge and the pivot is at the entry's top centre, so a
    // greater height extends the entry downwards. The negative width delta insets it: on a page
    // 400 wide the entry is 380 wide, with 10 free on both sides.
    rect->AnchorMin({0, 1});
    rect->AnchorMax({1, 1});
    rect->Pivot({0.5f, 1});
    rect->AnchoredPosition({0, -top});
    rect->SizeDelta({-2 * kLogMargin, rect->sizeDelta.y});
    // Measured at the entry's width, now that it spans the page.
    const engine::UiRect* authored = logAgent.Get() ? logAgent->Get<engine::UiRect>() : nullptr;
    const float least = authored ? authored->sizeDelta.y : 0.0f;
    // The template's height is the minimum. With a template of 30, a text 16 high needs 24 and
    // gets 30, while a text 40 high gets 48; from a `top` of 100 the latter returns 148.
    const float height = std::max(least, label.PreferredHeight() + kLogLeading);
    rect->SizeDelta({-2 * kLogMargin, height});
    return top + height;
}

void NimbelGUI::StackLogs() {
    float top = 0;
    for (const auto& l : logs)
        if (engine::TextLabel* label = l.Get()) top = PlaceLog(*label, top);
    m_logsBottom = top;
    // Remembers the width these heights were measured for. Update compares against it, so one
    // restack settles a change and the next frame finds the widths equal.
    m_logsWidth = logsHolder.Get() ? logsHolder->LocalRect().width : 0.0f;
}

void NimbelGUI::Destroy(Minion* section) {
    if (!section) return;
    // References that already read null are swept out along with the section.
    std::erase_if(minions, [&](const engine::Ref<Minion>& m) { return m.Get() == section || m.Get() == nullptr; });
    Drop(&section->Host());
}

void NimbelGUI::Destroy(Agent* agent) {
    if (!agent) return;
    // The section is read before the agent is dropped, because it decides what remains to be done.
    // An agent without one is simply removed.
    Minion* section = agent->manager.Get();
    Drop(&agent->Host());
    if (!section) return;
    std::erase_if(section->agents, [&](const engine::Ref<Agent>& a) { return a.Get() == agent || a.Get() == nullptr; });
    // The last agent takes its section with it, so no title stays behind without members.
    if (section->agents.empty()) Destroy(section);
}

// Docks a rectangle under the window and returns false, changing nothing, while another is docked.
// Its sibling index, parent and width are what UnFocus needs to put it back.
bool NimbelGUI::Focus(engine::UiRect& rect) {
    if (Focusing()) return false;
    focused = engine::Ref<engine::UiRect>(&rect);
    engine::Transform& tr = rect.HostTransform();
    index = tr.SiblingIndex();
    parent = tr.Parent() ? engine::Ref<engine::SceneObject>(&tr.Parent()->Host()) : engine::Ref<engine::SceneObject>();
    // Index, parent and width must be read before SetParent, which changes the first two and can
    // change the width of a rectangle stretched to its parent.
    width = rect.LocalRect().width;
    tr.SetParent(&HostTransform(), false);
    // On a screen of 1920 by 1080 this gives position (960, 270) and a width of 960.
    rect.AnchoredPosition(
            {static_cast<float>(engine::Screen::Width() / 2), static_cast<float>(engine::Screen::Height() / 4)});
    rect.SetSizeWithCurrentAnchors(engine::Axis::Horizontal, static_cast<float>(engine::Screen::Width() / 2));
    Hide();
    return true;
}

void NimbelGUI::UnFocus() {
    engine::UiRect* rect = focused.Get();
    // A docked rectangle destroyed in the meantime leaves nothing to restore, but the bookkeeping
    // is still cleared and the window shown.
    if (rect) {
        engine::Transform& tr = rect->HostTransform();
        if (engine::SceneObject* p = parent.Get()) {
            tr.SetParent(&p->GetTransform(), false);
            // Follows SetParent because the index counts among the children of the parent just
            // restored.
            tr.SiblingIndex(index);
        }
        rect->AnchoredPosition({0, 0});
        rect->SetSizeWithCurrentAnchors(engine::Axis::Horizontal, width);
    }
    parent = {};
    focused = {};
    // Comes last because Show rebuilds the sections: Clear drops the old section, and the agent
    // has to be back inside it to go with it.
    Show();
}

void NimbelGUI::Resize(float size) {
    Settings* s = settings.Get();
    if (!s) return;
    // The clamp comes before the uses below, so cells, titles and log entries work from the same
    // limited size.
    s->size = std::clamp(size, Settings::kMinSize, Settings::kMaxSize);
    for (const auto& m : minions) {
        Minion* section = m.Get();
        if (!section) continue;
        if (engine::GridLayout* g = section->fieldLayout.Get()) g->cellSize = {s->size * 400, s->size * 200};
        // Title needs a live component, so the section of a destroyed one keeps its old text.
        if (engine::TextLabel* t = section->title.Get(); t && section->mono.Get()) t->Text(Title(*section->mono));
    }
    for (const auto& l : logs)
        if (engine::TextLabel* label = l.Get()) label->fontSize = H();
    // Must follow the font change, because the entries' heights come from their text. Unlike after
    // Refresh, the layout is done at once.
    StackLogs();
    Layout();
}

void NimbelGUI::Update() {
    // The entries wrap at the page's width: a page that changed width (the
    // screen turned or was resized) stacks them again.
    if (engine::UiRect* holder = logsHolder.Get();
        holder && holder->Host().ActiveInHierarchy() && holder->LocalRect().width != m_logsWidth)
        StackLogs();
    if (!m_layoutPending) return;
    m_layoutPending = false;
    Layout();
}

// Works downwards with `y` as the space used so far. A section with two methods and one row of
// fields, with cells 150 high and a spacing of 10, takes 60 + 300 + 160 = 520, so the next one
// starts at 532.
void NimbelGUI::Layout() {
    engine::UiRect* holder = content.Get();
    if (!holder) return;
    if (const Settings* s = settings.Get(); s && s->basic.Get())
        for (engine::TextLabel* t : holder->Host().GetAllInChildren<engine::TextLabel>(true)) t->font = s->basic;
    // The sections stack from the top of `content`, each as tall as its
    // title, its method rows and its grid of fields.
    float y = 0;
    for (const auto& m : minions) {
        Minion* section = m.Get();
        if (!section) continue;
        int methods = 0, fields = 0;
        for (const auto& a : section->agents) {
            Agent* agent = a.Get();
            // A watched agent hangs under the window instead of its section, so it must neither be
            // moved nor counted as a row or cell.
            if (!agent || agent->Watching()) continue;
            if (dynamic_cast<const MethodAgent*>(agent)) {
                // Method rows stack under the title, in scan order.
                if (engine::UiRect* r = agent->self.Get())
                    r->AnchoredPosition({r->anchoredPosition.x, -(kTitleHeight + methods * kMethodHeight)});
                // Counted even when the agent has no rectangle, so its row stays reserved. The
                // rows start at 60, 210, 360 and so on below the section's top.
                ++methods;
            } else {
                ++fields;
            }
        }
        float gridHeight = 0;
        if (engine::GridLayout* g = section->fieldLayout.Get()) {
            int columns = 1, rows = 0;
            g->GridSize(fields, columns, rows);
            // Every row brings its spacing, the last one too, which leaves a small margin under
            // the grid. No fields or no grid gives 0 when GridSize reports no rows.
            gridHeight = rows * (g->cellSize.y + g->spacing.y);
            g->Arrange();
        }
        const float methodsHeight = static_cast<float>(methods) * kMethodHeight;
        if (engine::UiRect* fh = section->fieldHolder.Get()) {
            // The grid's holder starts right below the last method row, or below the title when
            // the section has no methods.
            fh->AnchoredPosition({0, -(kTitleHeight + methodsHeight)});
            fh->SizeDelta({fh->sizeDelta.x, gridHeight});
        }
        if (engine::UiRect* r = section->self.Get()) {
            r->AnchoredPosition({0, -y});
            const float h = kTitleHeight + methodsHeight + gridHeight;
            r->SizeDelta({r->sizeDelta.x, h});
            // Advances only for a section with a rectangle, since one without cannot be placed and
            // takes no room.
            y += h + kSectionGap;
        }
    }
    // The content becomes as tall as the stack, including the gap after the last section; with no
    // sections its height delta is 0.
    holder->SizeDelta({holder->sizeDelta.x, y});
}

}  // namespace PellkinTools::Nimbel
