// ui.hud_frame: the CPU time of one frame of a 200-element HUD (20 panels of
// 7 images and 2 text labels each; 40 labels change their text every frame):
// the World's frame (the labels notice their texts at LateFrame) and the UI's
// draw step (layout, mesh rebuilds, the draw list, and the OpenGL backend
// submitting it into an offscreen window: Mesa's software renderer) —
// against drawing the same quads through the same backend from a list built
// from meshes already made, with no layout or text work. Time is the
// submitting thread's CPU time; the GL work is finished outside it.
//
// ui.layout_cached: the layout pass of that HUD (rects and the meshes of the
// graphics drawn, UiSystem::Update) when nothing changed, against the same
// pass after the 40 labels changed their text. The unchanged pass still reads
// every rect's and graphic's fields, as a frame's must: a direct write to any
// of them would be noticed.

#include <benchmark/benchmark.h>
#include <ctime>
#include <epoxy/gl.h>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/FrameList.h"
#include "engine/render/GlBackend.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace engine;

using tolm::bench::ThreadSeconds;

Window* SharedWindow(std::string* error) {
    static std::string why;
    static std::unique_ptr<Window> window = [] {
        WindowOptions o;
        o.offscreen = true;
        o.resizable = false;
        return Window::Open(o, &why);
    }();
    if (!window && error) *error = why;
    return window.get();
}

constexpr int kPanels = 20;
constexpr int kImagesPerPanel = 7;
constexpr int kLabelsPerPanel = 2;

struct Hud {
    std::unique_ptr<World> world = std::make_unique<World>();
    std::vector<TextLabel*> labels;
    int frame = 0;

    Hud() {
        world->MakeCurrent();
        world->ActiveScene(world->CreateScene("Bench"));
        ScreenState::Of(*world).Set(ScreenInfo{});
        SceneObject& root = world->CreateObject("Canvas");
        root.Add<Canvas>();
        for (int p = 0; p < kPanels; ++p) {
            SceneObject& panel = world->CreateObject("Panel", &root);
            UiRect* pr = panel.Add<UiRect>();
            pr->anchorMin = pr->anchorMax = {0, 0};
            pr->anchoredPosition = {60.0f + 110.0f * static_cast<float>(p % 4),
                                    80.0f + 180.0f * static_cast<float>(p / 4)};
            pr->sizeDelta = {100, 170};
            panel.Add<Image>()->color = {0.2f, 0.2f, 0.3f, 0.9f};
            for (int i = 1; i < kImagesPerPanel; ++i) {
                SceneObject& o = world->CreateObject("Image", &panel);
                UiRect* r = o.Add<UiRect>();
                r->anchorMin = {0, 0};
                r->anchorMax = {1, 0};
                r->anchoredPosition = {0, 12.0f + 20.0f * static_cast<float>(i)};
                r->sizeDelta = {-10, 16};
                Image* image = o.Add<Image>();
                image->type = i % 2 ? ImageType::Filled : ImageType::Simple;
                image->fillAmount = 0.6f;
            }
            for (int l = 0; l < kLabelsPerPanel; ++l) {
                SceneObject& o = world->CreateObject("Label", &panel);
                UiRect* r = o.Add<UiRect>();
                r->anchorMin = {0, 1};
                r->anchorMax = {1, 1};
                r->anchoredPosition = {0, -12.0f - 18.0f * static_cast<float>(l)};
                r->sizeDelta = {-8, 16};
                TextLabel* label = o.Add<TextLabel>();
                label->fontSize = 12;
                labels.push_back(label);
            }
        }
        ChangeTexts();
        world->Frame(1.0 / 60.0);
        UiSystem::Of(*world).Update();
    }
    ~Hud() { world.reset(); }

    void ChangeTexts() {
        ++frame;
        for (std::size_t i = 0; i < labels.size(); ++i)
            labels[i]->Text("Score " + std::to_string(frame * 37 + static_cast<int>(i) * 101));
    }
};

