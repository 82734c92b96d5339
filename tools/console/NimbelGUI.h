#pragma once
// NimbelGUI: the tweak console's window, a UI overlay with two pages. The
// agents page shows one section (Minion) per component the scan finds
// (Nimbel.h), each holding one agent (Agents.h) per tagged method and
// field; the logs page lists every message of the runtime's log as it
// arrives, with an icon by kind and the local time. One agent at a time can
// be watched: docked alone at the bottom of the screen while the rest of the
// window is hidden.
//
// Built from templates set in content; the window's own buttons are bound
// there to its public operations (Toggle, OpenAgents, OpenLogs, ClearLogs,
// Resize). On its first frame the window keeps its object alive across scene
// loads, opens the agents page and builds it; it is created hidden. While
// enabled it listens to Log::OnMessage.
//
// Building the page clones one template per section and per agent; it runs
// at start and on every Show, never per frame. Fonts and the stacking of the
// sections are applied one frame later, once the clones are in place.
//
// Main thread only.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/math/Vector.h"
#include "engine/ui/UiRect.h"
#include "tools/console/Agents.h"
#include "tools/console/Nimbel.h"
#include "tools/console/Settings.h"

namespace engine {
class GridLayout;
class Image;
class SceneObject;
class TextLabel;
}  // namespace engine

namespace PellkinTools::Nimbel {

// One section of the agents page: the widgets of one component.
class Minion : public engine::Component {
    TOLM_CLASS(Minion, engine::Component)
public:
    engine::Ref<NimbelGUI> manager;
    engine::Ref<engine::TextLabel> title;
    engine::Ref<engine::UiRect> self;         // method agents are its children
    engine::Ref<engine::UiRect> fieldHolder;  // field agents are its children
    engine::Ref<engine::GridLayout> fieldLayout;
    std::vector<engine::Ref<Agent>> agents;
    // The component the section shows; kept with the section so a resize
    // titles it right after other sections were removed.
    engine::Ref<engine::Component> mono;
};

class NimbelGUI : public engine::Component {
    TOLM_CLASS(NimbelGUI, engine::Component)
public:
    engine::Ref<engine::SceneObject> toggleAgent, fieldAgent, dropAgent, sliderAgent, counterAgent, minionAgent,
            vectorAgent, methodAgent, logAgent;
    engine::Ref<engine::UiRect> self;
    engine::Ref<engine::UiRect> content;  // parent of the sections
    engine::Ref<engine::UiRect> agentsPanel, logsPanel;
    engine::Ref<engine::UiRect> logsHolder;  // parent of the log entries
    engine::Ref<engine::UiRect> header;
    engine::Ref<engine::Image> background;
    engine::Ref<engine::Image> agentsButtonImage, logsButtonImage;
    engine::Ref<Settings> settings;  // shared; Resize writes its size
    bool shown = false;
    std::vector<engine::Ref<Minion>> minions;          // the sections of the last refresh
    std::vector<engine::Ref<engine::TextLabel>> logs;  // oldest first
    engine::Ref<engine::UiRect> focused;               // the watched agent's rectangle
    engine::Ref<engine::SceneObject> parent;           // its parent before the watch
    float width = 0;
    int index = 0;

    void OpenAgents();
    void OpenLogs();
    // Refresh, then the header and the background show.
    void Show();
    void Hide();
    // Hide when shown, else Show; nothing while an agent is watched.
    void Toggle();
    // Rebuilds the agents page from a fresh scan of the world's components:
    // one section per record, method agents then field agents; a field with
    // no widget, or a method template without a MethodAgent, is reported as
    // an error (which reaches the logs page). Old sections are hidden at once
    // and destroyed at the end of the frame.
    void Refresh();
    // Destroys every section with its agents.
    void Clear();
    // Appends a log entry: icon by kind (none for asserts and exceptions, and
    // none when the entry template's label has no sprite sheet to draw it),
    // the local time, the message; the stack text is not shown. No limit.
    // Entries span the logs page and stack down from its top, each as tall
    // as its text wrapped at that width (never shorter than the template).
    void Log(const std::string& message, const std::string& stackTrace, engine::LogKind kind);
    void ClearLogs();
    // Stacks the log entries again from the top (after a change of their
    // text size or of the page's width, which the window notices itself).
    void StackLogs();
    // The widget factory: the agent for a tagged field, cloned without a
    // parent, given its target and field, and loaded; nullptr when the
    // field's value has no widget (Refresh reports it by the value's type).
    // A float: a slider with a range, a text input without a step, else a
    // counter; an int: a slider with a range, a counter with a step, else a
    // text input; text: a text input; bool: a toggle; an enumeration: a
    // drop-down; a 2D or 3D vector: a vector.
    Agent* MakeAgent(engine::Component& component, const std::string& fieldName, const Command& tag);
    // Removes a section (or an agent, then its section once empty) now.
    void Destroy(Minion* section);
    void Destroy(Agent* agent);
    bool Focusing() const { return focused.Get() != nullptr; }
    // Starts watching the rectangle: it moves under the window's node, is
    // placed at (screen width / 2, screen height / 4) with the screen's half
    // width, and the window hides. False (nothing changes) while another is
    // watched. The agent docks itself afterwards (Agent::Watch).
    bool Focus(engine::UiRect& rect);
    // Puts the watched rectangle back at its place among its old siblings,
    // with its old width, then shows the window (which rebuilds the page).
    void UnFocus();
    // Sets settings.size (clamped to its range) and re-applies every size.
    void Resize(float size);
    // Stacks the sections and applies the fonts now (Refresh defers it).
    void Layout();

    // P and H: the scaled paragraph and header sizes.
    float P() const;
    float H() const;
    // A section's title for a component.
    std::string Title(const engine::Component& component) const;
    // A float in its short form ("9", "15.75").
    static std::string Short(double v);
    // The text of a log entry at a local time (hour 0..23, no leading zeros).
    static std::string LogText(const std::string& message, engine::LogKind kind, int hour, int minute, int second);

protected:
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnLog(const std::string& message, const std::string& stack, engine::LogKind kind);
    void ShowPage(bool agents);
    // Places the entry holding `label` with its top `top` below the top of
    // the page, as tall as its wrapped text; returns where the next begins.
    float PlaceLog(engine::TextLabel& label, float top);
    float m_logsBottom = 0;  // below the last entry (canvas units from the top)
    float m_logsWidth = 0;   // the page's width when the entries were stacked
    bool m_layoutPending = false;
    bool m_inLog = false;
    bool m_listening = false;
};

}  // namespace PellkinTools::Nimbel
