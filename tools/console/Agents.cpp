/*
 * Puts widgets in front of component fields and methods so that they can be read, edited and
 * called from a window. A widget event ends in Agent::Edit, which stores the value, writes it to
 * the target field if there is one, and raises onEdit; in the other direction, Tick copies the
 * live field back into some of the widgets. Agents without a target work on their stored value
 * alone, which is how vector parts and method arguments are built from the same widgets. Target,
 * field or stored value must be set before Load, because Load reads them to fill the widget and
 * attach its handlers.
 */
#include "tools/console/Agents.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/DropDown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiRect.h"
#include "tools/console/Nimbel.h"
#include "tools/console/NimbelGUI.h"

namespace PellkinTools::Nimbel {

using engine::TypeKind;
using engine::Value;

namespace {

// A number of any kind as a double; false for other kinds.
bool AsNumber(const Value& v, double& out) {
    // Leaves out untouched when the value is no number, so callers give it a default first. A bool
    // does not count as a number.
    if (auto* d = std::get_if<double>(&v)) {
        out = *d;
        return true;
    }
    if (auto* i = std::get_if<std::int64_t>(&v)) {
        out = static_cast<double>(*i);
        return true;
    }
    return false;
}

// The size of one argument's widget inside a method agent (canvas units).
constexpr engine::Vector2 kParamSize{180, 96};

// The result points into the caller's text and must not outlive it. The casts matter because
// isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A label that is unset or gone is skipped, so an agent works with only some of its labels
// assigned.
void SetText(const engine::Ref<engine::TextLabel>& label, std::string text) {
    if (engine::TextLabel* l = label.Get()) l->Text(std::move(text));
}

}  // namespace

// ---------------------------------------------------------------------------
// Agent
// ---------------------------------------------------------------------------

TOLM_REFLECT(Agent, "PellkinTools.Nimbel.Agent") {
    t.Field<&Agent::self>("self");
    t.Field<&Agent::sizeAnim>("sizeAnim");
    t.Field<&Agent::watchButton>("watchButton");
    t.Field<&Agent::watchButtonBack>("watchButtonBack");
    t.Field<&Agent::watchButtonIcon>("watchButtonIcon");
    t.Field<&Agent::noon>("noon");
}

// Goes up two levels: the agent's manager is a section, and the section's manager is the window.
// Null when either is gone, which callers must check.
NimbelGUI* Agent::Window() const {
    Minion* section = manager.Get();
    return section ? section->manager.Get() : nullptr;
}

// Looked up on each call and not kept, so a target that has gone gives null and not a stale
// pointer.
const engine::FieldInfo* Agent::Field() const {
    const engine::Component* c = target.Get();
    return c ? Nimbel::FindField(*c, field) : nullptr;
}

// With a valid target the live field wins over the stored value, so changes made elsewhere are
// seen.
Value Agent::Value() const { return Valid() ? Nimbel::Read(target, field) : value; }

// The order counts: Write inspects the stored value and may replace it with a rounded one, and
// listeners of onEdit must find the final result. Without a valid target the write does nothing,
// but the value is still stored and onEdit still raised.
void Agent::Edit(const engine::Value& v) {
    value = v;
    Write(value);
    onEdit.Raise();
}

// Fits a double to an Int32 field before writing. It tests the member value, which Edit has just
// set to v. A slider's 2.6 is written as 3, and 2.5 as 2; a double that is not finite or lies
// outside 32 bits is passed on unconverted.
void Agent::Write(const engine::Value& v) {
    if (!Valid()) return;
    const engine::FieldInfo* f = Field();
    engine::Value written = v;
    bool converted = false;
    if (f && f->type->kind == TypeKind::Int32) {
        if (const double* d = std::get_if<double>(&value)) {
            // nearbyint rounds halves to even in the default rounding mode.
            const double r = std::nearbyint(*d);
            if (std::isfinite(r) && r >= std::numeric_limits<std::int32_t>::min() &&
                r <= std::numeric_limits<std::int32_t>::max()) {
                written = static_cast<std::int64_t>(r);
                converted = true;
            }
        }
    }
    Nimbel::Write(target, field, written);
    // Only a converted double fires sizeAnim; an edit that was an integer already does not.
    // Storing the rounded number keeps the agent's value equal to what was written.
    if (converted) {
        sizeAnim.Invoke();
        value = written;
    }
}

void Agent::Load() {
    if (engine::Button* b = watchButton.Get()) {
        b->Host().SetActive(Valid());
        // Load can run more than once on the same agent; a second binding would make one click
        // watch and unwatch at once.
        if (!m_watchBound) b->OnClick().Add(this, &Agent::WatchClicked);
        m_watchBound = true;
    }
    SetText(noon, field);
}

void Agent::WatchClicked() {
    if (m_watching)
        UnWatch();
    else
        Watch();
}

// An agent whose target is no longer valid removes itself, through the window if it has one.
// Linked agents are exempt: they never had a target of their own and belong to a vector or method
// agent. Derived Ticks call this last, since it may destroy the agent.
void Agent::Tick() {
    if (Valid()) {
        SetText(noon, field);
    } else if (!linked) {
        if (NimbelGUI* window = Window())
            window->Destroy(this);
        else
            engine::Destroy(&Host());
    }
}

void Agent::Watch() {
    NimbelGUI* window = Window();
    engine::UiRect* r = self.Get();
    // If the window is missing or refuses the focus, nothing has changed yet and m_watching stays
    // false, so the next click simply tries again.
    if (!window || !r || !window->Focus(*r)) return;
    m_watching = true;
    if (engine::Image* back = watchButtonBack.Get())
        if (const Settings* s = window->settings.Get()) back->color = s->back;
    if (engine::Image* icon = watchButtonIcon.Get())
        if (const Settings* s = window->settings.Get()) icon->SetSprite(s->close.Get());
    // The layout is saved after Focus and put back before UnFocus, so both happen in the same
    // focused state. It must also be saved before the changes below.
    pAnchorMin = r->anchorMin;
    pAnchorMax = r->anchorMax;
    pOffsetMin = r->OffsetMin();
    pOffsetMax = r->OffsetMax();
    pPivot = r->pivot;
    pSize = r->sizeDelta;
    // Stretches the rect along the bottom of its parent with 25 units free on each side: a parent
    // 400 wide gives a width of 350. With the pivot on the lower edge, the height of 200 grows
    // upward from 25 to 225. Pivot and anchors come first because the offsets are measured from
    // the anchors.
    r->Pivot({0.5f, 0});
    r->AnchorMin({0, 0});
    r->AnchorMax({1, 0});
    r->OffsetMin({25, 0});
    r->OffsetMax({-25, 0});
    r->AnchoredPosition(r->anchoredPosition + engine::Vector2{0, 25});
    r->SetSizeWithCurrentAnchors(engine::Axis::Vertical, 200);
}

// Undoes Watch. The layout is restored even when the window has gone; only the colours, the icon
// and the release of the focus need it.
void Agent::UnWatch() {
    m_watching = false;
    NimbelGUI* window = Window();
    if (engine::UiRect* r = self.Get()) {
        r->AnchorMin(pAnchorMin);
        r->AnchorMax(pAnchorMax);
        r->Pivot(pPivot);
        r->SizeDelta(pSize);
        // Offsets go last, after the anchors they are relative to.
        r->OffsetMin(pOffsetMin);
        r->OffsetMax(pOffsetMax);
    }
    pAnchorMin = pAnchorMax = pOffsetMin = pOffsetMax = pPivot = pSize = {};
    if (!window) return;
    if (const Settings* s = window->settings.Get()) {
        if (engine::Image* back = watchButtonBack.Get()) back->color = s->forward;
        if (engine::Image* icon = watchButtonIcon.Get()) icon->SetSprite(s->focus.Get());
    }
    window->UnFocus();
}

// ---------------------------------------------------------------------------
// SliderAgent
// ---------------------------------------------------------------------------

TOLM_REFLECT(SliderAgent, "PellkinTools.Nimbel.SliderAgent") {
    t.Field<&SliderAgent::currentText>("currentText");
    t.Field<&SliderAgent::minText>("minText");
    t.Field<&SliderAgent::maxText>("maxText");
    t.Field<&SliderAgent::slider>("slider");
}

// The slider itself runs from 0 to 1, and Moved and Tick convert to and from the range. The
// position is reset silently so that loading does not edit the field.
void SliderAgent::Load(float min, float max) {
    Agent::Load();
    range = {min, max};
    if (engine::Slider* s = slider.Get()) {
        s->MinValue(0);
        s->MaxValue(1);
        s->SetPositionSilently(0);
        if (!m_bound) s->OnValueChanged().Add(this, &SliderAgent::Moved);
        m_bound = true;
    }
    SetText(minText, NimbelGUI::Short(min));
    SetText(maxText, NimbelGUI::Short(max));
}

// With a range of 10 to 20, position 0.25 gives 12.5; an Int32 field then stores 12. The text is
// refreshed after the edit so that it shows the rounded number.
void SliderAgent::Moved(float position) {
    Edit(static_cast<double>(range.x + (range.y - range.x) * position));
    ShowCurrent();
}

void SliderAgent::ShowCurrent() { SetText(currentText, InputFieldAgent::Show(Value())); }

void SliderAgent::Tick() {
    engine::Slider* s = slider.Get();
    // While the handle is held, Tick leaves the slider alone; otherwise the field would pull it
    // back under the pointer.
    pointed = s && s->State() == engine::ControlState::Pressed;
    if (Valid() && !pointed && s) {
        double v = 0;
        if (AsNumber(Value(), v)) {
            const double span = range.y - range.x;
            // The inverse of Moved: 12.5 in a range of 10 to 20 gives 0.25. A range of zero width
            // would divide by zero and gives 0 instead.
            const double p = span != 0 ? std::clamp((v - range.x) / span, 0.0, 1.0) : 0.0;
            // Because the position is clamped, a field outside the range can be pulled into it: 15
            // in a range of 0 to 10 puts the slider at 1, and that move edits the field to 10.
            s->Position(static_cast<float>(p));  // a move like any other: it edits
        }
        ShowCurrent();
    }
    Agent::Tick();
}

// ---------------------------------------------------------------------------
// CounterAgent
// ---------------------------------------------------------------------------

TOLM_REFLECT(CounterAgent, "PellkinTools.Nimbel.CounterAgent") {
    t.Field<&CounterAgent::backwardButton>("backwardButton");
    t.Field<&CounterAgent::forwardButton>("forwardButton");
    t.Field<&CounterAgent::backwardText>("backwardText");
    t.Field<&CounterAgent::forwardText>("forwardText");
    t.Field<&CounterAgent::currentText>("currentText");
}

void CounterAgent::Load(float s) {
    Agent::Load();
    step = s;
    SetText(backwardText, "-" + NimbelGUI::Short(step));
    SetText(forwardText, "+" + NimbelGUI::Short(step));
    // Clearing before adding lets Load run again with another step without a click counting twice.
    // It also drops listeners added earlier, so others must subscribe to onEdit after Load.
    onEdit.Clear();
    onEdit.Add(this, &CounterAgent::ShowCurrent);
    if (engine::Button* b = backwardButton.Get()) {
        b->OnClick().Clear();
        b->OnClick().Add(this, &CounterAgent::Backward);
    }
    if (engine::Button* b = forwardButton.Get()) {
        b->OnClick().Clear();
        b->OnClick().Add(this, &CounterAgent::Forward);
    }
}

void CounterAgent::Backward() { StepBy(-1); }
void CounterAgent::Forward() { StepBy(1); }

// The kind held by the value decides the arithmetic, so an integer stays an integer. The step is
// rounded for integers: 2.5 counts as 2, and 0.4 as 0, which changes nothing. Values that are not
// numbers are ignored.
void CounterAgent::StepBy(float sign) {
    // A local copy is needed, as the pointers from get_if must not point into a temporary.
    const engine::Value v = Value();
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        const auto s = static_cast<std::int64_t>(std::nearbyint(step));
        Edit(*i + static_cast<std::int64_t>(sign) * s);
    } else if (const auto* d = std::get_if<double>(&v)) {
        Edit(*d + static_cast<double>(sign * step));
    }
}

