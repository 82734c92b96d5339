// World::Spawn: deep copies of object hierarchies through reflection.

#include <algorithm>

#include "engine/core/ReflectedValue.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Original → copy, for every object, transform and component of the copied
// hierarchy; sorted by original once the copy is made.
using CopyMap = std::vector<std::pair<const Object*, Object*>>;

Object* Lookup(const CopyMap& map, const Object* original) {
    auto it = std::lower_bound(map.begin(), map.end(), original,
                               [](const auto& entry, const Object* o) { return entry.first < o; });
    return it != map.end() && it->first == original ? it->second : nullptr;
}

// Re-points the references in a visited value that lead inside the copy.
struct Repoint {
    const CopyMap& map;

    void operator()(const auto&) const {}  // values that hold no reference
    void operator()(RefView<void> ref) const {
        if (Object* original = ref.Get())
            if (Object* copy = Lookup(map, original)) ref.Set(copy);
    }
    void operator()(RecordView<void> record) const {
        record.ForEachField([this](const FieldInfo& f, void* at) { VisitValue(*f.type, at, *this); });
    }
    void operator()(ListView<void> list) const {
        // Lists of scalars hold no reference: not worth a walk.
        const TypeKind element = list.Element().kind;
        if (element != TypeKind::ObjectRef && element != TypeKind::Record && element != TypeKind::List) return;
        const std::size_t n = list.Size();
        for (std::size_t i = 0; i < n; ++i) VisitValue(list.Element(), list.At(i), *this);
    }
};

void CopyFields(const Object& from, Object& to) {
    for (const FieldInfo* f : from.GetType().Fields())
        if (f->IsSerialized()) f->type->copy(f->In(to), f->In(from));
}

}  // namespace

SceneObject* World::CopyDormant(const SceneObject& tmpl) {
    if (tmpl.m_flags & Object::kDestroying) {
        Log::Error("Spawn: '" + tmpl.m_name + "' is being destroyed");
        return nullptr;
    }
    CopyMap map;
    std::vector<Component*> made;  // every copied component, transforms included

    // 1. Copy the tree, dormant: outside every scene, so no callback runs yet.
    struct Pending {
        const SceneObject* from;
        SceneObject* parentCopy;
    };
    std::vector<Pending> stack{{&tmpl, nullptr}};
    SceneObject* rootCopy = nullptr;
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        const SceneObject& from = *p.from;

        SceneObject& to = NewObject(from.m_name, &from.m_transform->GetType());
        to.m_layer = from.m_layer;
        if (!from.ActiveSelf()) to.m_flags &= ~SceneObject::kActiveSelf;
        to.HiddenInHierarchy(from.HiddenInHierarchy());
        CopyFields(*from.m_transform, *to.m_transform);
        map.emplace_back(&from, &to);
        map.emplace_back(from.m_transform, to.m_transform);
        made.push_back(to.m_transform);

        to.m_components.reserve(from.m_components.size());
        for (const Component* c : from.m_components) {
            Object* o = c->GetType().Create();
            if (!o) continue;  // cannot happen for a class that was added
            auto* copy = static_cast<Component*>(o);
            copy->m_host = &to;
            if (!c->Enabled()) copy->m_flags &= ~Component::kEnabled;
            CopyFields(*c, *copy);
            to.m_components.push_back(copy);
            map.emplace_back(c, copy);
            made.push_back(copy);
        }

        if (p.parentCopy) {
            to.m_transform->m_parent = p.parentCopy->m_transform;
            p.parentCopy->m_transform->m_children.push_back(to.m_transform);
        } else {
            rootCopy = &to;
        }
        const auto& children = from.m_transform->m_children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({&(*it)->Host(), &to});
    }

    // 2. References into the template now lead into the copy.
    std::sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (Component* c : made) {
        for (const FieldInfo* f : c->GetType().Fields())
            if (f->IsSerialized()) VisitValue(*f->type, f->In(*c), Repoint{map});
        c->AfterFieldsWritten();
    }

    return rootCopy;
}

SceneObject* World::Spawn(const SceneObject& tmpl, SceneObject* parent, std::optional<Vector3> position,
                          std::optional<Quaternion> rotation, bool keepWorldPose) {
    // The copy is made whole outside every scene and attached only then, so
    // spawning an object under itself copies it once.
    SceneObject* rootCopy = CopyDormant(tmpl);
    if (!rootCopy) return nullptr;

    // 3. Place the root.
    Transform& t = *rootCopy->m_transform;
    Vector3 worldPosition = tmpl.m_transform->Position();
    Quaternion worldRotation = tmpl.m_transform->Rotation();
    if (parent) {
        t.m_parent = parent->m_transform;
        parent->m_transform->m_children.push_back(&t);
        SceneObject::StructureChanged();
        SetSceneId(*rootCopy, parent->m_sceneId);
    } else {
        Scene& scene = ActiveOrDefaultScene();
        SetSceneId(*rootCopy, scene.m_id);
        AddRoot(scene, *rootCopy);
    }
    t.Invalidate();
    if (position || rotation || keepWorldPose) {
        t.Rotation(rotation.value_or(keepWorldPose ? worldRotation : t.Rotation()));
        t.Position(position.value_or(keepWorldPose ? worldPosition : t.Position()));
    }

    // 4. Bring the copy to life: OnCreate and OnEnable in hierarchy order.
    bool above = parent ? parent->ActiveInHierarchy() : true;
    PropagateActive(*rootCopy, above && rootCopy->ActiveSelf());
    return rootCopy;
}

}  // namespace engine
