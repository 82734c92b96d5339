// Figures of the whole game, run headless through the shipped content:
//   game.stress_physics a stress level (this folder's content/levels: one tall
//                       chunk with its spawners off) holding 300 live enemies
//                       flying at the player and 100 enemy ragdolls fallen on
//                       the floor: the physics step of that world vs a plain
//                       Bullet world holding copies of the same interacting
//                       bodies, shapes and joints (each with its pose,
//                       velocities, mass, drag, layer filter and sweep
//                       settings), 150 steps of 0.02 s each, median per step
//   game.stress_frame   one whole frame of the same world (physics, game
//                       logic, animation, UI, tweens; no drawing), per frame
//                       of 0.02 s (so each frame takes exactly one step):
//                       median and 99th percentile (game.stress_frame_p99)
//   game.level_load     the longest level of the shipped sequence reloaded
//                       through GameController::ReloadGame (the old level is
//                       unloaded, the template spawned with all its components,
//                       player, camera and HUD reset): time of the call; and the
//                       resident memory after 1,000 reloads against after ten
//                       (game.level_load_memory).

#include <algorithm>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsTag.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/storage/Files.h"
#include "game/GameBoot.h"
#include "game/GameController.h"
#include "level/EnemyController.h"
#include "player/PlayerController.h"
#include "tools/levels/Level.h"
#include "tools/levels/LevelManager.h"

namespace game_bench {

namespace fs = std::filesystem;
using PellkinTools::LevelManager::LevelManager;

constexpr double kStep = 0.02;  // one physics step a frame
constexpr int kLiveEnemies = 300;
constexpr int kRagdolls = 100;
constexpr int kWarmUpFrames = 30;
constexpr int kTimedFrames = 150;  // ragdolls are removed 5 s after death: all of them stay for the whole run
constexpr int kLongestLevel = 12;  // level number of the longest level of the shipped sequence
constexpr int kReloads = 1000;

const fs::path kContent = TOLM_SOURCE_DIR "/content";
const fs::path kBenchLevels = TOLM_SOURCE_DIR "/bench/game/content/levels";

// The shipped game in a fresh world on a scratch data directory: main scene
// loaded, first frame run (the stored level, level 1 on a fresh data
// directory, is in place).
class GameRun {
public:
    explicit GameRun(const fs::path& contentRoot) {
        engine::Files::PersistentDataDirectory(m_dir.Path() / "data");
        m_game = std::make_unique<HeadlessGame>(contentRoot, kStep);
    }
    engine::World& World() { return m_game->World(); }
    GameController& Game() { return *World().FindFirst<GameController>(); }
    const fs::path& Dir() const { return m_dir.Path(); }

private:
    tolm::bench::TemporaryDirectory m_dir;
    std::unique_ptr<HeadlessGame> m_game;
};

// A content root that is the shipped one with this folder's levels in place
// of the shipped sequence (links, so nothing is copied).
fs::path StressContent(const fs::path& dir) {
    const fs::path root = dir / "content";
    fs::create_directories(root);
    for (const fs::directory_entry& e : fs::directory_iterator(kContent))
        if (e.path().filename() != "levels") fs::create_directory_symlink(e.path(), root / e.path().filename());
    fs::create_directory_symlink(kBenchLevels, root / "levels");
    return root;
}

// 300 enemies spread over the chunk, flying at the player, and 100 killed
// just above the floor, whose ragdolls drop onto it.
bool Populate(GameRun& run) {
    auto* enemy = engine::Resources::Load<engine::SceneObject>("templates/Enemy");
    auto* manager = LevelManager::Instance();
    if (!enemy || !manager || !manager->ActiveLevel()) return false;
    engine::SceneObject* level = &manager->ActiveLevel()->Host();
    PlayerController* player = run.Game().player.Get();
    std::uint32_t seed = 2024;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < kLiveEnemies + kRagdolls; ++i) {
        const bool live = i < kLiveEnemies;
        const engine::Vector3 at{next() * 6.8f - 3.4f, live ? 1 + next() * 12 : 0.8f + next() * 2, 0.5f};
        engine::SceneObject* copy = engine::Spawn(*enemy, level, at);
        auto* controller = copy ? copy->Get<EnemyController>() : nullptr;
        if (!controller) return false;
        if (live) {
            controller->Init(player);
        } else {
            controller->Killed({0, 0}, false);
        }
    }
    for (int i = 0; i < kWarmUpFrames; ++i) run.World().Frame(kStep);
    return static_cast<int>(run.World().FindAll<EnemyController>().size()) == kLiveEnemies;
}

// The stress level loaded and populated, its content links in a directory
// of their own: what every stress benchmark starts from.
struct StressWorld {
    tolm::bench::TemporaryDirectory links;
    GameRun run{StressContent(links.Path())};
    bool populated = Populate(run);
};