void CounterAgent::ShowCurrent() { SetText(currentText, InputFieldAgent::Show(Value())); }

void CounterAgent::Tick() {
    if (Valid()) ShowCurrent();
    Agent::Tick();
}

// ---------------------------------------------------------------------------
// ToggleAgent
// ---------------------------------------------------------------------------

TOLM_REFLECT(ToggleAgent, "PellkinTools.Nimbel.ToggleAgent") { t.Field<&ToggleAgent::niceToggle>("niceToggle"); }

// Shows the field, or the stored value when there is no valid target, as for a method's bool
// argument. Both are set silently, so showing a value does not count as an edit.
void ToggleAgent::Load() {
    Agent::Load();
    engine::Toggle* toggle = niceToggle.Get();
    if (!toggle) return;
    if (Valid()) {
        const engine::Value v = Value();
        if (const bool* b = std::get_if<bool>(&v)) toggle->SetOnSilently(*b);
    } else if (const bool* b = std::get_if<bool>(&value)) {
        toggle->SetOnSilently(*b);
    }
    if (!m_bound) toggle->OnValueChanged().Add(this, &ToggleAgent::Pressed);
    m_bound = true;
}

void ToggleAgent::Pressed(bool on) { Edit(on); }

// ---------------------------------------------------------------------------
// InputFieldAgent
// ---------------------------------------------------------------------------

