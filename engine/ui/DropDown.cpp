/*
 * Keeps a selected index in step with a vector of options and builds a pop-up list out of ordinary
 * UI objects when clicked. Value and SetValueSilently pass through Set, which clamps, updates the
 * caption and then raises the event if asked. Show creates the blocker, the list and its rows; a
 * row's button calls Choose, which closes the list and selects. Appending or clearing options
 * closes the list, because its rows are copies made when it opened.
 */
#include "engine/ui/DropDown.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace engine {

// The clear full-screen piece under an open list: a press beside the list
// closes it.
class DropDownBlocker : public Component, public PointerHandler {
    TOLM_CLASS(DropDownBlocker, Component)
public:
    Ref<DropDown> owner;
    void OnPointerDown(PointerEvent&) override {
        if (DropDown* d = owner.Get()) d->Hide();
    }
};

TOLM_REFLECT(DropDownBlocker, "DropDownBlocker") { t.Field<&DropDownBlocker::owner>("owner"); }

TOLM_REFLECT_RECORD(DropDownOption, "DropDownOption") {
    r.Field<&DropDownOption::text>("text");
    r.Field<&DropDownOption::sprite>("sprite");
}

TOLM_REFLECT(DropDown, "DropDown") {
    t.Field<&DropDown::options>("options");
    t.Field<&DropDown::value>("value");
    t.Field<&DropDown::caption>("caption");
    t.Field<&DropDown::captionImage>("captionImage");
    t.Field<&DropDown::itemHeight>("itemHeight");
    t.Field<&DropDown::itemFontSize>("itemFontSize");
    t.Field<&DropDown::listColor>("listColor");
    t.Field<&DropDown::itemColor>("itemColor");
    t.Field<&DropDown::selectedItemColor>("selectedItemColor");
    t.Field<&DropDown::itemTextColor>("itemTextColor");
    t.Method("Value", static_cast<void (DropDown::*)(int)>(&DropDown::Value), {"index"});
    t.Method("Show", &DropDown::Show);
    t.Method("Hide", &DropDown::Hide);
    t.Method("ClearOptions", &DropDown::ClearOptions);
}

// With three options, -1 becomes 0 and 7 becomes 2. The empty case returns 0 early because
// std::clamp needs its upper bound not below the lower one, and here it would be -1.
int DropDown::Clamped(int index) const {
    if (options.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void DropDown::Set(int index, bool notify) {
    int next = Clamped(index);
    bool changed = next != value;
    value = next;
    // Refreshed even when the index stays the same, as the option behind it may have new text. It
    // runs before the event, so listeners find value and caption already updated.
    RefreshCaption();
    if (changed && notify) m_changed.Raise(value);
}

void DropDown::Value(int index) { Set(index, true); }
void DropDown::SetValueSilently(int index) { Set(index, false); }

// Points into options, so the result lasts only until that vector changes.
const DropDownOption* DropDown::Selected() const {
    if (options.empty()) return nullptr;
    return &options[static_cast<std::size_t>(Clamped(value))];
}

void DropDown::AppendOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) options.push_back({t, {}});
    Hide();
    // Clamps the old index again and refreshes the caption, which matters when there were no
    // options before and option 0 has just appeared.
    SetValueSilently(value);
}

void DropDown::AppendOptions(const std::vector<DropDownOption>& more) {
    options.insert(options.end(), more.begin(), more.end());
    Hide();
    SetValueSilently(value);
}

void DropDown::ClearOptions() {
    options.clear();
    Hide();
    value = 0;
    RefreshCaption();
}

void DropDown::RefreshCaption() {
    const DropDownOption* shown = Selected();
    if (TextLabel* label = caption.Get()) label->Text(shown ? shown->text : std::string());
    if (Image* image = captionImage.Get()) {
        const Sprite* sprite = shown ? shown->sprite.Get() : nullptr;
        if (image->sprite.Get() != sprite) image->SetSprite(sprite);
        if (image->Enabled() != (sprite != nullptr)) image->Enabled(sprite != nullptr);
    }
}

void DropDown::OnPointerClick(PointerEvent&) {
    if (!IsInteractable()) return;
    if (IsShown())
        Hide();
    else
        Show();
}

