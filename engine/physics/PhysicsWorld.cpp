#include "engine/physics/PhysicsWorld.h"

// Sections: the pair filter · settings · registration ·
// building · syncing before a step · the step · writing back ·
// contacts and messages · queries.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "engine/core/Layers.h"
#include "engine/core/LifecycleHooks.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"

namespace engine {

using namespace physics_detail;

LayerMask LayerMaskOf(std::initializer_list<std::string_view> names) {
    LayerMask mask = 0;
    for (std::string_view name : names) {
        // With "Default" as layer 0 and "Player" as layer 8 the mask is 1 | 256 = 257. If no name
        // is known the mask stays 0, which matches no collider in a query.
        if (std::optional<int> layer = Layers::FromName(name))
            mask |= 1u << *layer;
        else
            Log::Warning("LayerMaskOf: no layer is named \"" + std::string(name) + "\"");
    }
    return mask;
}

namespace {

// The cast is unchecked: it holds because AddBody and RebuildObject store a PhysicsTag there and
// nothing else. An object without one, like the probe of CollidersInSphere, gives nullptr, so
// callers test the result.
const PhysicsTag* TagOf(const btCollisionObject* o) { return static_cast<const PhysicsTag*>(o->getUserPointer()); }

// Compared as bytes, so a matrix holding NaN equals its own copy and does not count as moved at
// each step. The price is that 0 and −0 differ, which costs one needless update.
bool Same(const Matrix4x4& a, const Matrix4x4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// A NaN on any axis makes this false, so such a position counts as moved.
bool Near(const Vector3& a, const Vector3& b, float eps) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

// Scales differ when a shape built for one would visibly differ from the other's.
bool SameScale(const Vector3& a, const Vector3& b) {
    // The tolerance is absolute up to a scale of 1 and relative above it: 1e-6 at scale 0.5, but
    // 1e-4 at scale 100, where float rounding alone is larger than 1e-6.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-6f * std::max(1.0f, std::fabs(b[i]))) return false;
    return true;
}

// Cut to 32 bits so that the ids of two colliders fit side by side in one 64-bit touch key.
std::uint32_t Id(const Object& o) { return static_cast<std::uint32_t>(o.InstanceId()); }

std::string NameOf(const Component& c) {
    // Appended piece by piece: "'" + name + "'" trips a false -Wrestrict in GCC 12 at -O3.
    std::string out(1, '\'');
    out += c.Name();
    out += '\'';
    return out;
}

// Bullet's own setter keeps a kinematic body's previous pose as the start of
// its next move, which would fling it (and what it touches) across the gap.
void Teleport(btRigidBody& body, const btTransform& pose) {
    body.setCenterOfMassTransform(pose);
    // Has to come second: the setter above writes the interpolation pose as well, and would put
    // the old pose of a kinematic body back over this one.
    body.setInterpolationWorldTransform(pose);
}

}  // namespace

// --- the pair filter -------------------------------------------------------------------

// Decides which objects Bullet pairs up at all: layers by the matrix, and
// only pairs where something can happen (a contact to solve or a trigger to
// report).
struct PhysicsWorld::Filter : btOverlapFilterCallback {
    // Points at the world's own m_collides, so a new matrix is used for the next pair that forms
    // without setting the filter again.
    const std::array<std::uint32_t, 32>* collides = nullptr;

    // Bullet asks when the bounds of two objects start to overlap, not at each step. A change to
    // anything read here, such as a tag's layer, therefore needs the object taken out and added
    // again.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const PhysicsTag* a = TagOf(o0);
        const PhysicsTag* b = TagOf(o1);
        if (!a || !b) return false;
        if (a->body && a->body == b->body) return false;  // a body and its own triggers
        // Reading one row is enough because the matrix is symmetric. For layers 0 and 8 this tests
        // bit 8 (256) of row 0.
        if (!((*collides)[a->layer] & (1u << b->layer))) return false;
        if (a->trigger && b->trigger) return false;
        // Neither object can be pushed, so only a trigger gives the pair a purpose. A trigger
        // carried by a body still pairs with a static wall, since it is not fixed; a static
        // trigger and a static wall do not.
        if (o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) {
            if (!a->trigger && !b->trigger) return false;  // nothing to solve
            if (a->fixed && b->fixed) return false;        // neither ever moves into the other
        }
        return true;
    }
};

PhysicsWorld::PhysicsWorld(World& world) : m_owner(&world) {
    // Each layer touches each other one until Apply brings the real matrix; Apply compares against
    // this value to see whether anything must be put in again.
    m_collides.fill(0xFFFFFFFFu);
    m_config = std::make_unique<btDefaultCollisionConfiguration>();
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_config.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The Bullet world keeps plain pointers to the four parts made above, so they have to outlive
    // it; the destructor sees to that.
    m_world = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                        m_config.get());
    // Static colliders keep their bounds until they are moved (we update them then).
    m_world->setForceUpdateAllAabbs(false);
    m_filter = std::make_unique<Filter>();
    m_filter->collides = &m_collides;
    // With this callback set, Bullet asks it in place of comparing its own group and mask bits, so
    // the default groups given when objects are added have no effect on pairing.
    m_world->getPairCache()->setOverlapFilterCallback(m_filter.get());
    m_world->setGravity(ToBt(m_gravity));
    // Stands in for the shape of a body that has no colliders, since a Bullet body needs some
    // shape to point at.
    m_emptyShape = std::make_unique<btEmptyShape>();
    // DampingFor divides by m_step, so it needs a value even if a query builds bodies before the
    // first step. If the steps turn out to have another length, SyncBody works out the damping
    // again.
    m_step = world.GetClock().fixedDelta;

    world.AddSystem(*this);
    Apply(PhysicsSettings::FromContent());
}

PhysicsWorld::~PhysicsWorld() {
    // Constraints go before the bodies they refer to. Clearing m_world in each component makes a
    // later RemoveJoint, RemoveCollider or RemoveBody a no-op, as they compare it with their own
    // world first.
    for (Joint* j : m_joints) {
        DropConstraint(*j);
        j->m_world = nullptr;
    }
    for (Collider* c : m_colliders) {
        TakeOut(*c);
        c->m_world = nullptr;
        c->m_owner = nullptr;
    }
    for (RigidBody* b : m_bodies) {
        TakeOut(*b);
        b->m_world = nullptr;
    }
    m_owner->RemoveSystem(*this);
    // Reset by hand so that it goes while the dispatcher, broadphase, solver and filter it points
    // to still exist, whatever the order of the members.
    m_world.reset();
}

// --- settings ----------------------------------------------------------------------------

void PhysicsWorld::Apply(const PhysicsSettings& settings) {
    Layers::Reset();
    for (int i = 0; i < 32; ++i)
        if (!settings.layerNames[static_cast<std::size_t>(i)].empty())
            Layers::Name(i, settings.layerNames[static_cast<std::size_t>(i)]);
    m_owner->GetClock().fixedDelta = settings.fixedStep;
    Gravity(settings.gravity);
    m_world->getSolverInfo().m_numIterations = settings.solverIterations;
    if (settings.sleepLinearSpeed != m_sleepLinear || settings.sleepAngularSpeed != m_sleepAngular) {
        m_sleepLinear = settings.sleepLinearSpeed;
        m_sleepAngular = settings.sleepAngularSpeed;
        for (RigidBody* b : m_bodies)
            if (b->m_body) b->m_body->setSleepingThresholds(m_sleepLinear, m_sleepAngular);
    }
    if (m_collides != settings.collides) {
        m_collides = settings.collides;
        // Pairs are filtered when they form: put everything in again.
        for (RigidBody* b : m_bodies)
            if (b->m_inWorld) {
                TakeOut(*b);
                MarkRebuild(*b);
            }
        for (Collider* c : m_colliders)
            if (c->m_inWorld) {
                TakeOut(*c);
                c->m_rebuildObject = true;
                m_structureDirty = true;
            }
    }
}