TOLM_REFLECT(InputFieldAgent, "PellkinTools.Nimbel.InputFieldAgent") { t.Field<&InputFieldAgent::input>("input"); }

void InputFieldAgent::Load() {
    Agent::Load();
    // Remembers the kind of value at load time, and InputEdit picks its parser by it. An agent
    // without a target must therefore have its value set before Load: a double makes the box
    // accept decimals, an integer only whole numbers.
    link = Value();
    if (engine::TextInput* in = input.Get(); in && !m_bound) {
        in->OnValueChanged().Add(this, &InputFieldAgent::Changed);
        in->OnSelect().Add(this, &InputFieldAgent::Selected);
        in->OnDeselect().Add(this, &InputFieldAgent::Deselected);
        m_bound = true;
    }
}

// Refreshes the box from the field, but not while it is selected, or half-typed text would be
// overwritten. The text is replaced only when it differs, and silently, so a refresh is not taken
// for typing.
void InputFieldAgent::Tick() {
    if (Valid() && !selected)
        if (engine::TextInput* in = input.Get()) {
            std::string shown = Show(Value());
            if (in->text != shown) in->SetTextSilently(std::move(shown));
        }
    Agent::Tick();
}

void InputFieldAgent::Select() { selected = true; }
void InputFieldAgent::Deselect() { selected = false; }

