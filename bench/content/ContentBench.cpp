// Figures of content loading, each beside its baseline:
//   content.template_load     reading, building and spawning a 500-object
//                             template from its JSON file (reported in ms)
//   content.template_respawn  spawning the same template once it is loaded
//                             and cached, as a share of the above
//   content.parse_scaling     parsing a 16 MB input timeline against parsing
//                             a 1 MB one 16 times: 1 when loading is linear
// and, without a figure, the save serializer writing and reading back a
// component with a field of every kind (records and lists included).

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/EveryKind.h"
#include "engine/content/JsonSerializer.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/input/Timeline.h"

namespace content_bench {

using tolm::bench::EveryKind;

using namespace engine;

// Two components with the field kinds levels carry, references included.
class Block : public Component {
    TOLM_CLASS(Block, Component)
public:
    float mass = 1;
    int hits = 3;
    Vector3 size{1, 1, 1};
    Color tint;
    std::string label;
    Ref<Transform> anchor;
};
// The names registered here are the keys LevelJson writes for a Block, so a rename has to be made
// in both places.
TOLM_REFLECT(Block, "bench.content.Block") {
    t.Field<&Block::mass>("mass");
    t.Field<&Block::hits>("hits");
    t.Field<&Block::size>("size");
    t.Field<&Block::tint>("tint");
    t.Field<&Block::label>("label");
    t.Field<&Block::anchor>("anchor");
}

class Hinge : public Component {
    TOLM_CLASS(Hinge, Component)
public:
    Quaternion rest;
    std::vector<int> steps;
    Ref<Block> other;
};
TOLM_REFLECT(Hinge, "bench.content.Hinge") {
    t.Field<&Hinge::rest>("rest");
    t.Field<&Hinge::steps>("steps");
    t.Field<&Hinge::other>("other");
}

constexpr int kObjects = 500;
constexpr int kPartsPerChunk = 24;

// A level: a root, chunks under it and parts under the chunks, 500 objects
// in all; every part has a Block, every other one a Hinge too.
std::string LevelJson() {
    std::string parts;
    std::string chunks;
    // Starts at one because the root counts towards kObjects. A full chunk adds 25 objects, so 19
    // of them bring the total to 476; the twentieth chunk and its 23 parts make exactly 500.
    int made = 1;
    for (int c = 0; made < kObjects; ++c) {
        std::string chunk = "Chunk" + std::to_string(c);
        ++made;
        std::string children;
        // The second test cuts the last chunk short, and made advances with p so that each part is
        // counted once.
        for (int p = 0; p < kPartsPerChunk && made < kObjects; ++p, ++made) {
            std::string name = "Part" + std::to_string(p);
            // The mass cycles from 1 to 5 with the part number, and the anchor names the chunk the
            // part sits under.
            std::string components = R"({"type": "Block", "mass": )" + std::to_string(1 + p % 5) +
                                     R"(, "hits": 2, "size": [1, 0.5, 1], "tint": "#80FF40", "label": ")" + name +
                                     R"(", "anchor": "#)" + chunk + "\"}";
            // Odd parts point at the even part just before them, so p - 1 is never negative: Part1
            // in Chunk0 refers to "#Chunk0/Part0". The chunk is in the path because part names
            // repeat from chunk to chunk.
            if (p % 2 == 1)
                components += R"(, {"type": "Hinge", "rest": [0, 0, 30], "steps": [1, 2, 3], "other": "#)" + chunk +
                              "/Part" + std::to_string(p - 1) + "\"}";
            // The separator goes in front of every entry but the first, since JSON allows no
            // trailing comma.
            children += std::string(children.empty() ? "" : ",\n") + R"({"name": ")" + name +
                        R"(", "transform": {"position": [)" + std::to_string(p) + R"(, 0, 0]}, "components": [)" +
                        components + "]}";
        }
        chunks += std::string(chunks.empty() ? "" : ",\n") + R"({"name": ")" + chunk +
                  R"(", "transform": {"position": [0, )" + std::to_string(c * 4) + R"(, 0]}, "children": [)" +
                  children + "]}";
    }
    return R"({"kind": "template", "root": {"name": "Level", "children": [)" + chunks + "]}}";
}

// A world with an active scene and a content root holding the level.
class Fixture {
public:
    Fixture() {
        if (m_root.Path().empty()) std::abort();
        std::filesystem::create_directories(m_root.Path() / "templates");
        std::ofstream(m_root.Path() / "templates/Level.json") << LevelJson();
        m_world.MakeCurrent();
        m_world.CreateScene("Bench", 0);
        Resources::Root(m_root.Path());
    }
    World& GetWorld() { return m_world; }

private:
    tolm::bench::TemporaryDirectory m_root;
    World m_world;
};