void PhysicsWorld::Gravity(const Vector3& g) {
    if (!IsFinite(g)) {
        Log::Warning("PhysicsWorld: refused a non-finite gravity");
        return;
    }
    // An equal value returns before the loop, so setting the same gravity each frame does not keep
    // bodies awake.
    if (g == m_gravity) return;
    m_gravity = g;
    m_world->setGravity(ToBt(g));
    // Bullet gives the new gravity to awake bodies only; sleeping ones wake
    // up to feel it.
    for (RigidBody* b : m_bodies) {
        // Uses the applied flag, not useGravity: a change of useGravity that is still pending is
        // picked up by SyncBody, which rebuilds the body with the current m_gravity.
        if (!b->m_body || b->m_body->isStaticOrKinematicObject() || !b->m_appliedGravity) continue;
        b->m_body->setGravity(ToBt(g));
        if (b->m_inWorld) b->m_body->activate(true);
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (m_collides[static_cast<std::size_t>(a)] >> b) & 1u;
}

void PhysicsWorld::LayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning("PhysicsWorld::LayersCollide: layers must be 0..31, got " + std::to_string(a) + " and " +
                     std::to_string(b));
        return;
    }
    PhysicsSettings s;
    s.fixedStep = m_owner->GetClock().fixedDelta;
    s.gravity = m_gravity;
    s.solverIterations = m_world->getSolverInfo().m_numIterations;
    s.sleepLinearSpeed = m_sleepLinear;
    s.sleepAngularSpeed = m_sleepAngular;
    for (int i = 0; i < 32; ++i) s.layerNames[static_cast<std::size_t>(i)] = std::string(Layers::Name(i));
    s.collides = m_collides;
    auto set = [&](int x, int y) {
        if (collide)
            s.collides[static_cast<std::size_t>(x)] |= 1u << y;
        else
            s.collides[static_cast<std::size_t>(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    Apply(s);
}

// --- registration --------------------------------------------------------------------------

RigidBody* PhysicsWorld::BodyOf(const SceneObject& object) const {
    // Looks at this one object only; AssignOwner does the walk up through the parents. A body that
    // AddBody refused is not in the map and so is not found.
    auto it = m_bodyByObject.find(&object);
    return it == m_bodyByObject.end() ? nullptr : it->second;
}

void PhysicsWorld::AddBody(RigidBody& b) {
    if (b.m_world) return;
    SceneObject& host = b.Host();
    // The map holds one body per object. The refused one keeps m_world null, so RemoveBody ignores
    // it later.
    if (BodyOf(host)) {
        Log::Warning("RigidBody on " + NameOf(b) + ": the object already has a rigid body; this one is ignored");
        return;
    }
    // Made once and kept when the body leaves and comes back. Mass 1 and the empty shape only
    // satisfy the constructor; RebuildBody sets the real values. The tag is a member of the
    // component, so its address stays the same for as long as the body exists.
    if (!b.m_body) {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, m_emptyShape.get());
        b.m_body = std::make_unique<btRigidBody>(info);
        b.m_body->setUserPointer(&b.m_tag);
    }
    b.m_world = this;
    m_bodies.push_back(&b);
    m_bodyByObject[&host] = &b;
    // Nothing enters Bullet yet. The mark also sets m_structureDirty, which makes the next flush
    // look at the colliders flagged below.
    MarkRebuild(b);
    // Colliders below may belong to it now.
    for (Collider* c : host.GetAllInChildren<Collider>(true))
        if (c->m_world == this) c->m_ownerDirty = true;
}

void PhysicsWorld::RemoveBody(RigidBody& b) {
    if (b.m_world != this) return;
    TakeOut(b);
    // Covers both the colliders in the body's shape and the triggers it carries. With m_owner
    // cleared and m_ownerDirty set, the next flush gives each a body further up or makes it
    // static.
    for (Collider* c : m_colliders) {
        if (c->m_owner != &b) continue;
        TakeOut(*c);  // an attached trigger's object names this body
        c->m_owner = nullptr;
        c->m_ownerDirty = true;
    }
    b.m_shapes.clear();
    // The body must point at another shape before the compound is freed on the next line.
    b.m_body->setCollisionShape(m_emptyShape.get());
    b.m_compound.reset();
    std::erase(m_bodies, &b);
    auto it = m_bodyByObject.find(&b.Host());
    if (it != m_bodyByObject.end() && it->second == &b) m_bodyByObject.erase(it);
    b.m_world = nullptr;
    // The Bullet body keeps its old mass, pose and flags, so it has to be built afresh if it is
    // added again.
    b.m_rebuild = true;
    m_structureDirty = true;
}

// Only registers the collider. AssignOwner decides at the next flush whether it joins a body's
// shape or gets a Bullet object of its own.
void PhysicsWorld::AddCollider(Collider& c) {
    if (c.m_world) return;
    c.m_world = this;
    c.m_ownerDirty = true;
    m_colliders.push_back(&c);
    m_structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (c.m_world != this) return;
    if (RigidBody* owner = c.m_owner) {
        auto it = std::find(owner->m_shapes.begin(), owner->m_shapes.end(), &c);
        if (it != owner->m_shapes.end()) {
            // Out of Bullet while the shape it holds is still alive.
            TakeOut(*owner);
            owner->m_shapes.erase(it);
            // The Bullet body still points at the shape it had. It must stay out of the world
            // until RebuildBody gives it a new one, as the removed collider may free its shape
            // soon after this call.
            MarkRebuild(*owner);
        }
    }
    // Does something only for a trigger or a static collider, which has its own object; for a part
    // of a body's shape m_inWorld is false.
    TakeOut(c);
    std::erase(m_colliders, &c);
    c.m_world = nullptr;
    c.m_owner = nullptr;
    c.m_ownerDirty = true;
}

// The constraint is made by Connect during a flush, as the bodies it needs may not be registered
// yet.
void PhysicsWorld::AddJoint(Joint& j) {
    if (j.m_world) return;
    j.m_world = this;
    m_joints.push_back(&j);
    m_structureDirty = true;
}

void PhysicsWorld::RemoveJoint(Joint& j) {
    if (j.m_world != this) return;
    DropConstraint(j);
    std::erase(m_joints, &j);
    j.m_world = nullptr;
}

// --- building ---------------------------------------------------------------------------------

void PhysicsWorld::MarkRebuild(RigidBody& b) {
    b.m_rebuild = true;
    m_structureDirty = true;
}

// Harmless to call twice. Joints go first because a constraint must not outlast its body in the
// world, and neighbours are woken before the removal because that also drops the contact pairs
// WakeTouching searches. The body is not marked for rebuilding: a caller that wants it back calls
// MarkRebuild.
void PhysicsWorld::TakeOut(RigidBody& b) {
    if (!b.m_inWorld) return;
    DropJointsOf(b);
    WakeTouching(*b.m_body);
    m_world->removeRigidBody(b.m_body.get());
    b.m_inWorld = false;
}

void PhysicsWorld::TakeOut(Collider& c) {
    if (!c.m_inWorld) return;
    // Before the removal for the same reason as with a body: afterwards no contact pair would name
    // the object.
    WakeTouching(*c.m_object);
    m_world->removeCollisionObject(c.m_object.get());
    c.m_inWorld = false;
}

// A constraint is made only between bodies in the world, and m_a and m_b are set only while it
// exists, so these two fields find each one that has to go. The list itself is not changed on the
// way.
void PhysicsWorld::DropJointsOf(RigidBody& b) {
    for (Joint* j : m_joints)
        if (j->m_a == &b || j->m_b == &b) DropConstraint(*j);
}

// m_framesValid is left as it is, so a joint dropped only because a body is rebuilt comes back
// with its old rest pose. SyncJoint clears it when the rest pose should be taken anew.
void PhysicsWorld::DropConstraint(Joint& j) {
    if (j.m_constraint) {
        m_world->removeConstraint(j.m_constraint.get());
        j.m_constraint.reset();
        m_structureDirty = true;  // to connect again when it can
    }
    j.m_a = j.m_b = nullptr;
}

// Bodies asleep against something that goes away (or moves) would hang in
// the air; they wake up instead.
void PhysicsWorld::WakeTouching(const btCollisionObject& object) {
    // Goes through the contact pairs of the whole world, so the cost grows with their number. A
    // pair counts even with no contact point in it: overlapping bounds are enough to wake the
    // other side.
    const int n = m_dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* other = nullptr;
        if (m->getBody0() == &object)
            other = m->getBody1();
        else if (m->getBody1() == &object)
            other = m->getBody0();
        if (other && !other->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(other)->activate(true);
    }
}

void PhysicsWorld::FlushStructure() {
    // Makes the call almost free when nothing has changed, so each query can afford it.
    if (!m_structureDirty) return;
    m_structureDirty = false;
    // Owners come first: this fills the shape lists of the bodies and marks the bodies and objects
    // that the next two loops build.
    for (Collider* c : m_colliders)
        if (c->m_ownerDirty) AssignOwner(*c);
    for (RigidBody* b : m_bodies)
        if (b->m_rebuild) RebuildBody(*b);
    for (Collider* c : m_colliders)
        if (c->m_rebuildObject) RebuildObject(*c);
    // Joints come last, since Connect needs both bodies in the world at their current poses. This
    // also brings back joints that were dropped when RebuildBody took a body out.
    for (Joint* j : m_joints)
        if (!j->m_constraint) Connect(*j);
    // Joints that cannot connect yet wait for the next change; building never
    // leaves anything else dirty.
    m_structureDirty = false;
}

// Finds the nearest body at or above the collider's object, then moves the collider to where it
// belongs: into that body's shape, or to an object of its own for triggers and static colliders.
// It changes lists and marks only; the loops that follow in FlushStructure do the building.
void PhysicsWorld::AssignOwner(Collider& c) {
    c.m_ownerDirty = false;
    RigidBody* owner = nullptr;
    c.m_chain.clear();
    // The chain records the transforms passed above the collider's own, the owner's included. A
    // collider on a hand, under an arm, under a player with the body gives {arm, player}; with the
    // body on the hand itself the chain is empty.
    for (SceneObject* o = &c.Host(); o; o = o->Parent()) {
        if (o != &c.Host()) c.m_chain.push_back(&o->GetTransform());
        if ((owner = BodyOf(*o))) break;
    }
    // A trigger keeps its own object even below a body, because Bullet's flag for no contact
    // response covers a whole object and not one child of a compound.
    const bool wantsShape = owner && !c.isTrigger;
    RigidBody* old = c.m_owner;
    auto in = old ? std::find(old->m_shapes.begin(), old->m_shapes.end(), &c) : std::vector<Collider*>::iterator();
    const bool inShape = old && in != old->m_shapes.end();
    // Besides owner and kind, the collider must really be in place or waiting to be built. After
    // RemoveBody a collider can have no owner both before and now, yet be nowhere in Bullet; the
    // last test catches that.
    const bool same = owner == old && c.m_appliedTrigger == c.isTrigger &&
                      (wantsShape ? inShape : (c.m_inWorld || c.m_rebuildObject));
    if (same) return;

    if (inShape) {
        // The list is changed only while the body is out of Bullet, because ColliderAt uses a
        // compound's child index as an index into m_shapes.
        TakeOut(*old);
        old->m_shapes.erase(in);
        MarkRebuild(*old);
    }
    TakeOut(c);
    // A build still pending from an earlier placement is cancelled; otherwise a collider that now
    // joins a body's shape would also get an object of its own.
    c.m_rebuildObject = false;
    c.m_owner = owner;
    c.m_appliedTrigger = c.isTrigger;
    if (wantsShape) {
        TakeOut(*owner);
        owner->m_shapes.push_back(&c);
        MarkRebuild(*owner);
    } else {
        c.m_rebuildObject = true;
    }
}

// Compares today's parents with the recorded chain, pointer by pointer. For an owned collider it
// stops at the owner, since parents above the body do not matter. It does not notice a body added
// to an object in the chain; AddBody flags the colliders below for that.
bool PhysicsWorld::ChainChanged(const Collider& c) const {
    const Transform* t = c.HostTransform().Parent();
    for (const Transform* expected : c.m_chain) {
        if (t != expected) return true;
        t = t->Parent();
    }
    // A static collider's chain ends at its root, which must still be one.
    return !c.m_owner && t != nullptr;
}

void PhysicsWorld::RebuildBody(RigidBody& b) {
    TakeOut(b);
    b.m_rebuild = false;
    Transform& t = b.HostTransform();
    const Matrix4x4 world = t.LocalToWorld();
    const Vector3 position = world.GetPosition();
    const Quaternion rotation = t.Rotation();
    const Quaternion inverse = Quaternion::Inverse(rotation);
    const Vector3 scale = Abs(t.WorldScale());
    btRigidBody& body = *b.m_body;

    // The shape: the one collider itself, or a compound of them all.
    for (Collider* c : b.m_shapes) {
        Transform& ct = c->HostTransform();
        const Matrix4x4 cw = &ct == &t ? world : ct.LocalToWorld();
        const Vector3 cs = &ct == &t ? scale : Abs(ct.WorldScale());
        if (!c->m_shape || c->KeyChanged() || !SameScale(cs, c->m_scale)) c->BuildShape(cs);
        c->m_childPosition = inverse * (cw.MultiplyPoint3x4(c->m_center) - position);
        c->m_childRotation = &ct == &t ? Quaternion::identity : (inverse * ct.Rotation()).Normalized();
        c->m_seen = cw;
    }
    btCollisionShape* shape = m_emptyShape.get();
    b.m_compound.reset();
    b.m_shapePosition = Vector3::zero;
    b.m_shapeRotation = Quaternion::identity;
    if (b.m_shapes.size() == 1) {
        // Bullet gets the collider's shape itself, the body at its centre:
        // a compound of one child costs more in every pair test.
        shape = b.m_shapes[0]->m_shape.get();
        b.m_shapePosition = b.m_shapes[0]->m_childPosition;
        b.m_shapeRotation = b.m_shapes[0]->m_childRotation;
    } else if (!b.m_shapes.empty()) {
        b.m_compound = std::make_unique<btCompoundShape>(b.m_shapes.size() > 4, static_cast<int>(b.m_shapes.size()));
        for (Collider* c : b.m_shapes)
            b.m_compound->addChildShape(ToBt(c->m_childPosition, c->m_childRotation), c->m_shape.get());
        shape = b.m_compound.get();
    }
    b.m_shapeOffset = b.m_shapePosition != Vector3::zero || b.m_shapeRotation != Quaternion::identity;
    body.setCollisionShape(shape);

    // Mass, kind, damping and gravity.
    b.m_appliedMass = b.mass;
    b.m_appliedKinematic = b.isKinematic;
    b.m_appliedGravity = b.useGravity;
    float mass = b.mass;
    if (!std::isfinite(mass) || mass <= 0) {
        if (!(b.m_warned & RigidBody::kWarnMass))
            Log::Warning("RigidBody on " + NameOf(b) + ": mass must be a positive number; 1 is used");
        b.m_warned |= RigidBody::kWarnMass;
        mass = 1;
    }
    int flags =
            body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.isKinematic) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        if (shape != m_emptyShape.get())
            shape->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (mass / 6);  // a unit cube's
        body.setMassProps(mass, inertia);
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
        body.setSleepingThresholds(m_sleepLinear, m_sleepAngular);
    }
    // Continuous collision: a body can only pass through a wall between two
    // steps when it moves further than its own smallest extent in one, so
    // one that does is swept (as a sphere a little smaller than it) along
    // its motion and stopped at the first thing it would hit. Slower bodies
    // skip the sweep and the predictive contacts it adds.
    float sweep = 0;
    if (!b.isKinematic && shape != m_emptyShape.get()) {
        btVector3 low, high;
        shape->getAabb(btTransform::getIdentity(), low, high);
        const btVector3 half = (high - low) * 0.5f;
        sweep = std::min({half.x(), half.y(), half.z()});
        if (!std::isfinite(sweep) || sweep <= 0) sweep = 0;
    }
    body.setCcdMotionThreshold(2 * sweep);
    body.setCcdSweptSphereRadius(sweep * 0.8f);
    b.m_appliedDrag = b.drag;
    b.m_appliedAngularDrag = b.angularDrag;
    b.m_appliedStep = static_cast<float>(m_step);
    body.setDamping(DampingFor(b.drag), DampingFor(b.angularDrag));
    if (b.useGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(m_gravity));
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    Teleport(body, BodyPose(b, position, rotation));
    ApplyLocks(b);

    b.m_tag = {&b, nullptr, static_cast<std::uint8_t>(b.Host().Layer()), false, false};
    m_world->addRigidBody(&body);
    b.m_inWorld = true;
    b.m_seen = world;
    b.m_scale = scale;
}