void DropDown::Show() {
    if (IsShown() || !ActiveAndEnabled() || !IsInteractable()) return;
    UiRect* own = Host().Get<UiRect>();
    Canvas* canvas = own ? own->GetCanvas() : nullptr;
    if (!canvas) {
        Log::Warning("DropDown '" + std::string(Name()) + "': not on a canvas, the list cannot open");
        return;
    }
    World& world = World::Current();
    SceneObject& root = canvas->Host();
    UiRect& rootRect = canvas->HostRect();
    Rect rootLocal = rootRect.LocalRect();
    auto toCanvas = [&](Vector2 screen) {
        Vector2 local;
        if (!rootRect.ScreenToLocal(screen, local)) return Vector2{};
        // Positions are measured from the root's bottom-left corner, matching the list's anchors
        // at (0, 0); the origin of LocalRect need not be there.
        return Vector2(local.x - rootLocal.x, local.y - rootLocal.y);
    };
    Rect screen = own->ScreenRect();
    Vector2 bottomLeft = toCanvas({screen.x, screen.y});
    Vector2 topRight = toCanvas({screen.x + screen.width, screen.y + screen.height});
    float width = topRight.x - bottomLeft.x;
    float rowHeight = itemHeight > 0 ? itemHeight : topRight.y - bottomLeft.y;
    float listHeight = rowHeight * static_cast<float>(options.size());
    // Below is chosen when it fits, and also when neither side does. With edges at 100 and 140 in
    // a canvas 960 high, five rows of 40 would reach -100 below but 340 above, so the list opens
    // upwards.
    bool below = bottomLeft.y - listHeight >= 0 || topRight.y + listHeight > rootLocal.height;

    SceneObject& blocker = world.CreateObject("DropDown Blocker", &root);
    auto* blockRect = blocker.Add<UiRect>();
    blockRect->AnchorMin({0, 0});
    blockRect->AnchorMax({1, 1});
    blockRect->SizeDelta({0, 0});
    blocker.Add<Image>()->color = Color(0, 0, 0, 0);
    blocker.Add<DropDownBlocker>()->owner = this;
    m_blocker = &blocker;

    SceneObject& list = world.CreateObject("DropDown List", &root);
    auto* listRect = list.Add<UiRect>();
    listRect->AnchorMin({0, 0});
    listRect->AnchorMax({0, 0});
    // The pivot is the corner that touches the drop-down: the list's top left when it hangs below,
    // its bottom left when it stands above.
    listRect->Pivot(below ? Vector2(0, 1) : Vector2(0, 0));
    listRect->AnchoredPosition(below ? bottomLeft : Vector2(bottomLeft.x, topRight.y));
    listRect->SizeDelta({width, listHeight});
    list.Add<Image>()->color = listColor;
    m_list = &list;

    float fontSize = itemFontSize > 0 ? itemFontSize : caption.Get() ? caption->fontSize : 14.0f;
    m_items.clear();
    for (std::size_t i = 0; i < options.size(); ++i) {
        const DropDownOption& option = options[i];
        SceneObject& item = world.CreateObject("Item " + std::to_string(i), &list);
        auto* r = item.Add<UiRect>();
        r->AnchorMin({0, 1});
        r->AnchorMax({1, 1});
        r->Pivot({0.5f, 1});
        // Rows hang from the list's top edge: at height 40, row 2 starts 80 units down.
        r->AnchoredPosition({0, -rowHeight * static_cast<float>(i)});
        r->SizeDelta({0, rowHeight});
        item.Add<Image>()->color = static_cast<int>(i) == value ? selectedItemColor : itemColor;
        auto* button = item.Add<Button>();
        int index = static_cast<int>(i);
        // The click handler outlives this loop pass, so it keeps its own index and a Ref that it
        // tests before use.
        Ref<DropDown> self(this);
        button->OnClick().Add([self, index] {
            if (DropDown* d = self.Get()) d->Choose(index);
        });
        m_items.emplace_back(button);

        float textLeft = 8;
        if (const Sprite* sprite = option.sprite.Get()) {
            SceneObject& icon = world.CreateObject("Icon", &item);
            auto* ir = icon.Add<UiRect>();
            ir->AnchorMin({0, 0.5f});
            ir->AnchorMax({0, 0.5f});
            ir->Pivot({0, 0.5f});
            ir->AnchoredPosition({4, 0});
            ir->SizeDelta({rowHeight - 8, rowHeight - 8});
            auto* image = icon.Add<Image>();
            image->SetSprite(sprite);
            image->raycastTarget = false;
            // Past the icon: with rows of 40 the icon spans 4 to 36 and the text starts at 40.
            textLeft = rowHeight;
        }
        SceneObject& text = world.CreateObject("Label", &item);
        auto* tr = text.Add<UiRect>();
        tr->AnchorMin({0, 0});
        tr->AnchorMax({1, 1});
        tr->OffsetMin({textLeft, 0});
        tr->OffsetMax({-8, 0});
        auto* label = text.Add<TextLabel>();
        label->raycastTarget = false;
        label->alignment = TextAlignment::MiddleLeft;
        label->horizontalOverflow = HorizontalOverflow::Overflow;
        label->fontSize = fontSize;
        label->color = itemTextColor;
        label->richText = false;
        label->Text(option.text);
    }
}

// Only resets fields when no list is open, so callers need not test first. Clearing the Refs makes
// IsShown false at once, whenever the objects themselves go.
void DropDown::Hide() {
    m_items.clear();
    if (SceneObject* list = m_list.Get()) Destroy(list);
    if (SceneObject* blocker = m_blocker.Get()) Destroy(blocker);
    m_list = nullptr;
    m_blocker = nullptr;
}

Button* DropDown::ItemButton(int index) const {
    if (index < 0 || index >= static_cast<int>(m_items.size())) return nullptr;
    return m_items[static_cast<std::size_t>(index)].Get();
}

void DropDown::Choose(int index) {
    // Closed before the event is raised, so a listener sees the list gone and may change the
    // options.
    Hide();
    Value(index);
}

void DropDown::OnDisable() {
    Control::OnDisable();
    Hide();
}

void DropDown::OnDestroy() { Hide(); }

void DropDown::LateFrame() {
    Control::LateFrame();
    // Direct writes of `options` or `value` (content, tweaks).
    int clamped = Clamped(value);
    // Corrected without raising the event; only Value and the list do that.
    if (clamped != value) value = clamped;
    const DropDownOption* shown = Selected();
    // Only the text is compared; after swapping a sprite under the same text, call RefreshCaption.
    if (TextLabel* label = caption.Get(); label && label->text != (shown ? shown->text : std::string()))
        RefreshCaption();
}

}  // namespace engine