void BM_StressFrame(benchmark::State& state) {
    StressWorld stress;
    if (!stress.populated) {
        state.SkipWithError("the stress level did not load or populate");
        return;
    }
    GameRun& run = stress.run;
    tolm::bench::TimeEach(state, kTimedFrames, "frame failed", "slow_frames", [&](int) {
        run.World().Frame(kStep);
        return true;
    });
    if (state.counters.count("median_us")) {
        state.counters["median_ms"] = state.counters["median_us"] / 1000;
        state.counters["p99_ms"] = state.counters["p99_us"] / 1000;
    }
}

void BM_StressPhysicsStep(benchmark::State& state) {
    StressWorld stress;
    if (!stress.populated) {
        state.SkipWithError("the stress level did not load or populate");
        return;
    }
    GameRun& run = stress.run;
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(run.World());
    tolm::bench::TimeEach(state, kTimedFrames, "step failed", "slow_steps", [&](int) {
        physics.SimulatePhysics(kStep);
        return true;
    });
}

// A plain Bullet world holding copies of what the engine's world holds and
// can touch: every collision object whose layer collides with a layer some
// object is on (a body alone on a layer that touches nothing is left out),
// and every joint between two of them. Shapes are shared with the engine's
// world, which must outlive this one; a compound of one child is given as
// its child, placed where the child is.
class PlainCopy {
public:
    explicit PlainCopy(const btDiscreteDynamicsWorld& source) {
        m_world.setForceUpdateAllAabbs(false);
        m_world.setGravity(source.getGravity());
        const btCollisionObjectArray& objects = source.getCollisionObjectArray();
        std::uint32_t used = 0;
        for (int i = 0; i < objects.size(); ++i)
            if (auto* tag = static_cast<const engine::PhysicsTag*>(objects[i]->getUserPointer()))
                used |= 1u << tag->layer;
        const auto& physics = engine::PhysicsWorld::Current();
        for (int i = 0; i < objects.size(); ++i) {
            const btCollisionObject& o = *objects[i];
            auto* tag = static_cast<const engine::PhysicsTag*>(o.getUserPointer());
            if (!tag) continue;
            std::uint32_t mask = 0;
            for (int l = 0; l < 32; ++l)
                if (physics.LayersCollide(tag->layer, l)) mask |= 1u << l;
            if (!(mask & used)) continue;
            const btCollisionShape* shape = o.getCollisionShape();
            btTransform pose = o.getWorldTransform();
            if (shape->isCompound()) {
                auto* compound = static_cast<const btCompoundShape*>(shape);
                if (compound->getNumChildShapes() == 1) {
                    pose = pose * compound->getChildTransform(0);
                    shape = compound->getChildShape(0);
                }
            }
            auto* shapeForBullet = const_cast<btCollisionShape*>(shape);
            const int group = static_cast<int>(1u << tag->layer);
            const int filter = static_cast<int>(mask);
            if (const btRigidBody* body = btRigidBody::upcast(&o)) {
                const btScalar mass = body->getInvMass() > 0 ? 1 / body->getInvMass() : 0;
                btVector3 inertia(0, 0, 0);
                if (mass > 0) shapeForBullet->calculateLocalInertia(mass, inertia);
                btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapeForBullet, inertia);
                info.m_startWorldTransform = pose;
                auto copy = std::make_unique<btRigidBody>(info);
                copy->setCollisionFlags(body->getCollisionFlags());
                copy->setDamping(body->getLinearDamping(), body->getAngularDamping());
                copy->setLinearFactor(body->getLinearFactor());
                copy->setAngularFactor(body->getAngularFactor());
                copy->setFlags(body->getFlags());
                copy->setLinearVelocity(body->getLinearVelocity());
                copy->setAngularVelocity(body->getAngularVelocity());
                copy->setCcdMotionThreshold(body->getCcdMotionThreshold());
                copy->setCcdSweptSphereRadius(body->getCcdSweptSphereRadius());
                copy->setDeactivationTime(body->getDeactivationTime());
                copy->forceActivationState(body->getActivationState());
                m_world.addRigidBody(copy.get(), group, filter);
                copy->setGravity(body->getGravity());
                m_copyOf[&o] = copy.get();
                m_bodies.push_back(std::move(copy));
            } else {
                auto copy = std::make_unique<btCollisionObject>();
                copy->setCollisionShape(shapeForBullet);
                copy->setWorldTransform(pose);
                copy->setCollisionFlags(o.getCollisionFlags());
                copy->forceActivationState(o.getActivationState());
                m_world.addCollisionObject(copy.get(), group, filter);
                m_objects.push_back(std::move(copy));
            }
        }
        for (int i = 0; i < source.getNumConstraints(); ++i) {
            const btTypedConstraint& c = *source.getConstraint(i);
            auto a = m_copyOf.find(&c.getRigidBodyA());
            auto b = m_copyOf.find(&c.getRigidBodyB());
            if (a == m_copyOf.end() || b == m_copyOf.end()) continue;
            std::unique_ptr<btTypedConstraint> copy;
            if (c.getConstraintType() == CONETWIST_CONSTRAINT_TYPE) {
                auto& cone = static_cast<const btConeTwistConstraint&>(c);
                auto made = std::make_unique<btConeTwistConstraint>(*a->second, *b->second, cone.getAFrame(),
                                                                    cone.getBFrame());
                made->setLimit(cone.getSwingSpan1(), cone.getSwingSpan2(), cone.getTwistSpan());
                copy = std::move(made);
            } else if (c.getConstraintType() == HINGE_CONSTRAINT_TYPE) {
                auto& hinge = const_cast<btHingeConstraint&>(static_cast<const btHingeConstraint&>(c));
                auto made = std::make_unique<btHingeConstraint>(*a->second, *b->second, hinge.getAFrame(),
                                                                hinge.getBFrame(), false);
                made->setLimit(hinge.getLowerLimit(), hinge.getUpperLimit());
                copy = std::move(made);
            } else {
                ++m_skippedJoints;
                continue;
            }
            // The engine keeps jointed bodies from colliding with each other, as here.
            m_world.addConstraint(copy.get(), true);
            m_joints.push_back(std::move(copy));
        }
    }
    ~PlainCopy() {
        for (auto& c : m_joints) m_world.removeConstraint(c.get());
        for (auto& b : m_bodies) m_world.removeRigidBody(b.get());
        for (auto& o : m_objects) m_world.removeCollisionObject(o.get());
    }
    void Step(double step) { m_world.stepSimulation(static_cast<btScalar>(step), 0, static_cast<btScalar>(step)); }
    int Bodies() const { return static_cast<int>(m_bodies.size()); }
    int Joints() const { return static_cast<int>(m_joints.size()); }
    int SkippedJoints() const { return m_skippedJoints; }