// Builds the separate Bullet object of a static collider or a trigger. The btCollisionObject is
// made once and used again, so its user pointer stays set.
void PhysicsWorld::RebuildObject(Collider& c) {
    TakeOut(c);
    c.m_rebuildObject = false;
    Transform& t = c.HostTransform();
    const Matrix4x4 world = t.LocalToWorld();
    const Vector3 scale = Abs(t.WorldScale());
    if (!c.m_shape || c.KeyChanged() || !SameScale(scale, c.m_scale)) c.BuildShape(scale);
    if (!c.m_object) {
        c.m_object = std::make_unique<btCollisionObject>();
        c.m_object->setUserPointer(&c.m_tag);
    }
    btCollisionObject& object = *c.m_object;
    object.setCollisionShape(c.m_shape.get());
    const bool attached = c.m_owner != nullptr;
    // A trigger carried by a body moves with it, which makes it kinematic for Bullet; a collider
    // without a body is static.
    int flags = attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object.setCollisionFlags(flags);
    // The centre goes through the full matrix, so scale and parents move it, while the object's
    // pose holds position and rotation only: the shape was built at its scaled size.
    object.setWorldTransform(ToBt(world.MultiplyPoint3x4(c.m_center), t.Rotation()));
    object.setInterpolationWorldTransform(object.getWorldTransform());
    // Static objects sleep so that resting bodies do not keep testing them;
    // awake bodies still do.
    object.forceActivationState(attached ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    // Naming the owner here lets the filter keep a body apart from its own triggers. As with
    // bodies, the tag must be complete before the object is added.
    c.m_tag = {c.m_owner, &c, static_cast<std::uint8_t>(c.Host().Layer()), c.isTrigger, !attached};
    m_world->addCollisionObject(&object);
    c.m_inWorld = true;
    c.m_seen = world;
}

namespace {

// A non-finite frame or limit would turn both bodies' poses to NaN in the
// step, which puts them back and stops them at every step after: such
// values are refused, and the joint keeps the frame and limits it had.
bool FiniteFrame(const Vector3& anchor, const Vector3& axis, const Vector3& second) {
    return IsFinite(anchor) && IsFinite(axis) && IsFinite(second);
}
bool FiniteLimits(const std::array<float, 4>& key) {
    return std::all_of(key.begin(), key.end(), [](float v) { return std::isfinite(v); });
}

}  // namespace

void PhysicsWorld::Connect(Joint& j) {
    if (j.m_constraint || j.m_world != this) return;
    auto warnOnce = [&](const std::string& what) {
        if (!j.m_warned) Log::Warning(std::string(j.GetType().Name()) + " on " + NameOf(j) + ": " + what);
        j.m_warned = true;
    };
    RigidBody* a = BodyOf(j.Host());
    if (!a) {
        warnOnce("its object has no rigid body; the joint waits for one");
        return;
    }
    RigidBody* b = nullptr;
    if (!j.otherBody.IsNone()) {
        b = j.otherBody.Get();
        if (b == a) {
            warnOnce("it joins its body to itself; the joint does nothing");
            return;
        }
        if (!b || b->m_world != this || !b->m_inWorld) return;  // waits for the other body
    }
    if (!a->m_inWorld) return;
    const bool finiteFrame = FiniteFrame(j.anchor, j.axis, j.SecondAxis());
    if ((!finiteFrame && !j.m_framesValid) || !FiniteLimits(j.LimitKey())) {
        warnOnce("refused a non-finite anchor, axis or limit; the joint waits for finite ones");
        return;
    }
    j.m_warned = false;

    const std::uint64_t other = b ? static_cast<std::uint64_t>(b->InstanceId()) : 0;
    if (!j.m_framesValid ||
        (finiteFrame &&
         (j.anchor != j.m_appliedAnchor || j.axis != j.m_appliedAxis || j.SecondAxis() != j.m_appliedSecond)) ||
        other != j.m_appliedOther) {
        // The rest pose is the pose the bodies have now.
        Transform& t = j.HostTransform();
        btTransform frame = ToBt(t.TransformPoint(j.anchor), (t.Rotation() * j.FrameRotation()).Normalized());
        btTransform inA = ObjectPose(*a).inverse() * frame;
        btTransform inB = b ? ObjectPose(*b).inverse() * frame : frame;
        j.m_inA = {FromBt(inA.getOrigin()), FromBt(inA.getRotation())};
        j.m_inB = {FromBt(inB.getOrigin()), FromBt(inB.getRotation())};
        j.m_framesValid = true;
        j.m_appliedAnchor = j.anchor;
        j.m_appliedAxis = j.axis;
        j.m_appliedSecond = j.SecondAxis();
        j.m_appliedOther = other;
    }
    // Kept in the objects' frames, given in the Bullet bodies' (which sit at
    // their shapes' centres).
    auto inBody = [](const RigidBody* body, const Joint::Frame& f) -> Joint::Frame {
        if (!body || !body->m_shapeOffset) return f;
        const btTransform t =
                ToBt(body->m_shapePosition, body->m_shapeRotation).inverse() * ToBt(f.position, f.rotation);
        return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
    };
    j.m_constraint = j.Make(*a->m_body, b ? *b->m_body : btTypedConstraint::getFixedBody(), inBody(a, j.m_inA),
                            inBody(b, j.m_inB));
    j.m_appliedLimits = j.LimitKey();
    j.m_appliedCollide = j.bodiesCollide;
    m_world->addConstraint(j.m_constraint.get(), !j.bodiesCollide);
    j.m_a = a;
    j.m_b = b;
}

// --- syncing before a step ----------------------------------------------------------------------

float PhysicsWorld::DampingFor(float drag) const {
    // Bullet scales velocity by (1 − d)^step each step; this d makes that
    // 1 / (1 + drag × step), which has no upper bound on drag.
    if (!(drag > 0) || !std::isfinite(drag)) return 0;
    // With drag 1 and a step of 0.02, d = 1 − 1.02^−50 ≈ 0.628, and Bullet's (1 − 0.628)^0.02 ≈
    // 0.980 equals 1 / 1.02. The result depends on the step length, so it must be worked out again
    // when that changes.
    double d = 1 - std::pow(1 + drag * m_step, -1 / m_step);
    return static_cast<float>(std::clamp(d, 0.0, 1.0));
}

btTransform PhysicsWorld::BodyPose(const RigidBody& b, const Vector3& position, const Quaternion& rotation) {
    btTransform pose = ToBt(position, rotation);
    if (b.m_shapeOffset) pose = pose * ToBt(b.m_shapePosition, b.m_shapeRotation);
    return pose;
}

btTransform PhysicsWorld::ObjectPose(const RigidBody& b) {
    const btTransform& pose = b.m_body->getWorldTransform();
    if (!b.m_shapeOffset) return pose;
    return pose * ToBt(b.m_shapePosition, b.m_shapeRotation).inverse();
}

void PhysicsWorld::PushPose(RigidBody& b, const Matrix4x4& world, bool teleport) {
    btRigidBody& body = *b.m_body;
    btTransform pose = BodyPose(b, world.GetPosition(), b.HostTransform().Rotation());
    if (teleport) {
        Teleport(body, pose);
        body.activate();
    } else {
        // Bullet derives the kinematic velocity from the last pose to this one.
        body.setWorldTransform(pose);
    }
    // The step itself updates the bounds of every awake body (as this one
    // is now); a query before it needs them at once.
    if (!m_syncingForStep) m_world->updateSingleAabb(&body);
    b.m_seen = world;
}

void PhysicsWorld::SyncBody(RigidBody& b) {
    if (!b.m_inWorld) return;
    btRigidBody& body = *b.m_body;
    if (b.isKinematic != b.m_appliedKinematic || b.useGravity != b.m_appliedGravity ||
        std::memcmp(&b.mass, &b.m_appliedMass, sizeof b.mass) != 0 || b.Host().Layer() != b.m_tag.layer) {
        TakeOut(b);
        MarkRebuild(b);
        return;
    }
    if (std::memcmp(&b.drag, &b.m_appliedDrag, sizeof(float)) != 0 ||
        std::memcmp(&b.angularDrag, &b.m_appliedAngularDrag, sizeof(float)) != 0 ||
        b.m_appliedStep != static_cast<float>(m_step)) {
        b.m_appliedDrag = b.drag;
        b.m_appliedAngularDrag = b.angularDrag;
        b.m_appliedStep = static_cast<float>(m_step);
        body.setDamping(DampingFor(b.drag), DampingFor(b.angularDrag));
    }
    ApplyLocks(b);
    // An impulse far off the centre of a light body can spin it at thousands
    // of radians a second, which no joint holds; the cap keeps ragdolls whole.
    if (!b.m_appliedKinematic && b.maxAngularVelocity >= 0) {
        const btVector3 w = body.getAngularVelocity();
        const btScalar len = w.length();
        if (len > b.maxAngularVelocity) body.setAngularVelocity(w * (b.maxAngularVelocity / len));
    }
    Transform& t = b.HostTransform();
    const Matrix4x4 world = t.LocalToWorld();
    if (Same(world, b.m_seen)) return;
    if (!SameScale(Abs(t.WorldScale()), b.m_scale)) {
        TakeOut(b);
        MarkRebuild(b);
        return;
    }
    PushPose(b, world, !b.m_appliedKinematic);
}

// The solver's factors: 0 on a locked axis, so that nothing within the step
// moves the body along it; what it already moves at there is dropped.
void PhysicsWorld::ApplyLocks(RigidBody& b) {
    btRigidBody& body = *b.m_body;
    const AxisLock& p = b.lockPosition;
    const AxisLock& r = b.lockRotation;
    const auto locks = static_cast<std::uint8_t>(p.x | p.y << 1 | p.z << 2 | r.x << 3 | r.y << 4 | r.z << 5);
    if (locks != b.m_appliedLocks) {
        b.m_appliedLocks = locks;
        body.setLinearFactor(btVector3(p.x ? 0 : 1, p.y ? 0 : 1, p.z ? 0 : 1));
        body.setAngularFactor(btVector3(r.x ? 0 : 1, r.y ? 0 : 1, r.z ? 0 : 1));
    }
    if (locks == 0 || b.m_appliedKinematic) return;
    body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
    body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
}

// A collider whose shape or layer changed: its body's shape is made again, or
// its own object when it has none (or is a trigger).
void PhysicsWorld::Rebuild(Collider& c, RigidBody* owner, bool inShape) {
    // The owner is used only when inShape is true and may be null otherwise. A collider that is in
    // neither place is already waiting for a flush.
    if (inShape) {
        TakeOut(*owner);
        MarkRebuild(*owner);
    } else if (c.m_inWorld) {
        TakeOut(c);
        c.m_rebuildObject = true;
        m_structureDirty = true;
    }
}

void PhysicsWorld::SyncCollider(Collider& c) {
    if (c.isTrigger != c.m_appliedTrigger || ChainChanged(c)) {
        c.m_ownerDirty = true;
        m_structureDirty = true;
        return;
    }
    RigidBody* owner = c.m_owner;
    const bool inShape = owner && !c.isTrigger;
    if (c.KeyChanged()) {
        Rebuild(c, owner, inShape);
        return;
    }
    if (c.m_inWorld && c.Host().Layer() != c.m_tag.layer) {
        Rebuild(c, nullptr, false);
        return;
    }
    if (inShape && &c.Host() == &owner->Host()) return;  // moves with its body, scale checked there
    Transform& t = c.HostTransform();
    const Matrix4x4 world = t.LocalToWorld();
    if (Same(world, c.m_seen)) return;
    if (!SameScale(Abs(t.WorldScale()), c.m_scale)) {
        Rebuild(c, owner, inShape);
        return;
    }
    c.m_seen = world;
    if (c.m_inWorld) {
        btCollisionObject& object = *c.m_object;
        object.setWorldTransform(ToBt(world.MultiplyPoint3x4(c.m_center), t.Rotation()));
        if (c.m_tag.fixed) WakeTouching(object);
        m_world->updateSingleAabb(&object);
    } else if (inShape && owner->m_inWorld) {
        // A collider on a descendant: has it moved relative to its body?
        Transform& bt = owner->HostTransform();
        const Quaternion inverse = Quaternion::Inverse(bt.Rotation());
        const Vector3 position = inverse * (world.MultiplyPoint3x4(c.m_center) - bt.Position());
        const Quaternion rotation = (inverse * t.Rotation()).Normalized();
        if (Near(position, c.m_childPosition, 1e-5f) && Approximately(rotation, c.m_childRotation, 1e-5f)) return;
        c.m_childPosition = position;
        c.m_childRotation = rotation;
        if (!owner->m_compound) {
            // The body sits at this collider's centre: it is placed anew.
            TakeOut(*owner);
            MarkRebuild(*owner);
            return;
        }
        auto index = std::find(owner->m_shapes.begin(), owner->m_shapes.end(), &c) - owner->m_shapes.begin();
        owner->m_compound->updateChildTransform(static_cast<int>(index), ToBt(position, rotation), true);
        m_world->updateSingleAabb(owner->m_body.get());
        owner->m_body->activate();
    }
}

void PhysicsWorld::SyncJoint(Joint& j) {
    // A joint without a constraint is looked at by Connect instead, in the flush that ends
    // SyncAll.
    if (!j.m_constraint) return;
    // An id of 0 stands for the world on both sides. Ids are compared so that a reference to a
    // body that is gone needs no look at the body.
    const std::uint64_t other = j.otherBody.IsNone() ? 0 : static_cast<std::uint64_t>(j.otherBody.Id());
    const std::uint64_t appliedOther = j.m_b ? static_cast<std::uint64_t>(Ref<RigidBody>(j.m_b).Id()) : 0;
    const bool finiteFrame = FiniteFrame(j.anchor, j.axis, j.SecondAxis());
    const bool finiteLimits = FiniteLimits(j.LimitKey());
    if ((!finiteFrame || !finiteLimits) && !j.m_warned) {
        Log::Warning(std::string(j.GetType().Name()) + " on " + NameOf(j) +
                     ": refused a non-finite anchor, axis or limit; the joint keeps its last ones");
        j.m_warned = true;
    }
    if ((finiteFrame &&
         (j.anchor != j.m_appliedAnchor || j.axis != j.m_appliedAxis || j.SecondAxis() != j.m_appliedSecond)) ||
        other != appliedOther) {
        DropConstraint(j);
        // The joint takes a new rest pose from where the bodies are when Connect runs next.
        j.m_framesValid = false;
    } else if (j.bodiesCollide != j.m_appliedCollide) {
        // Bullet takes this choice only when a constraint is added, so it is made again, with its
        // frames kept.
        DropConstraint(j);
    } else if (finiteLimits && j.LimitKey() != j.m_appliedLimits) {
        j.m_appliedLimits = j.LimitKey();
        // Limits can change on the live constraint, so neither the rest pose nor the solver's
        // state is lost.
        j.ApplyLimits(*j.m_constraint);
    }
}

void PhysicsWorld::SyncAll() {
    // Flushing first gives the checks below built objects to compare with; flushing again at the
    // end builds what they took out. Bodies come before colliders, and joints last, since
    // rebuilding a body drops its joints.
    FlushStructure();
    for (RigidBody* b : m_bodies) SyncBody(*b);
    for (Collider* c : m_colliders) SyncCollider(*c);
    for (Joint* j : m_joints) SyncJoint(*j);
    FlushStructure();
}

// For code that moved transforms and wants a query to see it before the next step.
void PhysicsWorld::SyncTransforms() { SyncAll(); }

int PhysicsWorld::BackendObjectCount() const { return m_world->getNumCollisionObjects(); }

int PhysicsWorld::BackendConstraintCount() const { return m_world->getNumConstraints(); }

// --- the step --------------------------------------------------------------------------------

void PhysicsWorld::SimulatePhysics(double step) {
    if (m_stepping) {
        Log::Error("PhysicsWorld: a physics step was started from inside another; it is skipped");
        return;
    }
    if (!(step > 0) || !std::isfinite(step)) return;
    m_stepping = true;
    m_step = step;
    m_syncingForStep = true;
    SyncAll();
    m_syncingForStep = false;
    for (RigidBody* b : m_bodies) {
        b->m_wasActive = b->m_body->isActive();
        b->m_stepVelocity = FromBt(b->m_body->getLinearVelocity());
    }
    m_world->stepSimulation(static_cast<btScalar>(step), 0, static_cast<btScalar>(step));
    ++m_steps;
    WriteBack();
    GatherContacts();
    m_stepping = false;
    Dispatch();
}

// --- writing back -------------------------------------------------------------------------------

void PhysicsWorld::Restore(RigidBody& b) {
    btRigidBody& body = *b.m_body;
    Transform& t = b.HostTransform();
    Teleport(body, BodyPose(b, t.Position(), t.Rotation()));
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    body.forceActivationState(ACTIVE_TAG);
    m_world->updateSingleAabb(&body);
    b.m_seen = t.LocalToWorld();
}

void PhysicsWorld::WriteBack() {
    // One look at each Bullet body: what the writes need is copied out, so
    // they touch only the transforms.
    m_writes.clear();
    int maxDepth = 0;
    for (RigidBody* b : m_bodies) {
        if (!b->m_inWorld || b->m_appliedKinematic) continue;
        btRigidBody& body = *b->m_body;
        if (body.getActivationState() == DISABLE_SIMULATION) {
            // Bullet drops a body whose bounds grow too large (a huge speed
            // or size) without a word.
            if (!(b->m_warned & RigidBody::kWarnBounds))
                Log::Error("RigidBody on " + NameOf(*b) +
                           ": its bounds grew past the physics world's limit; it is put back at its last pose and "
                           "stopped");
            b->m_warned |= RigidBody::kWarnBounds;
            Restore(*b);
            continue;
        }
        if (!Finite(body.getWorldTransform()) || !Finite(body.getLinearVelocity()) ||
            !Finite(body.getAngularVelocity())) {
            if (!(b->m_warned & RigidBody::kWarnPose))
                Log::Warning("RigidBody on " + NameOf(*b) +
                             ": the step gave it a non-finite pose or velocity; it is put back at its last finite pose "
                             "and stopped");
            b->m_warned |= RigidBody::kWarnPose;
            Restore(*b);
            continue;
        }
        // A body that fell asleep in this step still moved in it.
        if (!b->m_wasActive && !body.isActive()) continue;
        Transform& t = b->HostTransform();
        int depth = 0;
        for (const Transform* p = t.Parent(); p; p = p->Parent()) ++depth;
        maxDepth = std::max(maxDepth, depth);
        const btTransform w = ObjectPose(*b);
        m_writes.push_back({b, &t, FromBt(w.getOrigin()), FromBt(w.getRotation()), depth});
    }
    // Parents before children: a child's world pose is relative to its
    // parent's. A counting sort by depth keeps registration order within a
    // depth, as a stable sort would.
    if (maxDepth > 0) {
        m_depthStarts.assign(static_cast<std::size_t>(maxDepth) + 2, 0);
        for (const Write& w : m_writes) ++m_depthStarts[static_cast<std::size_t>(w.depth) + 1];
        for (std::size_t d = 1; d < m_depthStarts.size(); ++d) m_depthStarts[d] += m_depthStarts[d - 1];
        m_writeScratch.resize(m_writes.size());
        for (const Write& w : m_writes) m_writeScratch[m_depthStarts[static_cast<std::size_t>(w.depth)]++] = w;
        m_writes.swap(m_writeScratch);
    }
    for (const Write& w : m_writes) {
        Transform& t = *w.transform;
        // A root's world pose is its local pose: one write, the same values.
        if (!t.Parent() && IsFinite(w.position) && IsFinite(w.rotation))
            t.SetLocalPose(w.position, w.rotation, t.LocalScale());
        else
            t.SetPositionAndRotation(w.position, w.rotation);
        // Final already: every body above it was written before it.
        w.body->m_seen = t.LocalToWorld();
    }
}

// --- contacts and messages ------------------------------------------------------------------------

Collider* PhysicsWorld::ColliderAt(const PhysicsTag& tag, int childIndex) const {
    // Turns what Bullet hit into the collider behind it: the object's own, the single one of a
    // body without a compound, or the compound's child by index. An index outside the list gives
    // nullptr, and callers drop the hit.
    if (tag.collider) return tag.collider;
    const RigidBody* b = tag.body;
    if (!b || b->m_shapes.empty()) return nullptr;
    if (!b->m_compound) return b->m_shapes[0];
    if (childIndex < 0 || childIndex >= static_cast<int>(b->m_shapes.size())) return nullptr;
    return b->m_shapes[static_cast<std::size_t>(childIndex)];
}

Collider* PhysicsWorld::SoleCollider(const PhysicsTag& tag) const {
    if (tag.collider) return tag.collider;
    const RigidBody* b = tag.body;
    return b && !b->m_compound && b->m_shapes.size() == 1 ? b->m_shapes[0] : nullptr;
}

void PhysicsWorld::GatherContacts() {
    m_touches.clear();
    m_points.clear();
    const int n = m_dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        const PhysicsTag* t0 = TagOf(m->getBody0());
        const PhysicsTag* t1 = TagOf(m->getBody1());
        if (!t0 || !t1) continue;
        // With one collider a side (most bodies), whether anything hears the
        // pair is known before its points are looked at.
        Collider* sole0 = SoleCollider(*t0);
        Collider* sole1 = SoleCollider(*t1);
        if (sole0 && sole1 && !HasReceivers(*sole0) && !HasReceivers(*sole1)) continue;
        const bool trigger = t0->trigger || t1->trigger;
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            // A trigger holds what overlaps it; a collision also what rests
            // within Bullet's contact margin, so resting bodies do not flicker.
            if (trigger && p.getDistance() > 0) continue;
            Collider* c0 = ColliderAt(*t0, p.m_index0);
            Collider* c1 = ColliderAt(*t1, p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // A pair nothing on either side would hear is not gathered.
            if (!HasReceivers(*c0) && !HasReceivers(*c1)) continue;
            const bool swap = Id(*c0) > Id(*c1);
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            const std::uint64_t key = (std::uint64_t(Id(*a)) << 32) | Id(*b);
            if (m_touches.empty() || m_touches.back().key != key ||
                m_touches.back().first + m_touches.back().count != m_points.size()) {
                Touch touch;
                touch.key = key;
                touch.a = a;
                touch.b = b;
                touch.trigger = trigger;
                touch.first = static_cast<std::uint32_t>(m_points.size());
                m_touches.push_back(touch);
            }
            // Bullet's normal points from body 1 towards body 0; ours from b towards a.
            const btVector3 normal = swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
            m_points.push_back({FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f), FromBt(normal),
                                p.getDistance()});
            ++m_touches.back().count;
        }
    }
    // `first` grows with each touch, so this is the stable order by key,
    // without the scratch buffer a stable sort allocates each step.
    std::sort(m_touches.begin(), m_touches.end(),
              [](const Touch& x, const Touch& y) { return x.key != y.key ? x.key < y.key : x.first < y.first; });
}

