// Figures of the object core, each beside its baseline:
//   core.update_dispatch  Update through the World vs a plain virtual loop
//   core.spawn            Spawn of a 200-object, 400-component hierarchy vs
//                         the same hierarchy built and copied by hand
//   core.object_memory    heap bytes of 10,000 empty scene objects

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace core_bench {

using namespace engine;

// --- dispatch -------------------------------------------------------------------

class Spinner : public Component {
    TOLM_CLASS(Spinner, Component)
public:
    float angle = 0;
    float speed = 1.5f;
    void Update() override { angle += speed * 0.016f; }
};
TOLM_REFLECT(Spinner, "bench.Spinner") {}

constexpr int kDispatchCount = 10000;

void BM_UpdateDispatch(benchmark::State& state) {
    World world;
    world.MakeCurrent();
    for (int i = 0; i < kDispatchCount; ++i) world.CreateObject("Spinner").Add<Spinner>();
    world.Frame(1.0 / 60.0);  // first frames out of the way
    for (auto _ : state) {
        world.Frame(1.0 / 60.0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDispatchCount);
}
BENCHMARK(BM_UpdateDispatch)->Unit(benchmark::kMicrosecond);

// The same components, called by a plain loop of virtual calls.
void BM_UpdateVirtualLoop(benchmark::State& state) {
    World world;
    world.MakeCurrent();
    std::vector<Spinner*> spinners;
    for (int i = 0; i < kDispatchCount; ++i) spinners.push_back(world.CreateObject("Spinner").Add<Spinner>());
    for (auto _ : state) {
        for (Spinner* s : spinners) s->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDispatchCount);
}
BENCHMARK(BM_UpdateVirtualLoop)->Unit(benchmark::kMicrosecond);

// --- spawn --------------------------------------------------------------------------

// Two kinds of component, with the field kinds level content carries.
class Mover : public Component {
    TOLM_CLASS(Mover, Component)
public:
    float speed = 2;
    int lane = 0;
    Vector3 direction{0, 1, 0};
    std::string label = "mover";
    Ref<Transform> target;
};
TOLM_REFLECT(Mover, "bench.Mover") {
    t.Field<&Mover::speed>("speed");
    t.Field<&Mover::lane>("lane");
    t.Field<&Mover::direction>("direction");
    t.Field<&Mover::label>("label");
    t.Field<&Mover::target>("target");
}

class Counter : public Component {
    TOLM_CLASS(Counter, Component)
public:
    int needed = 5;
    bool open = false;
    std::vector<int> steps{1, 2, 3};
    Ref<Mover> partner;
};
TOLM_REFLECT(Counter, "bench.Counter") {
    t.Field<&Counter::needed>("needed");
    t.Field<&Counter::open>("open");
    t.Field<&Counter::steps>("steps");
    t.Field<&Counter::partner>("partner");
}

constexpr int kSpawnObjects = 200;

// A root with 199 descendants in a tree of fan-out 4; every object has a
// Mover aiming at its parent's transform and a Counter pointing at its Mover.
SceneObject& BuildTemplate(World& world) {
    SceneObject& root = world.CreateTemplate("Level");
    std::vector<SceneObject*> objects{&root};
    for (int i = 1; i < kSpawnObjects; ++i) {
        SceneObject* parent = objects[static_cast<std::size_t>((i - 1) / 4)];
        SceneObject& o = world.CreateObject("Part" + std::to_string(i), parent);
        o.GetTransform().LocalPosition(Vector3(float(i), 0, 0));
        objects.push_back(&o);
    }
    for (SceneObject* o : objects) {
        auto* m = o->Add<Mover>();
        m->lane = 3;
        m->target = o->Parent() ? &o->Parent()->GetTransform() : nullptr;
        auto* c = o->Add<Counter>();
        c->partner = m;
    }
    return root;
}

void BM_Spawn(benchmark::State& state) {
    World world;
    world.MakeCurrent();
    world.CreateScene("Bench");
    SceneObject& tmpl = BuildTemplate(world);
    for (auto _ : state) {
        SceneObject* copy = world.Spawn(tmpl);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        world.DestroyNow(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Spawn)->Unit(benchmark::kMicrosecond);

// Hand-written copy: the same objects and components made through the same
// World calls, fields assigned member by member, references mapped by index.
SceneObject* CopyByHand(World& world, const SceneObject& tmpl) {
    std::vector<const SceneObject*> from{&tmpl};
    std::vector<SceneObject*> to;
    to.reserve(kSpawnObjects);
    for (std::size_t i = 0; i < from.size(); ++i)
        for (Transform* child : from[i]->GetTransform().Children()) from.push_back(&child->Host());
    std::vector<int> parentIndex(from.size(), -1);
    for (std::size_t i = 1; i < from.size(); ++i)
        for (std::size_t p = 0; p < i; ++p)
            if (from[p] == from[i]->Parent()) {
                parentIndex[i] = static_cast<int>(p);
                break;
            }
    for (std::size_t i = 0; i < from.size(); ++i) {
        SceneObject* parent = parentIndex[i] < 0 ? nullptr : to[static_cast<std::size_t>(parentIndex[i])];
        SceneObject& o = world.CreateObject(from[i]->Name(), parent);
        const Transform& ft = from[i]->GetTransform();
        o.GetTransform().SetLocalPose(ft.LocalPosition(), ft.LocalRotation(), ft.LocalScale());
        to.push_back(&o);
    }
    for (std::size_t i = 0; i < from.size(); ++i) {
        const auto* fm = from[i]->Get<Mover>();
        const auto* fc = from[i]->Get<Counter>();
        auto* m = to[i]->Add<Mover>();
        m->speed = fm->speed;
        m->lane = fm->lane;
        m->direction = fm->direction;
        m->label = fm->label;
        m->target = parentIndex[i] < 0 ? nullptr : &to[static_cast<std::size_t>(parentIndex[i])]->GetTransform();
        auto* c = to[i]->Add<Counter>();
        c->needed = fc->needed;
        c->open = fc->open;
        c->steps = fc->steps;
        c->partner = m;
    }
    return to[0];
}

void BM_SpawnByHand(benchmark::State& state) {
    World world;
    world.MakeCurrent();
    world.CreateScene("Bench");
    SceneObject& tmpl = BuildTemplate(world);
    for (auto _ : state) {
        SceneObject* copy = CopyByHand(world, tmpl);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        world.DestroyNow(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SpawnByHand)->Unit(benchmark::kMicrosecond);

// --- memory ---------------------------------------------------------------------------

constexpr int kMemoryObjects = 10000;

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// Heap bytes 10,000 empty root objects hold, beyond what was in use before.
void BM_ObjectMemory(benchmark::State& state) {
    for (auto _ : state) {
        auto world = std::make_unique<World>();
        world->MakeCurrent();
        world->CreateScene("Bench");
        world->CreateObject("warm-up");  // the scene's first allocations are not per object
        std::size_t before = HeapInUse();
        for (int i = 0; i < kMemoryObjects; ++i) world->CreateObject("Object");
        std::size_t after = HeapInUse();
        state.counters["bytes"] = static_cast<double>(after - before);
        state.counters["bytes_per_object"] = static_cast<double>(after - before) / kMemoryObjects;
        world.reset();
    }
}
BENCHMARK(BM_ObjectMemory)->Iterations(1);

// The process's heap in use with a World and nothing in it: the baseline the
// objects are measured beyond.
void BM_ProcessBaseline(benchmark::State& state) {
    for (auto _ : state) {
        auto world = std::make_unique<World>();
        world->MakeCurrent();
        world->CreateScene("Bench");
        state.counters["bytes"] = static_cast<double>(HeapInUse());
        world.reset();
    }
}
BENCHMARK(BM_ProcessBaseline)->Iterations(1);

}  // namespace core_bench

BENCHMARK_MAIN();
