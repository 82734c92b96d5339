/*
 * Turns mouse and touch samples into pointer callbacks on UI components. PollInput feeds each
 * pointer through Route, which raycasts for the topmost graphic, climbs from it to a handler, and
 * sends enter, exit, press, drag, release, click and scroll calls in a fixed order. A PointerState
 * carries the pointer's hover, press, drag and click history from one frame to the next. Targets
 * are held as Ref and looked up again before a call, because an earlier handler may have disabled
 * or destroyed them. Systems are found by world through the shared Instances list.
 */
#include "engine/ui/UiEvents.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiClip.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiKinds.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
std::vector<std::pair<const World*, UiEventSystem*>>& Instances() {
    static std::vector<std::pair<const World*, UiEventSystem*>> instances;
    return instances;
}

// Passed by value down the tree, so what one subtree's group or clip sets does not reach its
// siblings.
struct HitState {
    bool blocks = true;
    bool clip = false;
    Rect clipRect;
};

// Walks one object's subtree in reverse drawing order (topmost first),
// appending hits; stops after the first unless `all`.
bool Hits(SceneObject& o, Vector2 p, HitState st, bool all, std::vector<Graphic*>& out) {
    if (!o.ActiveSelf()) return false;
    const UiClip* clip = nullptr;
    for (Component* c : o.Components()) {
        std::uint8_t kind = UiKindOf(*c);
        if ((kind & kUiGroup) && c->Enabled()) {
            auto* g = static_cast<UiGroup*>(c);
            // Blocking is ANDed down the tree: under a parent group that does not block, a child
            // group's true has no effect unless it ignores parent groups.
            st.blocks = g->ignoreParentGroups ? g->blocksRaycasts : st.blocks && g->blocksRaycasts;
        }
        if ((kind & kUiClip) && c->Enabled()) clip = static_cast<UiClip*>(c);
    }
    HitState own = st, below = st;
    if (clip) {
        if (UiRect* r = UiRectOf(o)) {
            Rect s = r->ScreenRect();
            bool inside = s.Contains(p) && (!st.clip || st.clipRect.Contains(p));
            below.clip = true;
            // Only p is tested, so nested clips need no real intersection: when p is inside both
            // this rect and the inherited one, this rect alone is enough; otherwise an empty one
            // is passed on.
            below.clipRect = inside ? s : Rect{};
            if (clip->clipSelf) own = below;
        }
    }
    const auto& children = o.GetTransform().Children();
    // The last child is tried first and the object's own graphics after all children, the reverse
    // of drawing order.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Hits((*it)->Host(), p, below, all, out) && !all) return true;
    if (!own.blocks || (own.clip && !own.clipRect.Contains(p))) return false;
    const auto& comps = o.Components();
    for (auto it = comps.rbegin(); it != comps.rend(); ++it) {
        if (!(UiKindOf(**it) & kUiGraphic)) continue;
        auto* g = static_cast<Graphic*>(*it);
        if (!g->Enabled() || !g->raycastTarget || !g->HitTest(p)) continue;
        out.push_back(g);
        if (!all) return true;
    }
    // With `all` the result is false even after hits; the caller reads `out` instead.
    return false;
}

// The first enabled pointer handler on the object or its nearest ancestor
// that has one; nullptr when there is none or its groups are not
// interactable. With `drag`, only handlers that take drags.
Component* HandlerFor(SceneObject* hit, bool drag) {
    for (SceneObject* o = hit; o; o = o->Parent()) {
        for (Component* c : o->Components()) {
            if (!(UiKindOf(*c) & kUiHandler) || !c->ActiveAndEnabled()) continue;
            auto* h = dynamic_cast<PointerHandler*>(c);
            if (drag && !h->WantsDrag()) continue;
            // The nearest handler settles the search. If its groups forbid interaction the result
            // is nullptr, so a press on a disabled button does not pass to a handler further up.
            return UiGroup::EffectiveInteractable(*o) ? c : nullptr;
        }
    }
    return nullptr;
}

PointerHandler* AsHandler(const Ref<Component>& c) {
    Component* p = c.Get();
    return p && p->ActiveAndEnabled() ? dynamic_cast<PointerHandler*>(p) : nullptr;
}

// Runs a handler method, logging what it throws (a handler never stops the frame).
template <class F>
void Deliver(Component& c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + " of " + std::string(c.Name()) + " threw: " + e.what());
    } catch (...) {
        Log::Error(std::string(what) + " of " + std::string(c.Name()) + " threw");
    }
}

template <class M>
void Send(const Ref<Component>& target, PointerEvent& ev, M method, const char* what) {
    // AsHandler yields nullptr for a missing or disabled target, which makes the send a no-op and
    // guards the dereference.
    if (PointerHandler* h = AsHandler(target)) Deliver(*target.Get(), what, [&] { (h->*method)(ev); });
}
}  // namespace