namespace {
// Begin is for a pair not touching in the previous step, stay for one that was, end for one that
// no longer touches.
enum Phase { kBegin, kStay, kEnd };
}

bool PhysicsWorld::Silent(const Component& c) {
    // By exact dynamic type: a subclass may well override a handler.
    const std::type_info* type = &typeid(c);
    // The answer is kept per type, so the longer comparison below runs once for each. Addresses
    // are compared; should one type have two type_info objects, that only adds a second entry.
    for (const auto& [known, silent] : m_silentTypes)
        if (known == type) return silent;
    // A type listed here gets no contact messages at all, so it must leave this list if it gains a
    // handler.
    const bool silent = *type == typeid(Transform) || *type == typeid(RigidBody) || *type == typeid(BoxCollider) ||
                        *type == typeid(SphereCollider) || *type == typeid(CapsuleCollider) ||
                        *type == typeid(CharacterJoint) || *type == typeid(HingeJoint) || *type == typeid(FixedJoint);
    m_silentTypes.emplace_back(type, silent);
    return silent;
}

// Fills m_receivers with the components on the collider's object and, if that is another object,
// those on its body's object. Objects in between get nothing. The list is shared, so it holds for
// one side of one pair until the next call.
bool PhysicsWorld::CollectReceivers(const Collider& own) {
    m_receivers.clear();
    SceneObject& host = own.Host();
    for (Component* c : host.Components())
        if (!Silent(*c)) m_receivers.emplace_back(c);
    RigidBody* body = own.m_owner;
    if (body && &body->Host() != &host)
        for (Component* c : body->Host().Components())
            if (!Silent(*c)) m_receivers.emplace_back(c);
    return !m_receivers.empty();
}

