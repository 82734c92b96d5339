#pragma once
// Agents: the tweak console's widgets. An agent shows one tagged field (or
// one method parameter, or one component of a vector) and writes the user's
// edits back; every control of every agent edits through Agent::Edit.
//
// Two kinds exist at run time. A field agent has a `target` component and a
// `field` name and reads and writes that field by name (Nimbel::Read and
// Nimbel::Write), so every read sees the component's value of the moment. A
// linked agent (`linked` set) has no target: it lives inside a method agent
// or a vector agent, keeps its value in its cache `value` and reports edits
// to its owner through `onEdit`.
//
// Agents are components of templates the window (NimbelGUI.h) clones; the
// references to their controls are set in the templates. Each frame an agent
// runs Tick: it follows the field's current value and, once its component is
// gone, asks the window to remove it (and its section once empty).
//
// The pulse played when a write had to convert the value (`sizeAnim`) is a
// list of authored calls: the console lives below the game, whose templates
// bind it to their size pulse's Play. The toggle agent drives the toolkit's
// Toggle; a switch that follows a Toggle on its own object (the game's
// sliding switch does) can sit on the same object.
//
// Main thread only.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/PersistentCalls.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector.h"
#include "tools/console/Command.h"

namespace engine {
class Button;
class DropDown;
class Image;
class Slider;
class TextInput;
class TextLabel;
class Toggle;
class UiRect;
}  // namespace engine

namespace PellkinTools::Nimbel {

class Minion;
class NimbelGUI;

class Agent : public engine::Component {
    TOLM_CLASS(Agent, engine::Component)
public:
    engine::Ref<engine::UiRect> self;            // the agent's rectangle
    engine::PersistentCalls sizeAnim;            // the pulse on a converted write; empty: none
    engine::Ref<engine::Button> watchButton;     // none: the agent cannot be watched
    engine::Ref<engine::Image> watchButtonBack;  // the watch button's background, or none
    engine::Ref<engine::Image> watchButtonIcon;  // its icon, or none
    engine::Ref<engine::TextLabel> noon;         // the name label, or none
    engine::Ref<Minion> manager;                 // the section holding the agent
    engine::Ref<engine::Component> target;       // none for a linked agent
    bool linked = false;
    std::string field;       // the field name (or the parameter's or the method's)
    engine::Value value;     // the cache
    engine::Event<> onEdit;  // raised after every edit
    engine::Vector2 pOffsetMin, pOffsetMax, pAnchorMin, pAnchorMax, pPivot, pSize;

    // Shows the watch button only while the agent is valid (a click runs
    // Watch) and puts `field` in the name label.
    virtual void Load();
    // Docks the agent at the bottom of the screen through the window's Focus
    // (nothing when another agent is watched) and saves its layout.
    virtual void Watch();
    // Ends the watch and restores the saved layout.
    virtual void UnWatch();
    // Sets the field to v when valid. An int32 field given a float takes the
    // nearest int (halves to even); the pulse's calls then run and the cache
    // takes the converted value. Without a live target only the cache is kept.
    virtual void Write(const engine::Value& v);
    // Caches v, writes the cache, then raises onEdit.
    virtual void Edit(const engine::Value& v);
    // The field's current value when valid, otherwise the cache.
    virtual engine::Value Value() const;
    // Per-frame follow-up; removes a field agent whose component is gone.
    virtual void Tick();

    // The field named `field` on the target's class, or nullptr.
    const engine::FieldInfo* Field() const;
    // Whether the target exists and has not been destroyed.
    bool Valid() const { return target.Get() != nullptr; }
    // Whether this agent is the one being watched.
    bool Watching() const { return m_watching; }
    // The window of the agent's section, or nullptr.
    NimbelGUI* Window() const;

    void Update() override { Tick(); }

protected:
    void WatchClicked();
    bool m_watching = false;
    bool m_watchBound = false;
};

class SliderAgent : public Agent {
    TOLM_CLASS(SliderAgent, Agent)
public:
    using Agent::Load;
    engine::Ref<engine::TextLabel> currentText, minText, maxText;
    engine::Ref<engine::Slider> slider;  // positions 0..1
    engine::Vector2 range;               // (min, max)
    bool pointed = false;                // the pointer is pressed on the slider