UiEventSystem& UiEventSystem::Of(World& world) {
    if (UiEventSystem* found = Find(world)) return *found;
    // Input must be folded before the UI reads it: its system goes first.
    (void)InputSystem::Of(world);
    World* previous = World::CurrentOrNull();
    // The system is constructed with its own world current, then the earlier world is put back; if
    // there was none, `world` stays current.
    if (previous != &world) world.MakeCurrent();
    auto* made = new UiEventSystem(world);
    if (previous && previous != &world) previous->MakeCurrent();
    return *made;
}

UiEventSystem* UiEventSystem::Find(const World& world) {
    for (const auto& [w, s] : Instances())
        if (w == &world) return s;
    return nullptr;
}

UiEventSystem* UiEventSystem::Current() {
    World* world = World::CurrentOrNull();
    return world ? Find(*world) : nullptr;
}

UiEventSystem::UiEventSystem(World& world) : m_owner(&world) {
    HiddenInHierarchy(true);
    Instances().emplace_back(&world, this);
    world.AddSystem(*this);
}

UiEventSystem::~UiEventSystem() {
    std::erase_if(Instances(), [this](const auto& entry) { return entry.second == this; });
    m_owner->RemoveSystem(*this);
}

bool UiEventSystem::IsPointerOverUi(int pointerId) {
    UiEventSystem* system = Current();
    if (!system) return false;
    // Reports what the last Route stored, with no new raycast; a graphic counts even when it has
    // no handler.
    for (const PointerState& s : system->m_pointers)
        if (s.id == pointerId) return s.overUi;
    return false;
}

std::vector<Graphic*> UiEventSystem::RaycastAll(Vector2 screenPoint) {
    std::vector<Graphic*> out;
    UiSystem* ui = UiSystem::Find(*m_owner);
    if (!ui) return out;
    std::vector<Canvas*> canvases = ui->CanvasesInOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        // Bring the canvas's rects up to date before testing against them.
        UiLayout::Run(**it);
        Hits((*it)->Host(), screenPoint, HitState{}, true, out);
    }
    return out;
}

SceneObject* UiEventSystem::Raycast(Vector2 screenPoint) {
    UiSystem* ui = UiSystem::Find(*m_owner);
    if (!ui) return nullptr;
    std::vector<Graphic*> out;
    std::vector<Canvas*> canvases = ui->CanvasesInOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        UiLayout::Run(**it);
        if (Hits((*it)->Host(), screenPoint, HitState{}, false, out)) return &out.front()->Host();
    }
    return nullptr;
}

void UiEventSystem::Focus(SceneObject* object) { m_focus = object; }

SceneObject* UiEventSystem::Hovered(int pointerId) const {
    for (const PointerState& s : m_pointers)
        if (s.id == pointerId) return dynamic_cast<SceneObject*>(s.hovered.Get());
    return nullptr;
}

UiEventSystem::PointerState& UiEventSystem::State(int id) {
    for (PointerState& s : m_pointers)
        if (s.id == id) return s;
    PointerState& s = m_pointers.emplace_back();
    s.id = id;
    return s;
}

void UiEventSystem::PollInput() {
    InputSystem* input = InputSystem::Find(*m_owner);
    if (!input) return;
    // A system step: a graphic's HitTest that throws must not stop the frame.
    try {
        // Touches not marked again this frame are dropped by Cleanup; the mouse, id -1, is kept.
        for (PointerState& s : m_pointers) s.seen = false;

        PointerState& mouse = State(-1);
        mouse.seen = true;
        Route(mouse, input->MousePosition(), input->MouseButtonWentDown(0), input->MouseButtonWentUp(0),
              input->MouseButtonHeld(0), input->WheelDelta());

        for (const Touch& t : input->Touches()) {
            // The mouse was routed above; routing a touch made from it as well would deliver the
            // same press twice.
            if (input->TouchFromMouse(t.fingerId)) continue;
            PointerState& s = State(t.fingerId);
            s.seen = true;
            bool ended = t.phase == FingerPhase::Ended || t.phase == FingerPhase::Cancelled;
            Route(s, t.position, t.phase == FingerPhase::Began, ended, !ended, {});
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("UI events: ") + e.what());
    } catch (...) {
        Log::Error("UI events: an exception");
    }
    // Outside the try block, so stale touches go even when routing threw.
    Cleanup();
}

void UiEventSystem::Cleanup() {
    std::erase_if(m_pointers, [](const PointerState& s) { return s.id >= 0 && !s.seen; });
}