// Text that does not parse is ignored, so the field and the stored value keep their last good
// state. A value that is neither number nor string cannot be edited here.
void InputFieldAgent::InputEdit() {
    engine::TextInput* in = input.Get();
    if (!in) return;
    if (std::holds_alternative<std::int64_t>(link)) {
        std::int64_t i = 0;
        if (ParseInt(in->text, i)) Edit(i);
    } else if (std::holds_alternative<double>(link)) {
        double d = 0;
        if (ParseFloat(in->text, d)) Edit(d);
    } else if (std::holds_alternative<std::string>(link)) {
        Edit(in->text);
    }
}

// Accepts a whole decimal number with optional sign and surrounding spaces, within 32 bits. " 42 "
// gives 42, while "4.0", "1,000" and "2147483648" fail. On failure out is untouched.
bool InputFieldAgent::ParseInt(std::string_view text, std::int64_t& out) {
    std::string s(Trim(text));
    if (s.empty()) return false;
    // strtoll sets errno only on error, so an older value must be cleared before the call.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size() || !std::isdigit(static_cast<unsigned char>(s.back()))) return false;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
    out = v;
    return true;
}

// Parses the typed text as a double and leaves out untouched on failure. Commas are dropped
// wherever they stand: "1,234.5" gives 1234.5, and "1,5" gives 15.
bool InputFieldAgent::ParseFloat(std::string_view text, double& out) {
    std::string s;
    for (char c : Trim(text))
        if (c != ',') s += c;  // thousands separators
    if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return false;
    // Only the decimal forms: no hexadecimal, infinities or NaN.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    // 1e39 is an ordinary double but too large for a float, so it is refused.
    if (std::fabs(v) > std::numeric_limits<float>::max()) return false;
    out = v;
    return true;
}