// Counts the node itself and everything below it, so a leaf gives 1 and the spawned level should
// give kObjects, root included.
std::size_t CountObjects(const Transform& t) {
    std::size_t n = 1;
    for (const Transform* child : t.Children()) n += CountObjects(*child);
    return n;
}

void BM_TemplateLoad(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        // Loading and spawning are timed together; the name has no extension, while the fixture
        // writes Level.json.
        auto* level = Resources::Load<SceneObject>("templates/Level");
        SceneObject* copy = level ? Spawn(*level) : nullptr;
        if (!copy) {
            state.SkipWithError("templates/Level did not load");
            break;
        }
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        // Checked with the clock stopped, as walking the whole tree is not part of the figure.
        if (CountObjects(copy->GetTransform()) != kObjects) state.SkipWithError("not 500 objects");
        fixture.GetWorld().DestroyNow(copy);
        // Emptying the cache makes the next pass read and build the file again; without it, later
        // passes would time little more than a spawn. The template goes last, after its copy and
        // its cache entry.
        Resources::Clear();
        fixture.GetWorld().DiscardDormant(*level);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TemplateLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TemplateRespawn(benchmark::State& state) {
    Fixture fixture;
    // Loaded once before the loop, so the timed part is the spawn alone.
    auto* level = Resources::Load<SceneObject>("templates/Level");
    if (!level) {
        state.SkipWithError("templates/Level did not load");
        return;
    }
    for (auto _ : state) {
        SceneObject* copy = Spawn(*level);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        // Each copy is destroyed off the clock, so the world doesn't fill up with 500 more objects
        // on every pass.
        fixture.GetWorld().DestroyNow(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TemplateRespawn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// An input timeline of at least `megabytes` MB of text: mouse moves, one a
// frame, the widest flat list a recorded run holds. Doubles the events until
// the text is long enough.
std::string TimelineJson(int megabytes) {
    const std::size_t size = static_cast<std::size_t>(megabytes) << 20;
    Timeline timeline;
    std::string text;
    while (text.size() < size) {
        const std::size_t target = std::max<std::size_t>(1024, 2 * timeline.events.size());
        for (std::size_t i = timeline.events.size(); i < target; ++i) {
            Vector2 at{static_cast<float>(i % 540), static_cast<float>(i % 960)};
            timeline.events.push_back(
                    {static_cast<std::int64_t>(i) + 1, InputEvent::Mouse(InputEventType::MouseMove, at)});
        }
        text = timeline.ToJson();
    }
    return text;
}

// Parses `text` `times` times per iteration, checking the events came through.
void ParseTimelines(benchmark::State& state, const std::string& text, int times) {
    for (auto _ : state) {
        for (int i = 0; i < times; ++i) {
            std::string error;
            std::optional<Timeline> timeline = Timeline::Parse(text, "bench.json", &error);
            if (!timeline || timeline->events.empty()) {
                state.SkipWithError(("the timeline did not parse: " + error).c_str());
                return;
            }
            benchmark::DoNotOptimize(timeline);
        }
    }
}

void BM_ParseTimeline16MB(benchmark::State& state) { ParseTimelines(state, TimelineJson(16), 1); }
BENCHMARK(BM_ParseTimeline16MB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ParseTimeline1MBTimes16(benchmark::State& state) { ParseTimelines(state, TimelineJson(1), 16); }
BENCHMARK(BM_ParseTimeline1MBTimes16)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveToJson(benchmark::State& state) {
    World world;
    world.MakeCurrent();
    auto* progress = world.CreateTemplate("Save").Add<EveryKind>();
    for (auto _ : state) benchmark::DoNotOptimize(JsonSerializer::ToJson(*progress));
}
BENCHMARK(BM_SaveToJson)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveOverwrite(benchmark::State& state) {
    World world;
    world.MakeCurrent();
    auto* progress = world.CreateTemplate("Save").Add<EveryKind>();
    const std::string saved = JsonSerializer::ToJson(*progress).value_or("");
    ContentErrors errors;
    for (auto _ : state)
        if (!JsonSerializer::Overwrite(*progress, saved, "save.json", errors)) {
            state.SkipWithError("the save does not read back");
            break;
        }
}
BENCHMARK(BM_SaveOverwrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace content_bench

BENCHMARK_MAIN();
