/*
 * Reads and writes timelines of input events as JSON, plays them back as an input source and
 * records them from a running system. Load reads a file and passes its text to Parse, which checks
 * each object strictly through Fields and sorts the events by frame; ToJson writes the same
 * format. Replay applies the timeline's screen and mouse setting, then adds a ScriptedInput that
 * walks the sorted events with a cursor, m_next. InputRecorder goes the other way, collecting what
 * the system's listeners are told.
 */
#include "engine/input/Timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/content/Json.h"
#include "engine/core/Screen.h"
#include "engine/math/Scalar.h"
#include "engine/storage/Files.h"

namespace engine {

namespace {

// Thrown by the parsing helpers and caught in Parse, which turns it into the caller's error text.
// `path` locates the value in the document, as in "/events/3/key".
struct Problem {
    std::string path, message;
};

// Reads one object's fields, remembering which were used so that unknown
// ones can be reported.
class Fields {
public:
    // Keeps a reference to the object, which must outlive this reader.
    Fields(const Json& object, std::string path) : m_object(object), m_path(std::move(path)) {}

    // Notes the name before looking it up, so asking for a field is what makes it known to
    // CheckUnknown. The returned pointer leads into the document itself; nullptr means an optional
    // field is absent.
    const Json* Get(const char* name, bool required) {
        m_used.emplace_back(name);
        auto it = m_object.find(name);
        if (it == m_object.end()) {
            if (required) throw Problem{m_path, std::string("missing field \"") + name + "\""};
            return nullptr;
        }
        return &*it;
    }
    // The fallback stands in for an absent field; one that is present with a wrong value is
    // refused even when optional.
    double Number(const char* name, bool required = true, double fallback = 0) {
        const Json* v = Get(name, required);
        if (!v) return fallback;
        if (!v->is_number() || !std::isfinite(v->get<double>()))
            throw Problem{m_path + "/" + name, "expected a finite number"};
        return v->get<double>();
    }
    // A number kept as a float: finite after the conversion too, not only as read.
    float Float(const char* name, bool required = true, double fallback = 0) {
        double v = Number(name, required, fallback);
        // 1e39 is finite as a double but beyond float's limit of about 3.4e38, so it is refused
        // before the cast.
        if (std::fabs(v) > std::numeric_limits<float>::max())
            throw Problem{m_path + "/" + name, "expected a finite number within float range"};
        return static_cast<float>(v);
    }
    // A whole number from least to most; anything else (a fraction, a
    // number out of the range however large) is refused with `expected`.
    std::int64_t Integer(const char* name, std::int64_t least, std::int64_t most, const char* expected,
                         bool required = true, std::int64_t fallback = 0) {
        const Json* v = Get(name, required);
        if (!v) return fallback;
        std::optional<std::int64_t> value = JsonInteger(*v, least, most);
        if (!value) throw Problem{m_path + "/" + name, expected};
        return *value;
    }
    std::string String(const char* name, bool required = true) {
        const Json* v = Get(name, required);
        if (!v) return {};
        if (!v->is_string()) throw Problem{m_path + "/" + name, "expected a string"};
        return v->get<std::string>();
    }
    // Call this last, after the fields that apply have been asked for. A "button" on a mouse move,
    // for instance, was not asked for and is reported as unknown.
    void CheckUnknown() const {
        for (auto it = m_object.begin(); it != m_object.end(); ++it)
            if (std::find(m_used.begin(), m_used.end(), it.key()) == m_used.end())
                throw Problem{m_path + "/" + it.key(), "unknown field"};
    }

private:
    const Json& m_object;
    std::string m_path;
    std::vector<std::string> m_used;
};

// The range keeps out zero and negative sizes and lets the result fit an int.
int Dimension(Fields& f, const char* name) {
    return static_cast<int>(f.Integer(name, 1, 65536, "expected a size from 1 to 65536"));
}

// Braces evaluate left to right, so with both fields missing the error names x. Wheel amounts use
// the same two fields.
Vector2 Position(Fields& f) { return {f.Float("x"), f.Float("y")}; }

// Reads the frame and type first; the type then decides which further fields are asked for, and so
// which are allowed.
TimedEvent ParseEvent(const Json& j, const std::string& path) {
    if (!j.is_object()) throw Problem{path, "expected an object"};
    Fields f(j, path);
    TimedEvent out;
    out.frame = f.Integer("frame", 1, kMaxFrame, "frames count from 1 to 10^12");
    std::string typeName = f.String("type");
    std::optional<InputEventType> type = InputEventTypeFromName(typeName);
    if (!type) throw Problem{path + "/type", "unknown event type \"" + typeName + "\""};
    InputEvent& e = out.event;
    e.type = *type;
    switch (*type) {
    case InputEventType::MouseDown:
    case InputEventType::MouseUp:
        e.position = Position(f);
        // Optional with 0 as default, to match EventToJson, which leaves button 0 out.
        e.button = static_cast<int>(
                f.Integer("button", 0, InputSystem::kMouseButtons - 1, "expected a button from 0 to 2", false, 0));
        break;
    case InputEventType::MouseMove:
        e.position = Position(f);
        break;
    case InputEventType::Wheel:
        e.amount = Position(f);
        break;
    case InputEventType::TouchDown:
    case InputEventType::TouchMove:
    case InputEventType::TouchUp:
        e.position = Position(f);
        [[fallthrough]];
    case InputEventType::TouchCancel: {
        // Shared by the four touch types. A cancel enters below the position read, so it has a
        // finger but no x or y, and giving one is an error.
        e.finger = static_cast<int>(f.Integer("finger", 0, 255, "expected a finger id from 0 to 255"));
        break;
    }
    case InputEventType::KeyDown:
    case InputEventType::KeyUp: {
        std::string name = f.String("key");
        std::optional<Key> key = KeyFromName(name);
        // Key::Unknown is refused even if the name lookup yields it, since it names no key that
        // could be pressed.
        if (!key || *key == Key::Unknown) throw Problem{path + "/key", "unknown key \"" + name + "\""};
        e.key = *key;
        break;
    }
    case InputEventType::Text:
        e.text = f.String("text");
        break;
    case InputEventType::Resize:
        e.width = Dimension(f, "width");
        e.height = Dimension(f, "height");
        break;
    case InputEventType::Quit:
    case InputEventType::FocusLost:
    case InputEventType::FocusGained:
        break;
    }
    f.CheckUnknown();
    return out;
}

// Text typed is written as it came; bytes that are not UTF-8 (an input
// method cut mid-character) become U+FFFD rather than failing the write.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A timeline nests four levels deep; anything far deeper is not one, and
// is refused before it can cost stack or memory.
constexpr int kMaxDepth = 16;

// The counterpart of ParseEvent, and the two must change together: a field written here but not
// asked for there makes the file unreadable, because unknown fields are refused.
Json EventToJson(const TimedEvent& t) {
    const InputEvent& e = t.event;
    Json j;
    j["frame"] = t.frame;
    j["type"] = std::string(InputEventTypeName(e.type));
    switch (e.type) {
    case InputEventType::MouseDown:
    case InputEventType::MouseUp:
        j["x"] = ShortestDecimal(e.position.x);
        j["y"] = ShortestDecimal(e.position.y);
        if (e.button != 0) j["button"] = e.button;
        break;
    case InputEventType::MouseMove:
        j["x"] = ShortestDecimal(e.position.x);
        j["y"] = ShortestDecimal(e.position.y);
        break;
    case InputEventType::Wheel:
        j["x"] = ShortestDecimal(e.amount.x);
        j["y"] = ShortestDecimal(e.amount.y);
        break;
    case InputEventType::TouchDown:
    case InputEventType::TouchMove:
    case InputEventType::TouchUp:
        j["finger"] = e.finger;
        j["x"] = ShortestDecimal(e.position.x);
        j["y"] = ShortestDecimal(e.position.y);
        break;
    case InputEventType::TouchCancel:
        j["finger"] = e.finger;
        break;
    case InputEventType::KeyDown:
    case InputEventType::KeyUp:
        j["key"] = std::string(KeyName(e.key));
        break;
    case InputEventType::Text:
        j["text"] = e.text;
        break;
    case InputEventType::Resize:
        j["width"] = e.width;
        j["height"] = e.height;
        break;
    case InputEventType::Quit:
    case InputEventType::FocusLost:
    case InputEventType::FocusGained:
        break;
    }
    return j;
}

}  // namespace

// Built by hand around single-line dumps to control the line breaks. The screen entry is left out
// when the timeline has none.
std::string Timeline::ToJson() const {
    // One event a line: readable, and two recordings of the same run diff
    // line by line.
    std::string out = "{\n  \"kind\": \"input\",\n";
    if (screen) {
        Json s = {{"width", screen->width}, {"height", screen->height}, {"dpi", ShortestDecimal(screen->dpi)}};
        out += "  \"screen\": " + s.dump() + ",\n";
    }
    out += std::string("  \"mouseAsTouch\": ") + (mouseAsTouch ? "true" : "false") + ",\n";
    out += "  \"events\": [";
    // The separator goes before each event, a comma from the second one on, so no trailing comma
    // is left. An empty list closes on its own line as "events": [].
    for (std::size_t i = 0; i < events.size(); ++i) out += (i ? ",\n    " : "\n    ") + Dump(EventToJson(events[i]));
    out += events.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// Gives a whole timeline or none: the first problem ends parsing and is described in `error`, when
// that is not null. On success `error` is left as it was.
std::optional<Timeline> Timeline::Parse(std::string_view text, std::string_view file, std::string* error) {
    auto fail = [&](const std::string& path, const std::string& message) -> std::optional<Timeline> {
        if (error) *error = ContentError{std::string(file), path, message}.Text();
        return std::nullopt;
    };
    ContentErrors errors;
    std::optional<Json> parsed = ParseJson(text, std::string(file), errors, kMaxDepth);
    if (!parsed) return fail("", errors.front().message);
    Json doc = std::move(*parsed);
    if (!doc.is_object()) return fail("", "expected an object");
    if (auto kind = doc.find("kind"); kind != doc.end() && *kind == "replay") {
        // A replay carries the run's input as a timeline of its own.
        auto input = doc.find("input");
        if (input == doc.end() || !input->is_object()) return fail("/input", "expected the replay's input timeline");
        // The input lies inside doc, so it is moved out before doc is overwritten. Paths in later
        // errors then start from the inner timeline.
        Json inner = std::move(*input);
        doc = std::move(inner);
    }
    try {
        Fields top(doc, "");
        Timeline timeline;
        std::string kind = top.String("kind", false);
        // A missing or empty kind is accepted. Unwrapping happens once, so a replay nested inside
        // a replay ends here as an error.
        if (!kind.empty() && kind != "input") throw Problem{"/kind", "expected \"input\""};
        if (const Json* s = top.Get("screen", false)) {
            if (!s->is_object()) throw Problem{"/screen", "expected an object"};
            Fields f(*s, "/screen");
            ScreenInfo screen;
            screen.width = Dimension(f, "width");
            screen.height = Dimension(f, "height");
            screen.dpi = f.Float("dpi", false, 0);
            if (screen.dpi < 0) throw Problem{"/screen/dpi", "expected 0 or more"};
            // The format has no display size, so the display is taken to be as large as the
            // screen.
            screen.displayWidth = screen.width;
            screen.displayHeight = screen.height;
            f.CheckUnknown();
            timeline.screen = screen;
        }
        if (const Json* m = top.Get("mouseAsTouch", false)) {
            if (!m->is_boolean()) throw Problem{"/mouseAsTouch", "expected true or false"};
            timeline.mouseAsTouch = m->get<bool>();
        }
        const Json* events = top.Get("events", true);
        if (!events->is_array()) throw Problem{"/events", "expected a list"};
        for (std::size_t i = 0; i < events->size(); ++i)
            timeline.events.push_back(ParseEvent((*events)[i], "/events/" + std::to_string(i)));
        top.CheckUnknown();
        // ScriptedInput needs ascending frames. The sort must be stable, as events of one frame
        // apply in file order: frames 5, 3, 5 become 3, 5, 5 with the two fives unswapped, so a
        // press stays ahead of its release.
        std::stable_sort(timeline.events.begin(), timeline.events.end(),
                         [](const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
        return timeline;
    } catch (const Problem& p) {
        return fail(p.path, p.message);
    }
}

// A file that cannot be read is reported with the reason from Files::Read; problems in its content
// are reported by Parse under the same path.
std::optional<Timeline> Timeline::Load(const std::filesystem::path& path, std::string* error) {
    std::string why;
    std::optional<std::string> text = Files::Read(path, why);
    if (!text) {
        if (error) *error = ContentError{path.string(), "", "cannot be read: " + why}.Text();
        return std::nullopt;
    }
    return Parse(*text, path.string(), error);
}

// --- replaying ---------------------------------------------------------------------------

ScriptedInput::ScriptedInput(Timeline timeline) : m_timeline(std::move(timeline)) {}

// Keeps the list sorted and places the event after others of its frame: adding 7 to a remaining 4,
// 7, 7, 9 puts it before the 9. The search starts at m_next, so played events do not shift; an
// event for a frame already gone lands at the cursor and the next Pump skips it.
void ScriptedInput::Add(std::int64_t frame, const InputEvent& event) {
    auto& events = m_timeline.events;
    auto at = std::upper_bound(events.begin() + static_cast<std::ptrdiff_t>(m_next), events.end(), frame,
                               [](std::int64_t f, const TimedEvent& t) { return f < t.frame; });
    events.insert(at, TimedEvent{frame, event});
}

// The cursor moves forward only, so each event is handed out at most once. If the first pump is
// for frame 10, an event at frame 3 is passed over rather than delivered late.
void ScriptedInput::Pump(std::int64_t frame, std::vector<InputEvent>& out) {
    const auto& events = m_timeline.events;
    while (m_next < events.size() && events[m_next].frame < frame) ++m_next;  // frames already gone
    while (m_next < events.size() && events[m_next].frame == frame) out.push_back(events[m_next++].event);
}

// The settings are read before the timeline is moved into the source. An SdlInput in the same
// system should be WindowOnly, or its pump overwrites MouseAsTouch. The system owns the source, so
// the returned reference lasts no longer than the source stays there.
ScriptedInput& Replay(InputSystem& system, Timeline timeline) {
    if (timeline.screen) ScreenState::Of(system.Owner()).Set(*timeline.screen);
    system.MouseAsTouch(timeline.mouseAsTouch);
    return static_cast<ScriptedInput&>(system.AddSource(std::make_unique<ScriptedInput>(std::move(timeline))));
}

// --- recording ---------------------------------------------------------------------------

InputRecorder::InputRecorder(InputSystem& system) : m_timeline(std::make_shared<Timeline>()) {
    // The starting screen and mouse setting are taken now, at construction; later size changes
    // show up as Resize events among those recorded.
    m_timeline->screen = ScreenState::Of(system.Owner()).Info();
    m_timeline->mouseAsTouch = system.MouseAsTouch();
    // The listener stays with the system and may outlive the recorder. Holding the timeline weakly
    // lets it do nothing once the last owner is gone, instead of keeping it alive and growing.
    std::weak_ptr<Timeline> weak = m_timeline;
    system.AddListener([weak](std::int64_t frame, std::span<const InputEvent> events) {
        if (std::shared_ptr<Timeline> t = weak.lock())
            for (const InputEvent& e : events) t->events.push_back(TimedEvent{frame, e});
    });
}

}  // namespace engine
