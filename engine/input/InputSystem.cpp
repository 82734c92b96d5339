/*
 * Turns a stream of input events into per-frame state for one World. Each input step gathers
 * events from the sources, then the fed ones, and hands them to Apply, which clears last frame's
 * edges, folds the events in one by one, derives touch phases and the pointer, and finally tells
 * the listeners. Held buttons, keys, fingers and the press count carry over between frames;
 * went-down and went-up flags, wheel and text last one frame. Instances are found through a list
 * that the constructor and destructor keep in step with the World's systems.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

namespace engine {

// --- instances ---------------------------------------------------------------------------

namespace {
// The input system of each live World; each entry goes with its system,
// which goes with its World.
std::vector<std::pair<const World*, InputSystem*>>& Instances() {
    static std::vector<std::pair<const World*, InputSystem*>> all;
    return all;
}
}  // namespace

// The constructor enters the new system in Instances(), so the next call finds it and one World
// does not get two.
InputSystem& InputSystem::Of(World& world) {
    if (InputSystem* found = Find(world)) return *found;
    // An Object joins the current World's registry.
    World* previous = World::CurrentOrNull();
    if (previous != &world) world.MakeCurrent();
    auto* made = new InputSystem(world);
    // If no World was current before, this one stays current.
    if (previous && previous != &world) previous->MakeCurrent();
    return *made;
}

InputSystem* InputSystem::Find(const World& world) {
    for (const auto& [w, s] : Instances())
        if (w == &world) return s;
    return nullptr;
}

InputSystem* InputSystem::Current() {
    World* world = World::CurrentOrNull();
    return world ? Find(*world) : nullptr;
}

InputSystem::InputSystem(World& world) : m_owner(&world) {
    HiddenInHierarchy(true);
    Instances().emplace_back(&world, this);
    world.AddSystem(*this);
}

// Undoes both registrations, so neither Find() nor the World's frame reaches a destroyed system.
// The owner must still be alive here.
InputSystem::~InputSystem() {
    std::erase_if(Instances(), [this](const auto& entry) { return entry.second == this; });
    m_owner->RemoveSystem(*this);
}

// --- sources -------------------------------------------------------------------------------

InputSource& InputSystem::AddSource(std::unique_ptr<InputSource> source) {
    m_sources.push_back(std::move(source));
    // The source is held by pointer, so this reference survives later additions and ends with
    // ClearSources().
    return *m_sources.back();
}

void InputSystem::ClearSources() { m_sources.clear(); }

// Fed events wait for the next PollInput, where they are applied after those of the sources.
void InputSystem::Feed(const InputEvent& event) { m_fed.push_back(event); }

void InputSystem::AddListener(Listener listener) { m_listeners.push_back(std::move(listener)); }

void InputSystem::CursorLocked(bool locked) {
    m_cursorLocked = locked;
    // The handler is optional; the wanted state is remembered without one.
    if (m_cursorHandler) m_cursorHandler(locked);
}

// --- the input step ------------------------------------------------------------------------

void InputSystem::PollInput() {
    std::int64_t frame = m_owner->GetClock().frameCount;
    std::vector<InputEvent> events;
    // Takes over last frame's buffer to reuse its capacity; the swap at the end stores this
    // frame's events in its place.
    events.swap(m_frameEvents);
    events.clear();
    for (auto& source : m_sources) source->Pump(frame, events);
    events.insert(events.end(), m_fed.begin(), m_fed.end());
    // Emptied before Apply, so an event fed by a listener waits for the next frame instead of
    // being wiped.
    m_fed.clear();
    Apply(frame, events);
    m_frameEvents.swap(events);
}

void InputSystem::Apply(std::int64_t frame, std::span<const InputEvent> events) {
    BeginFrame();
    bool mouseMoved = false;
    for (const InputEvent& e : events) {
        ApplyOne(e);
        if (e.type == InputEventType::MouseDown || e.type == InputEventType::MouseUp ||
            e.type == InputEventType::MouseMove)
            mouseMoved = true;
    }

    m_touches.clear();
    for (Finger& f : m_fingers) {
        Touch& t = f.touch;
        // The phase comes from the net movement of the frame. From (10,10) to (14,10) is Moved
        // with delta (4,0); going there and back is Stationary.
        if (t.phase == FingerPhase::Moved || t.phase == FingerPhase::Stationary)
            t.phase = t.position == f.previous ? FingerPhase::Stationary : FingerPhase::Moved;
        t.delta = t.phase == FingerPhase::Began ? Vector2() : t.position - f.previous;
        m_touches.push_back(t);
    }
    // A press and release within one frame leaves the count at 0, and m_pointerDown still makes it
    // read as held.
    m_pointerHeld = m_pressing > 0 || m_pointerDown;
    // The front finger is the earliest one still listed. A lifted finger stays listed for its last
    // frame, so the pointer then reads the release point; afterwards it stays there until a mouse
    // event comes.
    if (!m_fingers.empty())
        m_pointerPosition = m_fingers.front().touch.position;
    else if (mouseMoved)
        m_pointerPosition = m_mousePosition;

    // Listeners run last and so see the finished state of the frame.
    for (const Listener& listener : m_listeners) listener(frame, events);
}

void InputSystem::BeginFrame() {
    // Fingers that ended last frame have been seen once in that phase and go now, which frees
    // their ids.
    std::erase_if(m_fingers, [](const Finger& f) {
        return f.touch.phase == FingerPhase::Ended || f.touch.phase == FingerPhase::Cancelled;
    });
    for (Finger& f : m_fingers) {
        f.previous = f.touch.position;
        // Delivers an end held back by FingerUp: a tap within frame 5 is Began in 5, Ended in 6
        // and gone in 7.
        if (f.endsNextFrame || f.cancelNextFrame) {
            f.touch.phase = f.cancelNextFrame ? FingerPhase::Cancelled : FingerPhase::Ended;
            f.endsNextFrame = f.cancelNextFrame = false;
        } else {
            f.touch.phase = FingerPhase::Stationary;
        }
    }
    m_pointerDown = m_pointerUp = false;
    m_mouseDownNow.reset();
    m_mouseUpNow.reset();
    m_wheel = {};
    m_keysPressed.reset();
    m_keysReleased.reset();
    m_text.clear();
    m_quit = false;
    m_focusLost = m_focusGained = false;
}

void InputSystem::ApplyOne(const InputEvent& e) {
    switch (e.type) {
    case InputEventType::MouseDown: {
        m_mousePosition = e.position;
        // The position is taken even if the button is out of range or already down; the rest is
        // skipped, so a doubled down does not count as a second press.
        if (e.button < 0 || e.button >= kMouseButtons || m_mouseHeld[static_cast<std::size_t>(e.button)]) break;
        m_mouseHeld.set(static_cast<std::size_t>(e.button));
        m_mouseDownNow.set(static_cast<std::size_t>(e.button));
        if (e.button == 0) {
            Press(true);
            if (m_mouseAsTouch) {
                // The id is remembered so that later mouse moves and the release find this finger;
                // -1 means there is none.
                m_mouseFinger = LowestFreeFinger();
                FingerDown(m_mouseFinger, e.position, true);
            }
        }
        break;
    }
    case InputEventType::MouseUp: {
        m_mousePosition = e.position;
        if (e.button < 0 || e.button >= kMouseButtons || !m_mouseHeld[static_cast<std::size_t>(e.button)]) break;
        m_mouseHeld.reset(static_cast<std::size_t>(e.button));
        m_mouseUpNow.set(static_cast<std::size_t>(e.button));
        if (e.button == 0) {
            Press(false);
            if (Finger* f = m_mouseFinger >= 0 ? FindFinger(m_mouseFinger) : nullptr) FingerUp(*f, e.position, false);
            m_mouseFinger = -1;
        }
        break;
    }
    case InputEventType::MouseMove:
        m_mousePosition = e.position;
        if (Finger* f = m_mouseFinger >= 0 ? FindFinger(m_mouseFinger) : nullptr) FingerMove(*f, e.position);
        break;
    case InputEventType::Wheel:
        m_wheel += e.amount;
        break;
    case InputEventType::TouchDown:
        if (Finger* f = FindFinger(e.finger)) {
            // Still listed (it ended this frame, or a down was doubled): the
            // id is not free yet, so the touch cannot start over in this frame.
            FingerMove(*f, e.position);
        } else {
            FingerDown(e.finger, e.position, false);
            Press(true);
        }
        break;
    case InputEventType::TouchMove:
        if (Finger* f = FindFinger(e.finger)) FingerMove(*f, e.position);
        break;
    case InputEventType::TouchUp:
    case InputEventType::TouchCancel:
        // A touch event cannot end a finger that the mouse owns, even if the ids match.
        if (Finger* f = FindFinger(e.finger); f && !f->fromMouse) {
            // Must be read before FingerUp changes the phase or flags. It keeps a doubled release
            // from lowering the press count twice.
            bool wasDown = f->touch.phase != FingerPhase::Ended && f->touch.phase != FingerPhase::Cancelled &&
                           !f->endsNextFrame && !f->cancelNextFrame;
            // A cancel carries no position, so the last known one is kept.
            FingerUp(*f, e.type == InputEventType::TouchUp ? e.position : f->touch.position,
                     e.type == InputEventType::TouchCancel);
            if (wasDown) Press(false);
        }
        break;
    case InputEventType::KeyDown:
        // Repeated downs of a held key are ignored. A quick tap sets both pressed and released in
        // the same frame.
        if (!m_keysHeld[Index(e.key)]) {
            m_keysHeld.set(Index(e.key));
            m_keysPressed.set(Index(e.key));
        }
        break;
    case InputEventType::KeyUp:
        if (m_keysHeld[Index(e.key)]) {
            m_keysHeld.reset(Index(e.key));
            m_keysReleased.set(Index(e.key));
        }
        break;
    case InputEventType::Text:
        m_text += e.text;
        break;
    case InputEventType::Resize:
        ScreenState::Of(*m_owner).Resized(e.width, e.height);
        break;
    case InputEventType::Quit:
        m_quit = true;
        break;
    case InputEventType::FocusLost:
        m_focusLost = true;
        break;
    case InputEventType::FocusGained:
        m_focusGained = true;
        break;
    }
}

// Counts presses from the left button and touches together. With a second press overlapping the
// first, the count goes 1, 2, 1, 0: down is flagged at the first step and up at the last. A
// release at 0 is ignored, so the count never goes negative.
void InputSystem::Press(bool down) {
    if (down) {
        if (m_pressing++ == 0) m_pointerDown = true;
    } else if (m_pressing > 0 && --m_pressing == 0) {
        m_pointerUp = true;
    }
}

// The pointer leads into m_fingers; use it before fingers are added or removed.
InputSystem::Finger* InputSystem::FindFinger(int id) {
    for (Finger& f : m_fingers)
        if (f.touch.fingerId == id) return &f;
    return nullptr;
}

bool InputSystem::TouchFromMouse(int fingerId) const {
    for (const Finger& f : m_fingers)
        if (f.touch.fingerId == fingerId) return f.fromMouse;
    return false;
}

// The id must not be listed already, since lookups stop at the first match. Appending keeps the
// list in the order fingers went down.
void InputSystem::FingerDown(int id, Vector2 p, bool fromMouse) {
    Finger f;
    f.touch.fingerId = id;
    f.touch.position = p;
    f.touch.phase = FingerPhase::Began;
    f.previous = p;
    f.fromMouse = fromMouse;
    m_fingers.push_back(f);
}

// Stores just the position; Apply settles the phase. Once an end is recorded the release point
// stays fixed.
void InputSystem::FingerMove(Finger& f, Vector2 p) {
    if (f.touch.phase == FingerPhase::Ended || f.touch.phase == FingerPhase::Cancelled || f.endsNextFrame ||
        f.cancelNextFrame)
        return;
    f.touch.position = p;
}

void InputSystem::FingerUp(Finger& f, Vector2 p, bool cancel) {
    if (f.touch.phase == FingerPhase::Ended || f.touch.phase == FingerPhase::Cancelled || f.endsNextFrame ||
        f.cancelNextFrame)
        return;
    f.touch.position = p;
    // A finger that began this frame keeps Began, and its end is flagged for BeginFrame to
    // deliver.
    if (f.touch.phase == FingerPhase::Began)
        (cancel ? f.cancelNextFrame : f.endsNextFrame) = true;
    else
        f.touch.phase = cancel ? FingerPhase::Cancelled : FingerPhase::Ended;
}

// Ended fingers still listed count as used: with 0 and 2 listed the result is 1.
int InputSystem::LowestFreeFinger() const {
    for (int id = 0;; ++id) {
        bool used = std::any_of(m_fingers.begin(), m_fingers.end(),
                                [id](const Finger& f) { return f.touch.fingerId == id; });
        if (!used) return id;
    }
}

Vector2 InputSystem::PointerPosition() const { return m_pointerPosition; }

}  // namespace engine