bool PhysicsWorld::HasReceivers(Collider& c) {
    if (c.m_receiversStep != m_steps) {
        c.m_receiversStep = m_steps;
        c.m_hasReceivers = CollectReceivers(c);
    }
    return c.m_hasReceivers;
}

void PhysicsWorld::Deliver(Collider& own, Collider& other, bool trigger, int phase,
                           std::span<const ContactPoint> contacts, const Vector3& relativeVelocity) {
    const Ref<Collider> ownRef(own), otherRef(other);
    Collision collision{&other, other.m_owner, &own, contacts, relativeVelocity};
    for (const Ref<Component>& ref : m_receivers) {
        if (!ownRef || !otherRef) return;  // a handler destroyed one side
        Component* c = ref.Get();
        if (!c || !ComponentMessages::Listens(*c)) continue;
        collision.rigidBody = other.m_owner;
        if (trigger) {
            if (phase == kBegin) ComponentMessages::TriggerBegin(*c, other);
            if (phase == kStay) ComponentMessages::TriggerStay(*c, other);
            if (phase == kEnd) ComponentMessages::TriggerEnd(*c, other);
        } else {
            if (phase == kBegin) ComponentMessages::CollisionBegin(*c, collision);
            if (phase == kStay) ComponentMessages::CollisionStay(*c, collision);
            if (phase == kEnd) ComponentMessages::CollisionEnd(*c, collision);
        }
    }
}

