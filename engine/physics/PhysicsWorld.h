#pragma once
// PhysicsWorld: the Bullet world of one engine World, and the queries on it.
//
// One per World: a WorldService, made on first use (PhysicsWorld::Of) with
// the settings of content/settings/physics.json and destroyed with its World,
// after every scene object. It takes part in the frame as a WorldSystem;
// each physics step
// (after every PhysicsStep callback):
//   1. bodies, colliders and joints added, removed or changed since the last
//      step are built; transforms written by code are pushed to their
//      bodies: a teleport for dynamic bodies, a kinematic move for kinematic
//      ones, a new pose for static colliders;
//   2. one Bullet step of the fixed step's length;
//   3. dynamic bodies write their poses back, parents before children;
//   4. contacts, gathered from the step, are compared with the last step's
//      and delivered: OnCollisionBegin / Stay / End and OnTriggerBegin /
//      Stay / End go to the components of each collider's object and of its
//      rigid body's object, enabled or not (the object must be active).
//      Handlers may destroy or disable anything.
//
// Queries see the poses of the last step, and objects added since; call
// SyncTransforms() first to see what code moved since.
//
// Determinism: no wall clock, the fixed step, and every list kept in a stable
// order, so the same scene and input give the same poses step by step.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btEmptyShape;
class btTransform;
struct btOverlapFilterCallback;

namespace engine {

class PhysicsWorld final : public WorldService, public WorldSystem {
public:
    // Rays longer than this are cut to it.
    static constexpr float kMaxRayDistance = 1e6f;

    // The physics world of `world`, made (with the content's settings) if it
    // has none yet.
    static PhysicsWorld& Of(World& world) { return world.Service<PhysicsWorld>(); }
    static PhysicsWorld& Current() { return Of(World::Current()); }

    ~PhysicsWorld() override;

    // --- settings ---
    // Fixed step, gravity, layer names and matrix, solver passes and sleeping
    // thresholds at once.
    void Apply(const PhysicsSettings& settings);
    Vector3 Gravity() const { return m_gravity; }
    void Gravity(const Vector3& g);
    // The game's gravity setting: x and y of the gravity; z is set to 0.
    Vector2 Gravity2D() const { return {m_gravity.x, m_gravity.y}; }
    void Gravity2D(const Vector2& g) { Gravity(Vector3(g, 0)); }
    // Whether objects on layers a and b touch (0..31, symmetric).
    bool LayersCollide(int a, int b) const;
    void LayersCollide(int a, int b, bool collide);

    // --- queries ---
    // The nearest collider along the ray on a layer of the mask; trigger
    // colliders only with hitTriggers. A zero direction hits nothing.
    std::optional<RayHit> CastRay(const Vector3& origin, const Vector3& direction, float maxDistance = kMaxRayDistance,
                                  LayerMask layerMask = kAllLayers, bool hitTriggers = false);
    // Every hit along the ray, nearest first.
    std::vector<RayHit> CastRayAll(const Vector3& origin, const Vector3& direction, float maxDistance = kMaxRayDistance,
                                   LayerMask layerMask = kAllLayers, bool hitTriggers = false);
    // The colliders overlapping a sphere, in creation order.
    std::vector<Collider*> CollidersInSphere(const Vector3& center, float radius, LayerMask layerMask = kAllLayers,
                                             bool hitTriggers = false);
    // Pushes what code wrote to transforms since the last step to the bodies
    // now (the step does this by itself).
    void SyncTransforms();

    // --- counts (tests, reports) ---
    int BodyCount() const { return static_cast<int>(m_bodies.size()); }
    int ColliderCount() const { return static_cast<int>(m_colliders.size()); }
    int JointCount() const { return static_cast<int>(m_joints.size()); }
    // What the Bullet world itself holds: collision objects (one per body,
    // whatever its colliders, and one per collider without a body) and
    // constraints. Changes reach it at the next step, which builds them; a
    // count that keeps rising over reloads while the ones above do not is an
    // object the engine lost track of. Constant time.
    int BackendObjectCount() const;
    int BackendConstraintCount() const;
    std::int64_t StepCount() const { return m_steps; }
    // The Bullet world itself, read-only: for benchmarks that copy the scene
    // into a plain Bullet world. Each collision object's user pointer is a
    // PhysicsTag.
    const btDiscreteDynamicsWorld& Backend() const { return *m_world; }

    void SimulatePhysics(double step) override;

private:
    friend class World;  // makes it
    friend class RigidBody;
    friend class Collider;
    friend class Joint;
    struct Filter;
    struct RayCollector;
    struct SphereCollector;