void BM_HudFrame(benchmark::State& state) {
    std::string error;
    Window* window = SharedWindow(&error);
    std::unique_ptr<GlBackend> gl = window ? GlBackend::Create(*window, &error) : nullptr;
    if (!gl) {
        state.SkipWithError(("no offscreen OpenGL: " + error).c_str());
        return;
    }
    Hud hud;
    UiSystem& ui = UiSystem::Of(*hud.world);
    UiDrawList list;
    for (auto _ : state) {
        hud.ChangeTexts();
        double start = ThreadSeconds();
        hud.world->Frame(1.0 / 60.0);
        ui.BuildDrawList(list);
        gl->DrawUi(list);
        state.SetIterationTime(ThreadSeconds() - start);
        glFinish();
    }
    state.counters["vertices"] = static_cast<double>(list.vertices.size());
    state.counters["commands"] = static_cast<double>(list.commands.size());
}

// The same quads, from meshes made once, batched into a list the same way
// and drawn by the same backend.
void BM_HudQuadsOnly(benchmark::State& state) {
    std::string error;
    Window* window = SharedWindow(&error);
    std::unique_ptr<GlBackend> gl = window ? GlBackend::Create(*window, &error) : nullptr;
    if (!gl) {
        state.SkipWithError(("no offscreen OpenGL: " + error).c_str());
        return;
    }
    Hud hud;
    UiSystem& ui = UiSystem::Of(*hud.world);
    UiDrawList reference;
    ui.BuildDrawList(reference);
    std::vector<UiMesh> meshes;
    for (const UiDrawCommand& cmd : reference.commands) {
        UiMesh m;
        for (std::uint32_t i = 0; i < cmd.indexCount; ++i) {
            std::uint32_t v = reference.indices[cmd.firstIndex + i];
            m.indices.push_back(static_cast<std::uint32_t>(m.vertices.size()));
            m.vertices.push_back(reference.vertices[v]);
        }
        meshes.push_back(std::move(m));
    }
    UiDrawList list;
    list.width = reference.width;
    list.height = reference.height;
    for (auto _ : state) {
        double start = ThreadSeconds();
        list.Clear();
        for (std::size_t c = 0; c < meshes.size(); ++c) {
            const UiMesh& m = meshes[c];
            std::uint32_t base = static_cast<std::uint32_t>(list.vertices.size());
            std::uint32_t first = static_cast<std::uint32_t>(list.indices.size());
            list.vertices.insert(list.vertices.end(), m.vertices.begin(), m.vertices.end());
            for (std::uint32_t i : m.indices) list.indices.push_back(base + i);
            list.commands.push_back({reference.commands[c].texture,
                                     first,
                                     static_cast<std::uint32_t>(m.indices.size()),
                                     UiStencil::None,
                                     0,
                                     false,
                                     {}});
        }
        gl->DrawUi(list);
        state.SetIterationTime(ThreadSeconds() - start);
        glFinish();
    }
    state.counters["vertices"] = static_cast<double>(list.vertices.size());
}

void BM_LayoutCached(benchmark::State& state) {
    Hud hud;
    UiSystem& ui = UiSystem::Of(*hud.world);
    for (auto _ : state) {
        ui.Update();
        benchmark::ClobberMemory();
    }
    state.counters["rebuilt"] = ui.MeshesRebuilt();
}

void BM_LayoutLabelsChanged(benchmark::State& state) {
    Hud hud;
    UiSystem& ui = UiSystem::Of(*hud.world);
    for (auto _ : state) {
        state.PauseTiming();
        hud.ChangeTexts();
        state.ResumeTiming();
        ui.Update();
        benchmark::ClobberMemory();
    }
    state.counters["rebuilt"] = ui.MeshesRebuilt();
}

}  // namespace

BENCHMARK(BM_HudFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudQuadsOnly)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutLabelsChanged)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