// The common text form of a value, used by the sliders and counters as well. An empty value gives
// an empty text; kinds not listed, such as vectors, fall through to DescribeValue.
std::string InputFieldAgent::Show(const engine::Value& v) {
    if (const auto* d = std::get_if<double>(&v)) return NimbelGUI::Short(*d);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (std::holds_alternative<std::monostate>(v)) return {};
    return engine::DescribeValue(v);
}

// ---------------------------------------------------------------------------
// DropAgent
// ---------------------------------------------------------------------------

TOLM_REFLECT(DropAgent, "PellkinTools.Nimbel.DropAgent") {
    t.Field<&DropAgent::dropdown>("dropdown");
    t.Field<&DropAgent::content>("content");
}

// Fills the list from an enum. A valid target supplies the type through its field; otherwise type
// must have been set before, as MethodAgent does for its arguments. With no type the list is left
// empty.
void DropAgent::Load() {
    Agent::Load();
    engine::DropDown* drop = dropdown.Get();
    if (drop) drop->ClearOptions();
    if (Valid())
        if (const engine::FieldInfo* f = Field(); f && f->type->kind == TypeKind::Enum) type = f->type->enumInfo();
    values.clear();
    std::vector<std::string> names;
    if (type)
        for (const auto& [name, v] : type->values) {
            // Names and values are filled in step, so an option's index leads to its number. With
            // values 10 and 20, choosing option 1 edits the field to 20.
            names.push_back(name);
            values.push_back(v);
        }
    if (drop) {
        drop->AppendOptions(names);
        // A field's list opens on the field's value (a list that showed its
        // first entry would misstate the field); a parameter's on its first.
        int start = 0;
        const engine::Value current = Value();
        if (const auto* v = std::get_if<std::int64_t>(&current); v && Valid()) {
            const auto at = std::find(values.begin(), values.end(), *v);
            // A field value that the enum does not list leaves the selection on the first entry.
            if (at != values.end()) start = static_cast<int>(at - values.begin());
        }
        drop->SetValueSilently(start);
        if (!m_bound) drop->OnValueChanged().Add(this, &DropAgent::Chosen);
        m_bound = true;
    }
    // Each entry takes 100 units of height, so three options make the content 300 high.
    if (engine::UiRect* c = content.Get()) c->SizeDelta({c->sizeDelta.x, static_cast<float>(values.size()) * 100.0f});
}

void DropAgent::Chosen(int i) {
    // An index outside the current list edits nothing.
    if (i >= 0 && static_cast<std::size_t>(i) < values.size()) Edit(values[static_cast<std::size_t>(i)]);
}

// ---------------------------------------------------------------------------
// VectorAgent
// ---------------------------------------------------------------------------

TOLM_REFLECT(VectorAgent, "PellkinTools.Nimbel.VectorAgent") { t.Field<&VectorAgent::inputs>("inputs"); }