private:
    btDefaultCollisionConfiguration m_config;
    btCollisionDispatcher m_dispatcher{&m_config};
    btDbvtBroadphase m_broadphase;
    btSequentialImpulseConstraintSolver m_solver;
    btDiscreteDynamicsWorld m_world{&m_dispatcher, &m_broadphase, &m_solver, &m_config};
    std::vector<std::unique_ptr<btRigidBody>> m_bodies;
    std::vector<std::unique_ptr<btCollisionObject>> m_objects;
    std::vector<std::unique_ptr<btTypedConstraint>> m_joints;
    std::unordered_map<const btCollisionObject*, btRigidBody*> m_copyOf;
    int m_skippedJoints = 0;
};

void BM_StressBulletStep(benchmark::State& state) {
    StressWorld stress;
    if (!stress.populated) {
        state.SkipWithError("the stress level did not load or populate");
        return;
    }
    GameRun& run = stress.run;
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(run.World());
    physics.SyncTransforms();
    PlainCopy plain(physics.Backend());
    if (plain.SkippedJoints() > 0) {
        state.SkipWithError("the stress world holds a kind of joint the plain copy does not make");
        return;
    }
    tolm::bench::TimeEach(state, kTimedFrames, "step failed", "slow_steps", [&](int) {
        plain.Step(kStep);
        return true;
    });
    state.counters["bodies"] = plain.Bodies();
    state.counters["joints"] = plain.Joints();
}

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_LevelLoad(benchmark::State& state) {
    GameRun run(kContent);
    GameController& game = run.Game();
    game.level.Value(kLongestLevel);
    std::vector<double> millis;
    double rssAfterTen = 0, rssAtEnd = 0;
    for (auto _ : state) {
        millis.clear();
        for (int i = 0; i < kReloads + 10; ++i) {
            const auto start = std::chrono::steady_clock::now();
            game.ReloadGame();
            const auto end = std::chrono::steady_clock::now();
            millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            run.World().Frame(1.0 / 60);  // the old level goes at the end of the frame
            if (i == 9) rssAfterTen = ResidentMegabytes();
        }
        rssAtEnd = ResidentMegabytes();
    }
    auto* level = LevelManager::Instance()->ActiveLevelData();
    if (!level || level->Id() != "Level12") {
        state.SkipWithError("the longest level did not load");
        return;
    }
    std::sort(millis.begin(), millis.end());
    state.counters["median_ms"] = millis[millis.size() / 2];
    state.counters["p99_ms"] = millis[millis.size() * 99 / 100];
    state.counters["max_ms"] = millis.back();
    state.counters["rss_after_10_mb"] = rssAfterTen;
    state.counters["rss_after_1010_mb"] = rssAtEnd;
    state.counters["rss_growth_pct"] = (rssAtEnd - rssAfterTen) / rssAfterTen * 100;
}

BENCHMARK(BM_StressFrame)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StressPhysicsStep)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StressBulletStep)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace game_bench

BENCHMARK_MAIN();