    // Base load, then the range; every change of the slider's position edits
    // with min + (max - min) × position as a float.
    void Load(float min, float max);
    void Tick() override;

private:
    void Moved(float position);
    void ShowCurrent();
    bool m_bound = false;
};

class CounterAgent : public Agent {
    TOLM_CLASS(CounterAgent, Agent)
public:
    using Agent::Load;
    engine::Ref<engine::Button> backwardButton, forwardButton;
    engine::Ref<engine::TextLabel> backwardText, forwardText, currentText;
    float step = 0;

    // Base load; the buttons step the value by -step and +step (an int32
    // value steps by step taken to the nearest int).
    void Load(float step);
    void Tick() override;

    void Backward();
    void Forward();

private:
    void StepBy(float sign);
    void ShowCurrent();
};

class ToggleAgent : public Agent {
    TOLM_CLASS(ToggleAgent, Agent)
public:
    engine::Ref<engine::Toggle> niceToggle;

    // Base load; a valid agent shows the field's bool, a linked one keeps the
    // state its owner gave it. A press edits with the new bool.
    void Load() override;

private:
    void Pressed(bool on);
    bool m_bound = false;
};

class InputFieldAgent : public Agent {
    TOLM_CLASS(InputFieldAgent, Agent)
public:
    engine::Ref<engine::TextInput> input;
    bool selected = false;  // the input has the keyboard focus
    engine::Value link;     // its kind decides how text is parsed

    void Load() override;
    void Tick() override;
    // Parses the input's text by the kind of `link` (int, float or text) and
    // edits with it; a text that does not parse changes nothing.
    void InputEdit();
    void Select();
    void Deselect();

    // The parsers InputEdit uses. Int: optional spaces and sign around the
    // digits, within int32. Float: spaces, sign, a point as decimal
    // separator, an exponent and comma thousands separators; finite only.
    static bool ParseInt(std::string_view text, std::int64_t& out);
    static bool ParseFloat(std::string_view text, double& out);
    // The text form shown for a value (floats in their short form).
    static std::string Show(const engine::Value& v);

private:
    void Changed(const std::string&) { InputEdit(); }
    void Selected(const std::string&) { Select(); }
    void Deselected(const std::string&) { Deselect(); }
    bool m_bound = false;
};

class DropAgent : public Agent {
    TOLM_CLASS(DropAgent, Agent)
public:
    engine::Ref<engine::DropDown> dropdown;
    engine::Ref<engine::UiRect> content;
    const engine::EnumInfo* type = nullptr;
    std::vector<std::int64_t> values;  // in declaration order

    // Base load; a valid agent takes the field's enumeration. Either way the
    // options are `type`'s names and choosing one edits with its value.
    void Load() override;

private:
    void Chosen(int index);
    bool m_bound = false;
};

class VectorAgent : public Agent {
    TOLM_CLASS(VectorAgent, Agent)
public:
    std::vector<engine::Ref<InputFieldAgent>> inputs;  // three
    float x = 0, y = 0, z = 0;
    int count = 2;

    void Load() override;
    // Edits with the vector made of the inputs' caches.
    void Compile();
};

class MethodAgent : public Agent {
    TOLM_CLASS(MethodAgent, Agent)
public:
    using Agent::Load;
    engine::Ref<engine::Button> executeButton;
    std::vector<engine::Value> parametorObjects;  // the argument list
    std::string description;

    // Builds one nested agent per parameter from the window's templates and
    // binds the execute button to a call of the method with the arguments.
    void Load(const engine::MethodInfo& method, engine::Component& component, const Command& tag);
    void Tick() override;
    // Calls the method with `parametorObjects`; false (logged) on failure.
    bool Execute();

    const engine::MethodInfo* Method() const { return m_method; }
    // The nested agents, one per parameter (none where the type has none).
    const std::vector<engine::Ref<Agent>>& Parameters() const { return m_params; }

private:
    const engine::MethodInfo* m_method = nullptr;
    std::vector<engine::Ref<Agent>> m_params;
    bool m_bound = false;
};

}  // namespace PellkinTools::Nimbel
