#pragma once
// InputSystem: the input of one World. Each frame's input step pumps its
// sources in the order added, then folds their events, and events fed
// directly since the last frame, into the state Input reads (rules in
// Input.h); resize events resize the World's screen (engine/core/Screen.h).
// Listeners see each frame's events as folded, which is how recordings are
// made (InputRecorder).
//
// One per World, made on first use (InputSystem::Of), owned by that World:
// it is an Object in its registry and goes when the World goes.

#include <bitset>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"

namespace engine {

// Where events come from: a platform's event queue, a timeline.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends the events of frame `frame` (Time::FrameCount()).
    virtual void Pump(std::int64_t frame, std::vector<InputEvent>& out) = 0;
};

class InputSystem final : public Object, public WorldSystem {
public:
    static constexpr int kMouseButtons = 3;

    // The world's input system, made if it has none.
    static InputSystem& Of(World& world);
    // The world's input system, or nullptr.
    static InputSystem* Find(const World& world);
    static InputSystem* Current();

    ~InputSystem() override;

    // --- sources ---
    InputSource& AddSource(std::unique_ptr<InputSource> source);
    void ClearSources();
    // Queued for the next frame's input step (the autoplay bot, tests).
    void Feed(const InputEvent& event);
    // Called after each input step with the frame and its events (also on
    // frames without any).
    using Listener = std::function<void(std::int64_t frame, std::span<const InputEvent> events)>;
    void AddListener(Listener listener);

    // Whether the left mouse button is also reported as a touch (true unless
    // a touch screen is present; sources change it).
    bool MouseAsTouch() const { return m_mouseAsTouch; }
    void MouseAsTouch(bool on) { m_mouseAsTouch = on; }

    // The World this system belongs to (its screen is ScreenState::Of(Owner())).
    World& Owner() const { return *m_owner; }

    // --- cursor ---
    bool CursorLocked() const { return m_cursorLocked; }
    void CursorLocked(bool locked);
    // A window installs what locks its cursor.
    void CursorHandler(std::function<void(bool)> handler) { m_cursorHandler = std::move(handler); }

    // --- this frame's state (what Input reads) ---
    bool PointerWentDown() const { return m_pointerDown; }
    bool PointerHeld() const { return m_pointerHeld; }
    bool PointerWentUp() const { return m_pointerUp; }
    Vector2 PointerPosition() const;
    bool MouseButtonHeld(int b) const { return Button(b, m_mouseHeld) || Button(b, m_mouseDownNow); }
    bool MouseButtonWentDown(int b) const { return Button(b, m_mouseDownNow); }
    bool MouseButtonWentUp(int b) const { return Button(b, m_mouseUpNow); }
    Vector2 MousePosition() const { return m_mousePosition; }
    Vector2 WheelDelta() const { return m_wheel; }
    std::span<const Touch> Touches() const { return m_touches; }
    // Whether a listed touch is the left mouse button reported as a touch.
    bool TouchFromMouse(int fingerId) const;
    bool KeyHeld(Key k) const { return m_keysHeld[Index(k)] || m_keysPressed[Index(k)]; }
    bool KeyPressed(Key k) const { return m_keysPressed[Index(k)]; }
    bool KeyReleased(Key k) const { return m_keysReleased[Index(k)]; }
    const std::string& TextTyped() const { return m_text; }
    bool QuitRequested() const { return m_quit; }
    bool FocusLost() const { return m_focusLost; }
    bool FocusGained() const { return m_focusGained; }

    // The input step: pumps the sources and folds their events.
    void PollInput() override;
    // Folds one frame's events (the input step's second half), for tools
    // that drive the state without a World frame.
    void Apply(std::int64_t frame, std::span<const InputEvent> events);

private:
    struct Finger {
        Touch touch;
        Vector2 previous;
        bool endsNextFrame = false;
        bool cancelNextFrame = false;
        bool fromMouse = false;
    };

    explicit InputSystem(World& world);
    static bool Button(int b, const std::bitset<kMouseButtons>& set) {
        return b >= 0 && b < kMouseButtons && set[static_cast<std::size_t>(b)];
    }
    static std::size_t Index(Key k) {
        return static_cast<std::size_t>(k) < kKeyCount ? static_cast<std::size_t>(k) : 0;
    }

    void BeginFrame();
    void ApplyOne(const InputEvent& e);
    void Press(bool down);
    Finger* FindFinger(int id);
    void FingerDown(int id, Vector2 p, bool fromMouse);
    void FingerMove(Finger& f, Vector2 p);
    void FingerUp(Finger& f, Vector2 p, bool cancel);
    int LowestFreeFinger() const;

    World* m_owner;
    std::vector<std::unique_ptr<InputSource>> m_sources;
    std::vector<InputEvent> m_fed, m_frameEvents;
    std::vector<Listener> m_listeners;
    bool m_mouseAsTouch = true;

    std::function<void(bool)> m_cursorHandler;
    bool m_cursorLocked = false;

    int m_pressing = 0;  // mouse button 0 (1) + fingers not from the mouse
    bool m_pointerDown = false, m_pointerHeld = false, m_pointerUp = false;
    std::bitset<kMouseButtons> m_mouseHeld, m_mouseDownNow, m_mouseUpNow;
    Vector2 m_mousePosition, m_wheel, m_pointerPosition;
    int m_mouseFinger = -1;  // the finger reporting mouse button 0, or −1
    std::vector<Finger> m_fingers;
    std::vector<Touch> m_touches;  // m_fingers' touches, in the same order
    std::bitset<kKeyCount> m_keysHeld, m_keysPressed, m_keysReleased;
    std::string m_text;
    bool m_quit = false;
    bool m_focusLost = false, m_focusGained = false;
};

}  // namespace engine
