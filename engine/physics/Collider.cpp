#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/content/FieldCheck.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using namespace physics_detail;

TOLM_REFLECT(Collider, "engine.Collider") {
    t.Field<&Collider::isTrigger>("isTrigger");
    t.Field<&Collider::center>("center");
}
// Content gives every shape some extent; code that flattens one (a zero
// scale) still gets a sliver, see Extent below.
TOLM_REFLECT(BoxCollider, "engine.BoxCollider") { t.Field<&BoxCollider::size>("size").Tag(MustBePositive()); }
TOLM_REFLECT(SphereCollider, "engine.SphereCollider") {
    t.Field<&SphereCollider::radius>("radius").Tag(MustBePositive());
}
TOLM_REFLECT_ENUM(CapsuleAxis, "engine.CapsuleAxis") {
    e.Value("X", CapsuleAxis::X).Value("Y", CapsuleAxis::Y).Value("Z", CapsuleAxis::Z);
}
TOLM_REFLECT(CapsuleCollider, "engine.CapsuleCollider") {
    t.Field<&CapsuleCollider::radius>("radius").Tag(MustBePositive());
    t.Field<&CapsuleCollider::height>("height").Tag(MustBePositive());
    t.Field<&CapsuleCollider::direction>("direction");
}

namespace {
// Bullet needs some extent on every axis; a zero size (a flattened scale)
// becomes this.
constexpr float kMinExtent = 1e-4f;
float Extent(float v) { return std::max(std::fabs(v), kMinExtent); }
}  // namespace

Collider::~Collider() {
    if (m_world) m_world->RemoveCollider(*this);
}

void Collider::OnEnable() { PhysicsWorld::Of(World::Current()).AddCollider(*this); }

void Collider::OnDisable() {
    if (m_world) m_world->RemoveCollider(*this);
}

bool Collider::BuildShape(const Vector3& scale) {
    Key key = ShapeKey();
    m_appliedKey = key;  // a refused key is not tried again until it changes
    bool finite = std::all_of(key.begin(), key.end(), [](float v) { return std::isfinite(v); });
    if (!finite) {
        if (!m_warned)
            Log::Warning(std::string(GetType().Name()) + " on '" + std::string(Name()) +
                         "': refused a non-finite size or center; the collider keeps its last shape");
        m_warned = true;
        if (m_shape) return false;
        m_shape = std::make_unique<btSphereShape>(kMinExtent);  // no shape yet: a tiny one stands in
    } else {
        m_warned = false;
        m_shape = MakeShape(scale);
        m_center = center;
    }
    m_scale = scale;
    return true;
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vector3& scale) const {
    btVector3 half(Extent(size.x * scale.x) / 2, Extent(size.y * scale.y) / 2, Extent(size.z * scale.z) / 2);
    auto box = std::make_unique<btBoxShape>(half);
    // Bullet keeps the margin inside the box; a thin box needs a thinner one.
    box->setMargin(std::min(box->getMargin(), half[half.minAxis()] * 0.2f));
    return box;
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vector3& scale) const {
    float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return std::make_unique<btSphereShape>(Extent(radius * s));
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vector3& scale) const {
    int along = static_cast<int>(direction);
    float across = 0;
    for (int i = 0; i < 3; ++i)
        if (i != along) across = std::max(across, std::fabs(scale[i]));
    float r = Extent(radius * across);
    // Bullet's height is between the two cap centres.
    float between = std::max(std::fabs(height * scale[along]) - 2 * r, 0.0f);
    switch (direction) {
    case CapsuleAxis::X:
        return std::make_unique<btCapsuleShapeX>(r, between);
    case CapsuleAxis::Z:
        return std::make_unique<btCapsuleShapeZ>(r, between);
    case CapsuleAxis::Y:
        break;
    }
    return std::make_unique<btCapsuleShape>(r, between);
}

}  // namespace engine
