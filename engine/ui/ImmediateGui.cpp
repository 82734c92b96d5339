/*
 * Draws text labels in immediate mode: each Label call lays out its text, builds textured quads
 * and hands them to the render backend at once. The state between calls belongs to the World: a
 * pool of layouts handed out in call order, and a list that gathers the frame's labels for
 * inspection. The first label of a new frame resets both through Begin.
 */
#include "engine/ui/ImmediateGui.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/FrameList.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

namespace engine {

namespace {

// The immediate-mode state of one World.
class ImmediateGuiState final : public WorldService {
public:
    explicit ImmediateGuiState(World&) {}

    // Starts at -1 so that frame 0 also counts as new.
    std::int64_t frame = -1;
    std::size_t next = 0;  // the next call's layout this frame
    // Kept across frames, so a label drawn at the same point in the call order meets the layout it
    // used before. The pool grows to the largest number of calls in one frame.
    std::vector<std::unique_ptr<TextLayout>> layouts;
    UiDrawList frameList;
    UiDrawList call;  // one call's own list, drawn at once

    // Starts a new frame's list at the first call of the frame.
    void Begin() {
        std::int64_t now = Time::FrameCount();
        if (now == frame) return;
        frame = now;
        next = 0;
        frameList.Clear();
    }
};

const UiDrawList& Empty() {
    static const UiDrawList empty;
    return empty;
}

}  // namespace

void Gui::Label(const engine::Rect& rect, std::string_view text, int fontSize, const Color& color) {
    World* world = World::CurrentOrNull();
    if (!world || text.empty()) return;
    ImmediateGuiState& state = world->Service<ImmediateGuiState>();
    state.Begin();
    if (state.next == state.layouts.size()) state.layouts.push_back(std::make_unique<TextLayout>());
    TextLayout& layout = *state.layouts[state.next++];

    TextSettings settings;
    settings.font = Font::Default();
    settings.fontSize = static_cast<float>(std::max(fontSize, 1));
    settings.alignment = TextAlignment::UpperLeft;
    settings.horizontalOverflow = HorizontalOverflow::Wrap;
    settings.verticalOverflow = VerticalOverflow::Overflow;
    layout.Update(text, settings, {std::max(rect.width, 0.0f), std::max(rect.height, 0.0f)});
    Font* font = layout.LaidOutFont();
    const Texture* atlas = font ? font->Atlas() : nullptr;
    if (!atlas || layout.Quads().empty()) return;

    UiDrawList& list = state.call;
    list.Clear();
    list.width = Screen::Width();
    list.height = Screen::Height();
    for (const TextQuad& q : layout.Quads()) {
        auto base = static_cast<std::uint32_t>(list.vertices.size());
        // Taken after Update, which may have grown the atlas. The width alone is enough because
        // the atlas is square.
        Rect uv = q.Uv(atlas->Width());
        Color c = q.ColorUnder(color);
        float x0 = rect.x + q.rect.xMin(), y0 = rect.y + q.rect.yMin();
        float x1 = rect.x + q.rect.xMax(), y1 = rect.y + q.rect.yMax();
        list.vertices.push_back({{x0, y0}, {uv.xMin(), uv.yMin()}, c});
        list.vertices.push_back({{x1, y0}, {uv.xMax(), uv.yMin()}, c});
        list.vertices.push_back({{x1, y1}, {uv.xMax(), uv.yMax()}, c});
        list.vertices.push_back({{x0, y1}, {uv.xMin(), uv.yMax()}, c});
        // Two triangles per quad; the second quad has base 4 and gives 4, 5, 6, 4, 6, 7.
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) list.indices.push_back(base + i);
    }
    UiDrawCommand command;
    command.texture = atlas;
    command.indexCount = static_cast<std::uint32_t>(list.indices.size());
    list.commands.push_back(command);

    // Kept for inspection: appended to the frame's list.
    UiDrawList& frame = state.frameList;
    frame.width = list.width;
    frame.height = list.height;
    // Indices in the call's list start at 0, so they are shifted past the vertices already
    // gathered: with 8 there, index 2 becomes 10.
    auto vertexBase = static_cast<std::uint32_t>(frame.vertices.size());
    command.firstIndex = static_cast<std::uint32_t>(frame.indices.size());
    frame.vertices.insert(frame.vertices.end(), list.vertices.begin(), list.vertices.end());
    for (std::uint32_t i : list.indices) frame.indices.push_back(vertexBase + i);
    frame.commands.push_back(command);

    // The frame list above is filled even when the backend draws no pixels.
    if (RenderSystem* render = RenderSystem::Find(*world); render && render->Backend().DrawsPixels())
        render->Backend().DrawUi(list);
}

// Converts a top-down position to the bottom-up screen: on a screen 600 high, top 10 and height 20
// give y 570.
Rect Gui::FromTop(float left, float top, float width, float height) {
    return {left, static_cast<float>(Screen::Height()) - top - height, width, height};
}

const UiDrawList& Gui::FrameDrawList() {
    World* world = World::CurrentOrNull();
    // Looks the state up without creating it. The list stays that of the last frame with a label
    // until Label is called in a later one.
    ImmediateGuiState* state = world ? world->FindService<ImmediateGuiState>() : nullptr;
    return state ? state->frameList : Empty();
}

}  // namespace engine