void PhysicsWorld::Dispatch() {
    // Refs first: handlers may destroy colliders while we go. The buffers are
    // kept between steps, taken out while in use so that a step started from
    // a handler cannot pull them from under us.
    std::vector<Now> now = std::move(m_now);
    now.clear();
    // The touches are sorted by key, so one pair's touches stand together; each run [i, j) becomes
    // one entry.
    for (std::size_t i = 0; i < m_touches.size();) {
        std::size_t j = i + 1;
        while (j < m_touches.size() && m_touches[j].key == m_touches[i].key) ++j;
        now.push_back({m_touches[i].key, m_touches[i].a, m_touches[i].b, m_touches[i].trigger, i, j});
        i = j;
    }

    std::vector<LastTouch> next = std::move(m_nextTouches);
    next.clear();
    std::vector<ContactPoint> merged = std::move(m_merged);
    // A pair with one touch is served straight from m_points without copying. Otherwise its runs
    // are joined in the one shared buffer, so the result holds only until the next joined pair.
    auto contactsOf = [&](const Now& n) -> std::span<const ContactPoint> {
        if (n.last - n.first == 1) {
            const Touch& t = m_touches[n.first];
            return {m_points.data() + t.first, t.count};
        }
        merged.clear();
        for (std::size_t i = n.first; i < n.last; ++i)
            merged.insert(merged.end(), m_points.begin() + m_touches[i].first,
                          m_points.begin() + m_touches[i].first + m_touches[i].count);
        return merged;
    };
    // A static collider has no body and counts as standing still.
    auto velocityOf = [](const Collider& c) { return c.m_owner ? c.m_owner->m_stepVelocity : Vector3(); };
    // Most objects have no component that handles these messages: their
    // side of a pair costs only the look at its components.
    auto both = [&](Collider& a, Collider& b, bool trigger, int phase, auto&& contactsFor) {
        // Worked out before any handler runs, so both sides get the same value with opposite signs
        // even if the first changes something.
        const Vector3 relative = velocityOf(a) - velocityOf(b);
        if (CollectReceivers(a)) Deliver(a, b, trigger, phase, contactsFor(), relative);
        if (Ref<Collider>(a) && Ref<Collider>(b) && CollectReceivers(b)) {
            const std::span<const ContactPoint> contacts = contactsFor();
            // The second side gets its own copy with the normals turned, so that they point
            // towards it; the first side's points stay as they were.
            m_flipped.assign(contacts.begin(), contacts.end());
            for (ContactPoint& p : m_flipped) p.normal = -p.normal;
            Deliver(b, a, trigger, phase, m_flipped, -relative);
        }
    };
    auto end = [&](const LastTouch& last) {
        Collider* a = last.a.Get();
        Collider* b = last.b.Get();
        // If either collider is gone by now, no end message is sent for the pair.
        if (a && b) both(*a, *b, last.trigger, kEnd, [] { return std::span<const ContactPoint>(); });
    };

    // Walks last step's pairs and this step's side by side, both in key order. With {3, 5} before
    // and {5, 8} now, 3 ends, 5 stays and 8 begins.
    std::size_t k = 0;
    for (const Now& n : now) {
        while (k < m_lastTouches.size() && m_lastTouches[k].key < n.key) end(m_lastTouches[k++]);
        bool stays = k < m_lastTouches.size() && m_lastTouches[k].key == n.key;
        if (stays && m_lastTouches[k].trigger != n.trigger) {
            end(m_lastTouches[k]);
            stays = false;
        }
        if (stays) ++k;
        Collider* a = n.a.Get();
        Collider* b = n.b.Get();
        // A handler earlier in this loop destroyed one side. The pair is not remembered either, so
        // the next step sends nothing for it.
        if (!a || !b) continue;
        next.push_back({n.key, n.a, n.b, n.trigger});
        // Merged once per pair at most, and only for a side that listens.
        std::optional<std::span<const ContactPoint>> contacts;
        both(*a, *b, n.trigger, stays ? kStay : kBegin, [&] {
            if (!contacts) contacts = contactsOf(n);
            return *contacts;
        });
    }
    while (k < m_lastTouches.size()) end(m_lastTouches[k++]);
    // The old list becomes the spare buffer for the next step, which clears it before use; the new
    // one is what that step compares with.
    m_nextTouches = std::move(m_lastTouches);
    m_lastTouches = std::move(next);
    m_now = std::move(now);
    m_merged = std::move(merged);
}