void UiEventSystem::Route(PointerState& s, Vector2 position, bool wentDown, bool wentUp, bool held, Vector2 wheel) {
    bool isTouch = s.id >= 0;
    // The first sample has no predecessor, so its delta is zero instead of a jump from the origin.
    Vector2 delta = s.positionKnown ? position - s.position : Vector2{};
    s.position = position;
    s.positionKnown = true;

    SceneObject* hit = Raycast(position);
    s.overUi = hit != nullptr;
    s.hovered = hit;
    Component* handler = HandlerFor(hit, false);

    PointerEvent ev;
    ev.pointerId = s.id;
    ev.position = position;
    ev.delta = delta;
    ev.pressPosition = s.pressPosition;
    ev.button = 0;
    ev.hovered = hit;
    // Rebuilds the changing parts before a send: an earlier handler may have destroyed the pressed
    // component, and `used` must not carry over from one call to the next.
    auto refresh = [&] {
        Component* p = s.pressed.Get();
        ev.pressed = p ? &p->Host() : nullptr;
        ev.dragging = s.dragging;
        ev.pressPosition = s.pressPosition;
        ev.used = false;
    };

    // Enter and exit: a touch hovers only while it is down.
    Component* hoverTarget = isTouch && !(held || wentDown || wentUp) ? nullptr : handler;
    // Compares handlers, not graphics: moving between two graphics of one button sends nothing. On
    // a change the old handler gets its exit before the new one gets its enter.
    if (hoverTarget != s.enter.Get()) {
        refresh();
        Send(s.enter, ev, &PointerHandler::OnPointerExit, "OnPointerExit");
        s.enter = hoverTarget;
        refresh();
        Send(s.enter, ev, &PointerHandler::OnPointerEnter, "OnPointerEnter");
    }

    if (wentDown) {
        // A press outside the focused object and its descendants, or on nothing, clears the focus.
        if (SceneObject* focused = m_focus.Get();
            focused && (!hit || !hit->GetTransform().IsChildOf(focused->GetTransform())) && hit != focused)
            m_focus = nullptr;
        s.down = true;
        s.dragging = false;
        s.pressPosition = position;
        s.pressed = handler;
        // May differ from `pressed`: on a button inside a draggable list, the button takes the
        // press and the list takes the drag.
        s.dragTarget = HandlerFor(hit, true);
        refresh();
        Send(s.pressed, ev, &PointerHandler::OnPointerDown, "OnPointerDown");
    }

    if (s.down) {
        Vector2 moved = position - s.pressPosition;
        // Distance is measured from the press point, so slow movement adds up: 3 across and 4 up
        // counts as 5. Once dragging, the threshold no longer applies, and frames without movement
        // send nothing.
        if (!s.dragging && s.dragTarget.Get() && moved.Magnitude() >= kDragThreshold) {
            s.dragging = true;
            refresh();
            Send(s.dragTarget, ev, &PointerHandler::OnBeginDrag, "OnBeginDrag");
            refresh();
            Send(s.dragTarget, ev, &PointerHandler::OnDrag, "OnDrag");
        } else if (s.dragging && (delta.x != 0 || delta.y != 0)) {
            refresh();
            Send(s.dragTarget, ev, &PointerHandler::OnDrag, "OnDrag");
        }
    }

    if (wentUp && s.down) {
        refresh();
        Send(s.pressed, ev, &PointerHandler::OnPointerUp, "OnPointerUp");
        // A press that became a drag ends with OnEndDrag and does not click. Otherwise a click
        // needs the release to be over the handler that was pressed.
        if (s.dragging) {
            refresh();
            Send(s.dragTarget, ev, &PointerHandler::OnEndDrag, "OnEndDrag");
        } else if (s.pressed.Get() && s.pressed.Get() == handler) {
            double now = Time::UnscaledTime();
            // Clicks count up 1, 2, 3 while each lands on the same handler within
            // kMultiClickSeconds of the previous one; a late click or another handler starts again
            // at 1.
            bool again =
                    s.lastClick.Get() == handler && s.lastClickTime >= 0 && now - s.lastClickTime <= kMultiClickSeconds;
            s.clickCount = again ? s.clickCount + 1 : 1;
            s.lastClick = handler;
            s.lastClickTime = now;
            refresh();
            ev.clickCount = s.clickCount;
            Send(s.pressed, ev, &PointerHandler::OnPointerClick, "OnPointerClick");
        }
        s.down = false;
        s.dragging = false;
        s.pressed = nullptr;
        s.dragTarget = nullptr;
        // A lifted finger hovers over nothing, so its exit is sent here, after the release and any
        // click.
        if (isTouch) {
            refresh();
            Send(s.enter, ev, &PointerHandler::OnPointerExit, "OnPointerExit");
            s.enter = nullptr;
        }
    } else if (!held && s.down) {
        // The press ended without a release we saw (focus lost): end it quietly.
        if (s.dragging) {
            refresh();
            Send(s.dragTarget, ev, &PointerHandler::OnEndDrag, "OnEndDrag");
        }
        s.down = false;
        s.dragging = false;
        s.pressed = nullptr;
        s.dragTarget = nullptr;
    }

    if (!isTouch && (wheel.x != 0 || wheel.y != 0)) {
        ev.scrollDelta = wheel;
        // The wheel event climbs until a handler sets `used`. Setting o to the handler's host
        // makes the loop step on to that host's parent, so the same handler is not found twice.
        for (SceneObject* o = hit; o; o = o->Parent()) {
            Component* h = HandlerFor(o, false);
            if (!h) break;
            refresh();
            ev.scrollDelta = wheel;
            Send(Ref<Component>(h), ev, &PointerHandler::OnScroll, "OnScroll");
            if (ev.used) break;
            o = &h->Host();
        }
    }
}

}  // namespace engine
