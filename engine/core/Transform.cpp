/*
 * Stores each object's pose relative to its parent and derives world values from the parent chain
 * on demand. Setters refuse non-finite input, write the local fields and mark the subtree dirty;
 * LocalToWorld rebuilds a dirty matrix when it is next asked for. World setters convert into the
 * parent's space first, so they end in the same local fields. The hierarchy functions keep parent
 * links, child lists and scene roots in step, and raise the structure generation so that caches of
 * a hierarchy walk are rebuilt.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

TOLM_REFLECT(Transform, "engine.Transform") {
    // Only the local pose is reflected. Spawning copies these fields and links parents and
    // children itself, and the world matrix is rebuilt from them.
    t.Field<&Transform::m_localPosition>("m_localPosition", kSerializedField | kHiddenField);
    t.Field<&Transform::m_localRotation>("m_localRotation", kSerializedField | kHiddenField);
    t.Field<&Transform::m_localScale>("m_localScale", kSerializedField | kHiddenField);
}

// Starts dirty so that the first read builds the matrix from the fields, even if they were written
// directly, as a copy does.
Transform::Transform() { m_flags |= kWorldDirty; }

// Stopping early is correct only while a clean transform has clean ancestors. LocalToWorld keeps
// that rule by cleaning the parent before itself; clearing the flag in any other order would leave
// descendants with stale matrices.
void Transform::Invalidate() {
    // A dirty transform's descendants are all dirty already.
    if (m_flags & kWorldDirty) return;
    m_flags |= kWorldDirty;
    for (Transform* child : m_children) child->Invalidate();
}

namespace {
// Setters test before they write, because one NaN in a local field would spread into the world
// matrix of each descendant.
bool Finite(const Vector3& v, const char* what, const Transform& t) {
    if (IsFinite(v)) return true;
    Log::Warning(std::string("Transform of '") + std::string(t.Name()) + "': refused a non-finite " + what);
    return false;
}
bool Finite(const Quaternion& q, const char* what, const Transform& t) {
    if (IsFinite(q)) return true;
    Log::Warning(std::string("Transform of '") + std::string(t.Name()) + "': refused a non-finite " + what);
    return false;
}
}  // namespace

// --- local pose ----------------------------------------------------------------

void Transform::LocalPosition(const Vector3& p) {
    if (!Finite(p, "local position", *this)) return;
    m_localPosition = p;
    Invalidate();
}

void Transform::LocalRotation(const Quaternion& q) {
    if (!Finite(q, "local rotation", *this)) return;
    m_localRotation = q.Normalized();
    Invalidate();
}

void Transform::LocalScale(const Vector3& s) {
    if (!Finite(s, "local scale", *this)) return;
    m_localScale = s;
    Invalidate();
}

Vector3 Transform::LocalEulerAngles() const { return m_localRotation.EulerAngles(); }
void Transform::LocalEulerAngles(const Vector3& degrees) { LocalRotation(Quaternion::Euler(degrees)); }

void Transform::SetLocalPose(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    // All three are tested before any is stored, so a refused pose leaves the old one whole.
    if (!Finite(position, "local position", *this) || !Finite(rotation, "local rotation", *this) ||
        !Finite(scale, "local scale", *this))
        return;
    SetLocalPoseUnchecked(position, rotation.Normalized(), scale);
}

// The caller must pass finite values and a unit quaternion; nothing is tested or normalised here.
void Transform::SetLocalPoseUnchecked(const Vector3& p, const Quaternion& q, const Vector3& s) {
    m_localPosition = p;
    m_localRotation = q;
    m_localScale = s;
    Invalidate();
}

// --- world pose ------------------------------------------------------------------

Matrix4x4 Transform::LocalToWorld() const {
    Matrix4x4 world;
    if (m_flags & kWorldDirty) {
        Matrix4x4 local = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
        world = m_parent ? m_parent->LocalToWorld() * local : local;
        // Packs the top three rows column by column: the x translation (column 3, row 0) goes from
        // world.m[12] to m_world[9].
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 3; ++row) m_world[col * 3 + row] = world.m[col * 4 + row];
        // The flag is cleared only once the matrix is stored and the parent, if any, is clean. The
        // cast is needed because this const getter fills the cache.
        const_cast<Transform*>(this)->m_flags &= ~kWorldDirty;
        return world;
    }
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 3; ++row) world.m[col * 4 + row] = m_world[col * 3 + row];
        world.m[col * 4 + 3] = col == 3 ? 1.0f : 0.0f;
    }
    return world;
}

Vector3 Transform::Position() const { return LocalToWorld().GetPosition(); }

void Transform::Position(const Vector3& p) {
    if (!Finite(p, "position", *this)) return;
    // The local position is the point that the parent's matrix maps onto p, so the parent's scale
    // counts too.
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(p) : p;
    Invalidate();
}

Quaternion Transform::Rotation() const {
    Quaternion q = m_localRotation;
    // Each ancestor multiplies on the left, giving root * ... * parent * local. Scale plays no
    // part, and the chain is walked on every call.
    for (const Transform* p = m_parent; p; p = p->m_parent) q = p->m_localRotation * q;
    return q;
}

void Transform::Rotation(const Quaternion& q) {
    if (!Finite(q, "rotation", *this)) return;
    Quaternion n = q.Normalized();
    // Solves parent * local = n for local. With the parent turned 90 degrees about y and a target
    // of 120 about y, local becomes 30. Normalising again keeps rounding errors from building up.
    m_localRotation = m_parent ? (Quaternion::Inverse(m_parent->Rotation()) * n).Normalized() : n;
    Invalidate();
}

Vector3 Transform::EulerAngles() const { return Rotation().EulerAngles(); }
void Transform::EulerAngles(const Vector3& degrees) { Rotation(Quaternion::Euler(degrees)); }

Vector3 Transform::WorldScale() const {
    Vector3 s = m_localScale;
    for (const Transform* p = m_parent; p; p = p->m_parent) s = Vector3::Scale(s, p->m_localScale);
    return s;
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    if (!Finite(position, "position", *this) || !Finite(rotation, "rotation", *this)) return;
    Rotation(rotation);
    Position(position);
}

Vector3 Transform::Up() const { return Rotation() * Vector3::up; }
Vector3 Transform::Right() const { return Rotation() * Vector3::right; }
Vector3 Transform::Forward() const { return Rotation() * Vector3::forward; }

void Transform::Up(const Vector3& v) {
    if (!Finite(v, "up axis", *this)) return;
    // The correction multiplies on the left because it is a turn in world space, applied after the
    // current rotation.
    Rotation(Quaternion::FromToRotation(Up(), v) * Rotation());
}

void Transform::Right(const Vector3& v) {
    if (!Finite(v, "right axis", *this)) return;
    Rotation(Quaternion::FromToRotation(Right(), v) * Rotation());
}

void Transform::Forward(const Vector3& v) {
    if (!Finite(v, "forward axis", *this)) return;
    Rotation(Quaternion::LookRotation(v));
}

// Goes through the world position, so under an unrotated parent of scale 2 a move of 4 changes the
// local position by 2.
void Transform::Translate(const Vector3& worldDelta) { Position(Position() + worldDelta); }

void Transform::Rotate(const Vector3& eulerDegrees) {
    // Multiplying on the right turns about this transform's own axes; on the left it would turn
    // about the parent's.
    LocalRotation(m_localRotation * Quaternion::Euler(eulerDegrees));
}

// --- conversions -------------------------------------------------------------------

Vector3 Transform::TransformPoint(const Vector3& local) const { return LocalToWorld().MultiplyPoint3x4(local); }
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    // The inverse is computed anew on each call. To convert many points, take WorldToLocal once
    // and reuse it.
    return LocalToWorld().Inverse().MultiplyPoint3x4(world);
}
Vector3 Transform::TransformDirection(const Vector3& local) const { return Rotation() * local; }
Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
    return Quaternion::Inverse(Rotation()) * world;
}
Vector3 Transform::TransformVector(const Vector3& local) const { return LocalToWorld().MultiplyVector(local); }
Vector3 Transform::InverseTransformVector(const Vector3& world) const {
    return LocalToWorld().Inverse().MultiplyVector(world);
}

// --- hierarchy -----------------------------------------------------------------------

bool Transform::IsChildOf(const Transform& ancestor) const {
    // The walk starts at this transform, so it counts as a child of itself. SetParent relies on
    // that to refuse a move under itself.
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

bool Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == m_parent) return true;
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("Transform of '" + std::string(Name()) + "': cannot move under '" + std::string(parent->Name()) +
                   "', which is itself or below it");
        return false;
    }
    World& world = World::Current();
    SceneObject& host = Host();

    Vector3 worldPosition;
    Quaternion worldRotation;
    Vector3 worldScale;
    if (keepWorldPose) {
        // Read before unlinking, since these values are derived through the old parent.
        worldPosition = Position();
        worldRotation = Rotation();
        worldScale = WorldScale();
    }

    // Unlink.
    SceneObject::StructureChanged();
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        // Needs this transform to be in its parent's list, as erasing end() is undefined. Code
        // that sets m_parent must update m_children too.
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    } else {
        world.RemoveRoot(host);
    }

    // Link.
    m_parent = parent;
    if (parent) {
        parent->m_children.push_back(this);
        if (parent->Host().m_sceneId != host.m_sceneId) world.SetSceneId(host, parent->Host().m_sceneId);
    } else if (Scene* scene = world.SceneById(host.m_sceneId)) {
        // A detached object stays in its scene as a root. A template has no scene, so it joins no
        // root list.
        world.AddRoot(*scene, host);
    }

    if (keepWorldPose) {
        Vector3 s = worldScale;
        if (parent) {
            Vector3 ps = parent->WorldScale();
            // Divides out the parent's scale per axis: world 6 under parent 2 gives local 3. An
            // axis where the parent's scale is 0 gets 0 instead of a division by zero.
            s = Vector3(ps.x != 0 ? s.x / ps.x : 0, ps.y != 0 ? s.y / ps.y : 0, ps.z != 0 ? s.z / ps.z : 0);
        }
        m_localScale = s;
        Invalidate();
        Rotation(worldRotation);
        Position(worldPosition);
    } else {
        Invalidate();
    }

    // The new ancestors may change whether the object is active. Without a parent, it depends on
    // being in a scene.
    bool above = parent ? parent->Host().ActiveInHierarchy() : host.m_sceneId != 0;
    world.PropagateActive(host, host.ActiveSelf() && above);
    return true;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) {
        Log::Error("Transform of '" + std::string(Name()) + "': no child at index " + std::to_string(index));
        return nullptr;
    }
    return m_children[static_cast<std::size_t>(index)];
}

int Transform::SiblingIndex() const {
    if (m_parent) {
        const auto& s = m_parent->m_children;
        return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
    }
    if (Scene* scene = Host().GetScene()) {
        const auto& roots = scene->m_roots;
        return static_cast<int>(std::find(roots.begin(), roots.end(), &Host()) - roots.begin());
    }
    return 0;
}

namespace {
// The index counts places after the item is taken out: moving A to 2 in A B C D leaves B C D, then
// gives B C A D. Out-of-range values clamp to either end, and an item not in the list changes
// nothing.
template <class T>
void MoveWithin(std::vector<T>& list, T item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    std::size_t at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
}
}  // namespace

void Transform::SiblingIndex(int index) {
    SceneObject::StructureChanged();
    if (m_parent)
        MoveWithin(m_parent->m_children, this, index);
    else if (Scene* scene = Host().GetScene())
        MoveWithin(scene->m_roots, &Host(), index);
}

// Relies on MoveWithin clamping the index to the end of the list.
void Transform::MoveToLast() { SiblingIndex(INT32_MAX); }

Transform& Transform::Root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

// Descends one name at a time, taking the first child that matches and never going back to try a
// later one of the same name. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Skips empty names, so "/Chunk1//Door" finds the same as "Chunk1/Door".
        if (name.empty()) continue;
        const Transform* next = nullptr;
        for (const Transform* child : at->m_children)
            if (child->Host().Name() == name) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Transform*>(at);
}

}  // namespace engine