// --- queries ------------------------------------------------------------------------------------

namespace {
// Goes by the layer of the collider's own object, which can differ from its body's. Mask 257 holds
// layers 0 and 8, so layer 8 gives 1.
bool OnLayers(LayerMask mask, const Collider& c) { return (mask >> c.Host().Layer()) & 1u; }
}  // namespace

// Serves both ray queries: with `all` null it keeps the nearest hit and shortens the ray at each
// one; with a list it takes each hit and leaves the ray at full length.
struct PhysicsWorld::RayCollector : btCollisionWorld::RayResultCallback {
    RayCollector(const PhysicsWorld* w, const Vector3& origin, const Vector3& unit, float len, LayerMask m, bool t)
        : world(w), from(ToBt(origin)), to(ToBt(origin + unit * len)), length(len), mask(m), triggers(t) {}

    const PhysicsWorld* world = nullptr;
    btVector3 from, to;
    float length = 0;
    LayerMask mask = kAllLayers;
    bool triggers = false;
    std::vector<RayHit>* all = nullptr;  // every hit, or only the nearest
    std::optional<RayHit> nearest;

    // A first sieve per Bullet object, before the exact shape test. Bodies whose colliders may be
    // on different layers pass here and are judged hit by hit in addSingleResult.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!tag || (tag->trigger && !triggers)) return false;
        if (tag->collider) return OnLayers(mask, *tag->collider);
        // A compound's children are checked one by one as they are hit.
        if (tag->body && !tag->body->m_compound && tag->body->m_shapes.size() == 1)
            return OnLayers(mask, *tag->body->m_shapes[0]);
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const PhysicsTag* tag = TagOf(r.m_collisionObject);
        // Bullet puts the child index of a compound into this field. A plain shape may bring no
        // shape info at all; −1 then does for ColliderAt, which needs no index in that case.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = tag ? world->ColliderAt(*tag, child) : nullptr;
        // Returning the fraction unchanged leaves the ray as long as it was, so a collider on an
        // unwanted layer does not hide what lies behind it.
        if (!c || !OnLayers(mask, *c)) return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace
                                   ? r.m_hitNormalLocal
                                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Bullet reports hits as a fraction of the ray: 0.25 on a ray of length 40 is a distance
        // of 10.
        RayHit hit{FromBt(from.lerp(to, r.m_hitFraction)), FromBt(normal.normalized()), r.m_hitFraction * length, c,
                   c->m_owner};
        if (all) {
            all->push_back(hit);
            return m_closestHitFraction;
        }
        // From now on Bullet passes over anything further away than this hit, so the last one
        // stored is the nearest.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        nearest = hit;
        return r.m_hitFraction;
    }
};