// Spreads a vector over up to three text boxes, one per axis. All boxes are switched off first and
// only those in use are switched on again, so a Vector2 shows two.
void VectorAgent::Load() {
    for (const auto& in : inputs)
        if (InputFieldAgent* a = in.Get()) a->Host().SetActive(false);
    x = y = z = 0;
    Agent::Load();
    const engine::Value v = Value();
    float parts[3] = {0, 0, 0};
    if (const auto* v2 = std::get_if<engine::Vector2>(&v)) {
        count = 2;
        parts[0] = v2->x;
        parts[1] = v2->y;
    } else if (const auto* v3 = std::get_if<engine::Vector3>(&v)) {
        count = 3;
        parts[0] = v3->x;
        parts[1] = v3->y;
        parts[2] = v3->z;
    }
    static const char* const kNames[3] = {"x", "y", "z"};
    for (int i = 0; i < count && i < static_cast<int>(inputs.size()); ++i) {
        InputFieldAgent* a = inputs[static_cast<std::size_t>(i)].Get();
        if (!a) continue;
        a->Host().SetActive(true);
        // Set before the box's own Load, which takes from this value that the box holds a decimal.
        a->value = static_cast<double>(parts[i]);
        if (engine::TextInput* t = a->input.Get()) t->SetTextSilently(NimbelGUI::Short(parts[i]));
        // The box has no target of its own; without this flag its first Tick would destroy it.
        a->linked = true;
        a->field = kNames[i];
        a->manager = manager;
        // Keeps Compile subscribed once, however often the vector is loaded.
        a->onEdit.Clear();
        a->onEdit.Add(this, &VectorAgent::Compile);
        a->Load();
    }
}

// Runs after an edit in one of the boxes and rebuilds the whole vector from their stored values.
// With (1, 2, 3) loaded, typing 5 into y edits the target to (1, 5, 3).
void VectorAgent::Compile() {
    auto cached = [&](std::size_t i, float& out) {
        if (i >= inputs.size()) return;
        const InputFieldAgent* a = inputs[i].Get();
        double d = 0;
        // Inactive boxes belong to axes this vector lacks. An axis without a usable box keeps the
        // number it had.
        if (a && a->Host().ActiveSelf() && AsNumber(a->value, d)) out = static_cast<float>(d);
    };
    cached(0, x);
    cached(1, y);
    cached(2, z);
    if (count == 3)
        Edit(engine::Vector3{x, y, z});
    else
        Edit(engine::Vector2{x, y});
}

// ---------------------------------------------------------------------------
// MethodAgent
// ---------------------------------------------------------------------------

TOLM_REFLECT(MethodAgent, "PellkinTools.Nimbel.MethodAgent") { t.Field<&MethodAgent::executeButton>("executeButton"); }