    // A touching pair of colliders, `a` the one made first.
    struct Touch {
        std::uint64_t key = 0;
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        std::uint32_t first = 0, count = 0;  // points, normals from b towards a
    };
    struct LastTouch {
        std::uint64_t key = 0;
        Ref<Collider> a, b;
        bool trigger = false;
    };
    // A touching pair of this step, during dispatch.
    struct Now {
        std::uint64_t key;
        Ref<Collider> a, b;
        bool trigger;
        std::size_t first, last;  // touches [first, last)
    };

    explicit PhysicsWorld(World& world);

    // Registration, from the components' OnEnable / OnDisable.
    void AddBody(RigidBody& body);
    void RemoveBody(RigidBody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);

    // Building.
    void FlushStructure();
    void MarkRebuild(RigidBody& body);
    void AssignOwner(Collider& collider);
    bool ChainChanged(const Collider& collider) const;
    void RebuildBody(RigidBody& body);
    void RebuildObject(Collider& collider);
    void TakeOut(RigidBody& body);
    void TakeOut(Collider& collider);
    void DropJointsOf(RigidBody& body);
    void DropConstraint(Joint& joint);
    void Connect(Joint& joint);
    void WakeTouching(const btCollisionObject& object);
    RigidBody* BodyOf(const SceneObject& object) const;

    // Syncing.
    void SyncAll();
    void SyncBody(RigidBody& body);
    void SyncCollider(Collider& collider);
    void Rebuild(Collider& collider, RigidBody* owner, bool inShape);
    void SyncJoint(Joint& joint);
    void PushPose(RigidBody& body, const Matrix4x4& world, bool teleport);
    // The Bullet body's pose for its object's world pose, and back.
    static btTransform BodyPose(const RigidBody& body, const Vector3& position, const Quaternion& rotation);
    static btTransform ObjectPose(const RigidBody& body);
    void ApplyLocks(RigidBody& body);
    void WriteBack();
    void Restore(RigidBody& body);
    float DampingFor(float drag) const;

    // Messages.
    void GatherContacts();
    void Dispatch();
    bool Silent(const Component& c);
    // Fills m_receivers with what may handle own's messages; false if nothing.
    bool CollectReceivers(const Collider& own);
    // The one collider a Bullet object stands for, or nullptr when it holds
    // several (a compound body's shapes).
    Collider* SoleCollider(const PhysicsTag& tag) const;
    // Whether CollectReceivers finds anything for it, looked at once a step.
    bool HasReceivers(Collider& collider);
    // To the components CollectReceivers found.
    void Deliver(Collider& own, Collider& other, bool trigger, int phase, std::span<const ContactPoint> contacts,
                 const Vector3& relativeVelocity);
    Collider* ColliderAt(const PhysicsTag& tag, int childIndex) const;

    World* m_owner;
    std::unique_ptr<btCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_broadphase;
    std::unique_ptr<btConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    std::unique_ptr<Filter> m_filter;
    std::unique_ptr<btEmptyShape> m_emptyShape;

    Vector3 m_gravity{0, -9.81f, 0};
    std::array<std::uint32_t, 32> m_collides;
    double m_step = 0.02;
    float m_sleepLinear = 0.8f, m_sleepAngular = 1.0f;

    // In registration order, which is the order everything is built and
    // synced in (so the same scene gives the same Bullet world).
    std::vector<RigidBody*> m_bodies;
    std::vector<Collider*> m_colliders;
    std::vector<Joint*> m_joints;
    std::unordered_map<const SceneObject*, RigidBody*> m_bodyByObject;
    bool m_structureDirty = false;

    std::vector<Touch> m_touches;
    std::vector<ContactPoint> m_points;
    std::vector<LastTouch> m_lastTouches;
    std::vector<ContactPoint> m_flipped;
    std::vector<Ref<Component>> m_receivers;
    std::vector<Now> m_now;
    std::vector<LastTouch> m_nextTouches;
    std::vector<ContactPoint> m_merged;
    // Per exact type seen: is it an engine component that handles no contact message?
    std::vector<std::pair<const std::type_info*, bool>> m_silentTypes;
    // A dynamic body's pose after the step, to be written to its transform.
    struct Write {
        RigidBody* body;
        Transform* transform;
        Vector3 position;
        Quaternion rotation;
        int depth;  // in the hierarchy
    };
    std::vector<Write> m_writes;
    std::vector<Write> m_writeScratch;
    std::vector<std::size_t> m_depthStarts;

    std::int64_t m_steps = 0;
    bool m_stepping = false;
    bool m_syncingForStep = false;  // the step's own sync: it updates awake bodies' bounds itself
};

}  // namespace engine