namespace {
bool RayArguments(const Vector3& origin, const Vector3& direction, float maxDistance, Vector3& unit, float& length) {
    // An infinite length is allowed and cut to kMaxRayDistance below; only NaN is refused.
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
        Log::Warning("PhysicsWorld: refused a ray with a non-finite origin, direction or length");
        return false;
    }
    unit = direction.Normalized();
    length = std::min(maxDistance, PhysicsWorld::kMaxRayDistance);
    // A zero direction or a length of 0 or less counts as a ray that hits nothing, without a
    // warning. The outputs may be used only when this returns true.
    return unit != Vector3::zero && length > 0;
}
}  // namespace

std::optional<RayHit> PhysicsWorld::CastRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            LayerMask layerMask, bool hitTriggers) {
    Vector3 unit;
    float length;
    if (!RayArguments(origin, direction, maxDistance, unit, length)) return std::nullopt;
    // Components added or removed since the last step are taken into account. Transforms moved
    // since then are not, unless SyncTransforms was called.
    FlushStructure();
    RayCollector ray(this, origin, unit, length, layerMask, hitTriggers);
    m_world->rayTest(ray.from, ray.to, ray);
    return ray.nearest;
}

std::vector<RayHit> PhysicsWorld::CastRayAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                             LayerMask layerMask, bool hitTriggers) {
    std::vector<RayHit> hits;
    Vector3 unit;
    float length;
    if (!RayArguments(origin, direction, maxDistance, unit, length)) return hits;
    FlushStructure();
    RayCollector ray(this, origin, unit, length, layerMask, hitTriggers);
    ray.all = &hits;
    m_world->rayTest(ray.from, ray.to, ray);
    // Bullet reports hits in no useful order. Equal distances are settled by id, so the same scene
    // gives the same list each time.
    std::stable_sort(hits.begin(), hits.end(), [](const RayHit& x, const RayHit& y) {
        return x.distance != y.distance ? x.distance < y.distance : Id(*x.collider) < Id(*y.collider);
    });
    return hits;
}

struct PhysicsWorld::SphereCollector : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld* world = nullptr;
    const btCollisionObject* probe = nullptr;
    LayerMask mask = kAllLayers;
    bool triggers = false;
    std::vector<Collider*> found;

    // Layers are not tested here, because the children of one compound can be on different ones;
    // addSingleResult tests each collider.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return tag && (!tag->trigger || triggers);
    }

    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports near misses inside its contact margin; a positive distance means the
        // surfaces do not overlap.
        if (p.getDistance() > 0) return 0;
        // The probe can come as either of the two objects, so the collider and its child index are
        // taken from the other side.
        const bool first = w0->getCollisionObject() == probe;
        const PhysicsTag* tag = TagOf(first ? w1->getCollisionObject() : w0->getCollisionObject());
        Collider* c = tag ? world->ColliderAt(*tag, first ? index1 : index0) : nullptr;
        if (c && OnLayers(mask, *c)) found.push_back(c);
        return 0;
    }
};

std::vector<Collider*> PhysicsWorld::CollidersInSphere(const Vector3& center, float radius, LayerMask layerMask,
                                                       bool hitTriggers) {
    if (!IsFinite(center) || !std::isfinite(radius)) {
        Log::Warning("PhysicsWorld: refused a sphere with a non-finite center or radius");
        return {};
    }
    // An empty sphere finds nothing, and that is not treated as a mistake.
    if (radius <= 0) return {};
    FlushStructure();
    btSphereShape sphere(radius);
    // Lives only for this call and is never added to the world, so it forms no lasting pairs and
    // wakes nobody.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(ToBt(center, Quaternion::identity));
    SphereCollector overlap;
    overlap.world = this;
    overlap.probe = &probe;
    overlap.mask = layerMask;
    overlap.triggers = hitTriggers;
    m_world->contactTest(&probe, overlap);
    std::vector<Collider*>& out = overlap.found;
    // A collider is found once per contact point. Sorting by id puts its repeats next to each
    // other for unique to remove, and gives the result a repeatable order.
    std::sort(out.begin(), out.end(), [](const Collider* x, const Collider* y) { return Id(*x) < Id(*y); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Layer names come from the physics settings, and content names layers: the
// settings are read before the first scene loads. A physics world made
// earlier (before the content root was set) reads them again.
TOLM_STARTUP_HOOK(LoadPhysicsSettings) {
    World& world = World::Current();
    if (PhysicsWorld* physics = world.FindService<PhysicsWorld>())
        physics->Apply(PhysicsSettings::FromContent());
    else
        PhysicsWorld::Of(world);
}

}  // namespace engine