// Builds one widget per parameter and fills parametorObjects with the starting arguments. It may
// be called again: widgets of an earlier method are destroyed first.
void MethodAgent::Load(const engine::MethodInfo& method, engine::Component& component, const Command& tag) {
    parametorObjects.clear();
    for (const auto& p : m_params)
        if (Agent* a = p.Get()) engine::Destroy(&a->Host());
    m_params.clear();
    // Only the address is kept, so the method description must live as long as Execute can be
    // called.
    m_method = &method;
    target = engine::Ref<engine::Component>(&component);
    field = method.name;
    description = tag.description.value_or(std::string());
    NimbelGUI* window = Window();
    for (std::size_t i = 0; i < method.params.size(); ++i) {
        const engine::ParamInfo& param = method.params[i];
        // A parameter without type information is treated as a record: it gets no default from the
        // switch and no widget.
        const TypeKind kind = param.type ? param.type->kind : TypeKind::Record;
        engine::Value arg;
        if (param.defaultValue) {
            arg = *param.defaultValue;
        } else {
            switch (kind) {
            case TypeKind::Bool:
                arg = false;
                break;
            case TypeKind::Int32:
                arg = std::int64_t{0};
                break;
            case TypeKind::Float:
                arg = 0.0;
                break;
            case TypeKind::String:
                arg = std::string("string");
                break;
            case TypeKind::Vector2:
                arg = engine::Vector2{};
                break;
            case TypeKind::Vector3:
                arg = engine::Vector3{};
                break;
            case TypeKind::Enum: {
                const engine::EnumInfo* e = param.type->enumInfo();
                // An enum argument starts as the number of its first listed entry, which need not
                // be 0.
                if (e && !e->values.empty()) arg = e->values.front().second;
                break;
            }
            default:
                break;
            }
        }
        parametorObjects.push_back(arg);

        engine::Ref<engine::SceneObject> tmpl;
        if (window) {
            switch (kind) {
            case TypeKind::Bool:
                tmpl = window->toggleAgent;
                break;
            // These three share one template; the kind of value stored before Load tells the box
            // how to parse.
            case TypeKind::Int32:
            case TypeKind::Float:
            case TypeKind::String:
                tmpl = window->fieldAgent;
                break;
            case TypeKind::Enum:
                tmpl = window->dropAgent;
                break;
            case TypeKind::Vector2:
            case TypeKind::Vector3:
                tmpl = window->vectorAgent;
                break;
            default:
                break;
            }
        }
        Agent* nested = nullptr;
        if (const engine::SceneObject* t = tmpl.Get())
            if (engine::SceneObject* copy = engine::World::Current().Spawn(*t, &Host())) nested = copy->Get<Agent>();
        if (!nested) {
            // The empty entry keeps m_params in line with the parameters. The argument stays at
            // its starting value and is still passed to the call.
            m_params.emplace_back();
            continue;
        }
        nested->Host().SetActive(true);
        nested->linked = true;
        nested->field = param.name;
        nested->manager = manager;
        nested->value = arg;
        if (auto* in = dynamic_cast<InputFieldAgent*>(nested))
            if (engine::TextInput* ti = in->input.Get()) ti->SetTextSilently(InputFieldAgent::Show(arg));
        // A parameter has no field from which DropAgent::Load could take the enum, so the type is
        // handed over here, before Load.
        if (auto* drop = dynamic_cast<DropAgent*>(nested)) drop->type = param.type->enumInfo();
        engine::Ref<MethodAgent> me(this);
        engine::Ref<Agent> slotAgent(nested);
        // Copies the widget's value into argument i after each edit. The handler looks both agents
        // up when it runs and does nothing if either is gone or the argument list has become
        // shorter.
        nested->onEdit.Add([me, slotAgent, i] {
            MethodAgent* m = me.Get();
            Agent* a = slotAgent.Get();
            if (m && a && i < m->parametorObjects.size()) m->parametorObjects[i] = a->value;
        });
        nested->Load();
        // The arguments sit in a row along the bottom of the method's rect.
        if (engine::UiRect* r = nested->self.Get()) {
            r->AnchorMin({0, 0});
            r->AnchorMax({0, 0});
            r->Pivot({0, 0});
            // Each widget is 180 wide with a gap of 6, so the row starts at 10, 196, 382 and so
            // on.
            r->AnchoredPosition({10 + static_cast<float>(i) * (kParamSize.x + 6), 6});
            r->SizeDelta(kParamSize);
        }
        m_params.emplace_back(nested);
    }
    Agent::Load();
    if (engine::Button* b = executeButton.Get()) {
        // Moves the button behind all its siblings, since the loop above has just added widgets
        // under this object. Without a parent the index is 0.
        b->HostTransform().SiblingIndex(b->HostTransform().Parent() ? b->HostTransform().Parent()->ChildCount() - 1
                                                                    : 0);
        if (!m_bound)
            b->OnClick().Add([me = engine::Ref<MethodAgent>(this)] {
                if (MethodAgent* m = me.Get()) m->Execute();
            });
        m_bound = true;
    }
}

// Returns false before the first Load. The arguments go out in parameter order, each as last
// edited or at its starting value.
bool MethodAgent::Execute() {
    if (!m_method) return false;
    return Nimbel::Call(target, *m_method, std::span<const engine::Value>(parametorObjects));
}

// Shows the method's name with its description below, in the window's two text sizes or in fixed
// ones without a window. It does not call Agent::Tick, which would replace this text with the bare
// name.
void MethodAgent::Tick() {
    const NimbelGUI* window = Window();
    const float h = window ? window->H() : 15.75f;
    const float p = window ? window->P() : 9.0f;
    std::string text = "<size=" + NimbelGUI::Short(h) + ">" + field + "</size>\n<size=" + NimbelGUI::Short(p) +
                       "><color=#808080>" + description + "</size>";
    // Setting the text only when it differs spares the label an update on every frame.
    if (engine::TextLabel* l = noon.Get(); l && l->text != text) l->Text(std::move(text));
}

}  // namespace PellkinTools::Nimbel
