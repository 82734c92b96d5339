#pragma once
// Prototype<T>: a scene component that is the template for copies of
// itself. The original hides its object on its first frame; Clone() hands
// out active copies, reusing the ones given back with Unclone().
//
//     class Coin : public Prototype<Coin> {
//         TOLM_CLASS(Coin, Prototype<Coin>)
//     protected:
//         void OnClone() override { value = 1; }
//     };
//
//     Coin* c = coinOriginal->Clone();  // active, placed like the original
//     ...
//     c->Unclone();                     // inactive, kept for the next Clone
//
// A copy sits beside its original (same parent, same local pose and, on a
// UI element, the same UI rect values). Copies of copies work: every copy
// goes back to the first original of its chain.
//
// The bookkeeping fields are not reflected, so a new copy starts with no
// original and an empty pool of its own, whatever the object it was copied
// from held. Destroying an original destroys the copies waiting in its pool;
// copies in use stay. Main thread only.

#include <vector>

#include "engine/core/World.h"

namespace PellkinTools::Core::DesignPatterns {

namespace detail {
// Puts copy beside original: the original's parent without keeping the world
// placement, its local position, rotation and scale, and, when the object has
// a UI rect, its anchors, pivot and size delta.
void PlaceLikeOriginal(const engine::SceneObject& original, engine::SceneObject& copy);
}  // namespace detail

template <class T>
class Prototype : public engine::Component {
    TOLM_ABSTRACT_CLASS(Prototype, engine::Component,
                        "PellkinTools.Core.DesignPatterns.Prototype<" + engine::DottedTypeName<T>() + ">")
public:
    // True for an original: a component not cloned from another, or whose
    // original was destroyed.
    bool IsOriginal() const { return clonedFrom == nullptr; }

    // The first original of this component's chain of copies (itself for an
    // original). Cost: the length of the chain.
    T* Original() {
        Prototype* p = this;
        while (T* from = p->clonedFrom.Get()) p = from;
        return static_cast<T*>(p);
    }

    // An active copy: the last one given back with Unclone(), or a new copy
    // of this component's object placed beside it. Its OnClone() runs before
    // it is returned. nullptr (and an error from the runtime) when the
    // object cannot be copied, e.g. while it is being destroyed. Cost: a
    // spawn when no copy is waiting.
    T* Clone() {
        T* copy = nullptr;
        if (poolClones.empty()) {
            copy = engine::World::Current().Spawn(static_cast<const T&>(*this), Host().Parent());
            if (!copy) return nullptr;
            detail::PlaceLikeOriginal(Host(), copy->Host());
            copy->clonedFrom = static_cast<T*>(this);
        } else {
            // Copies destroyed by others while waiting are skipped.
            while (!poolClones.empty() && !copy) {
                copy = poolClones.back().Get();
                poolClones.pop_back();
            }
            if (!copy) return Clone();
        }
        copy->Host().SetActive(true);
        static_cast<Prototype*>(copy)->OnClone();
        return copy;
    }

    // On a copy: deactivates it, runs OnUnclone() and files it in its
    // original's pool for the next Clone(). On an original: nothing. A copy
    // that is already waiting in the pool is not filed twice.
    void Unclone() {
        if (IsOriginal()) return;
        Host().SetActive(false);
        OnUnclone();
        T* original = Original();
        engine::Ref<T> self(static_cast<T*>(this));
        for (const engine::Ref<T>& waiting : original->poolClones)
            if (waiting == self) return;
        original->poolClones.push_back(self);
    }

    // The component this copy was cloned from (none for an original).
    T* ClonedFrom() const { return clonedFrom.Get(); }
    // Copies waiting for reuse, in the order given back (the last is reused
    // first). Destroyed ones read as none.
    const std::vector<engine::Ref<T>>& PoolClones() const { return poolClones; }

protected:
    Prototype() = default;

    // Hooks for subclasses: after a copy is activated by Clone(), and after
    // it is deactivated by Unclone().
    virtual void OnClone() {}
    virtual void OnUnclone() {}

    // Overrides call these first.
    void OnFirstFrame() override {
        if (IsOriginal()) Host().SetActive(false);
    }
    void OnDestroy() override {
        for (const engine::Ref<T>& waiting : poolClones)
            if (T* copy = waiting.Get()) engine::World::Current().Destroy(&copy->Host());
        poolClones.clear();
    }

private:
    engine::Ref<T> clonedFrom;
    std::vector<engine::Ref<T>> poolClones;
};

}  // namespace PellkinTools::Core::DesignPatterns
