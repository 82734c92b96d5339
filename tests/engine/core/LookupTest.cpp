// Component lookups on an object and its hierarchy, and world-wide queries
// over the loaded scenes.

#include <algorithm>

#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

namespace lookup_test {

using namespace engine;
using tolm::testing::TestWorld;

class Tag : public Component {
    TOLM_CLASS(Tag, Component)
};
TOLM_REFLECT(Tag, "test.lookup.Tag") {}

class SubTag : public Tag {
    TOLM_CLASS(SubTag, Tag)
};
TOLM_REFLECT(SubTag, "test.lookup.SubTag") {}

class Unused : public Component {
    TOLM_CLASS(Unused, Component)
};
TOLM_REFLECT(Unused, "test.lookup.Unused") {}

std::vector<std::string> Names(const std::vector<Tag*>& tags) {
    std::vector<std::string> out;
    for (const Tag* t : tags) out.emplace_back(t->Name());
    return out;
}

// R
// ├── A (Tag)
// │   ├── A1 (SubTag)
// │   └── A2 (inactive, Tag)
// │       └── A2x (Tag)
// └── B (Tag)
class LookupTest : public TestWorld {
protected:
    LookupTest()
        : r(Make("R")),
          a(Make("A", &r)),
          a1(Make("A1", &a)),
          a2(Make("A2", &a)),
          a2x(Make("A2x", &a2)),
          b(Make("B", &r)) {
        for (SceneObject* o : {&a, &a2, &a2x, &b}) o->Add<Tag>();
        a1.Add<SubTag>();
        a2.SetActive(false);
    }
    SceneObject& r;
    SceneObject& a;
    SceneObject& a1;
    SceneObject& a2;
    SceneObject& a2x;
    SceneObject& b;
};

TEST_F(LookupTest, OwnComponentsTransformFirstThenInAddedOrder) {
    SceneObject& o = Make("O");
    Tag* first = o.Add<Tag>();
    SubTag* second = o.Add<SubTag>();
    Tag* third = o.Add<Tag>();

    EXPECT_EQ(o.Get<Component>(), &o.GetTransform());
    EXPECT_EQ(o.Get<Transform>(), &o.GetTransform());
    EXPECT_EQ(o.Get<Tag>(), first);
    EXPECT_EQ(o.Get<SubTag>(), second);
    EXPECT_EQ(o.Get<Unused>(), nullptr);
    EXPECT_EQ(second->Get<Tag>(), first);  // the component shorthand asks its object
    EXPECT_EQ(o.GetAll<Tag>(), (std::vector<Tag*>{first, second, third}));
    EXPECT_EQ(o.GetAll<Component>(), (std::vector<Component*>{&o.GetTransform(), first, second, third}));
    EXPECT_TRUE(o.GetAll<Unused>().empty());
    EXPECT_EQ(o.Components(), (std::vector<Component*>{first, second, third}));
}

TEST_F(LookupTest, InParentsStartsWithTheObjectItself) {
    EXPECT_EQ(a1.GetInParents<Tag>(), a1.Get<SubTag>());
    EXPECT_EQ(a1.GetInParents<Unused>(), nullptr);
    SceneObject& plain = Make("Plain", &a1);
    EXPECT_EQ(plain.GetInParents<SubTag>(), a1.Get<SubTag>());
    EXPECT_EQ(a2x.GetInParents<SubTag>(), nullptr);
    EXPECT_EQ(a2x.GetInParents<Transform>(), &a2x.GetTransform());
    // Inactive ancestors are asked too.
    SceneObject& under = Make("Under", &a2x);
    EXPECT_EQ(under.GetInParents<Tag>(), a2x.Get<Tag>());
}

TEST_F(LookupTest, InChildrenDepthFirstSkippingInactiveObjects) {
    EXPECT_EQ(r.GetInChildren<Tag>(), a.Get<Tag>());
    EXPECT_EQ(r.GetInChildren<SubTag>(), a1.Get<SubTag>());
    EXPECT_EQ(a.GetInChildren<Tag>(), a.Get<Tag>());  // itself first
    EXPECT_EQ(Names(r.GetAllInChildren<Tag>()), (std::vector<std::string>{"A", "A1", "B"}));
    EXPECT_EQ(Names(r.GetAllInChildren<Tag>(true)), (std::vector<std::string>{"A", "A1", "A2", "A2x", "B"}));
    EXPECT_EQ(a2.GetInChildren<Tag>(), nullptr);
    EXPECT_EQ(a2.GetInChildren<Tag>(true), a2.Get<Tag>());
    EXPECT_EQ(a2x.GetAllInChildren<Tag>().size(), 0u);

    // Order follows the sibling order, not the creation order.
    b.GetTransform().SiblingIndex(0);
    EXPECT_EQ(Names(r.GetAllInChildren<Tag>()), (std::vector<std::string>{"B", "A", "A1"}));
    EXPECT_EQ(r.GetInChildren<Tag>(), b.Get<Tag>());
}

TEST_F(LookupTest, WorldQueriesCoverLoadedScenesAndActiveObjectsOnly) {
    // Another scene, the keep-alive scene, a template and an unloaded scene.
    Scene& second = World().CreateScene("Second");
    World().ActiveScene(second);
    SceneObject& s = Make("S");
    s.Add<Tag>();
    SceneObject& kept = Make("Kept");
    kept.Add<Tag>();
    World().KeepAlive(kept);
    SceneObject& tmpl = World().CreateTemplate("Tmpl");
    tmpl.Add<SubTag>();
    Scene& gone = World().CreateScene("Gone");
    World().ActiveScene(gone);
    Make("G").Add<Tag>();
    World().UnloadScene(gone);

    // Keep-alive first, then scenes in load order, hierarchy order within.
    EXPECT_EQ(Names(World().FindAll<Tag>()), (std::vector<std::string>{"Kept", "A", "A1", "B", "S"}));
    EXPECT_EQ(World().FindFirst<Tag>(), kept.Get<Tag>());
    EXPECT_EQ(World().FindFirst<SubTag>(), a1.Get<SubTag>());
    EXPECT_EQ(World().FindFirst<Unused>(), nullptr);
    EXPECT_EQ(FindAll<SubTag>().size(), 1u);  // never the template's

    // Every component, inactive ones too, transforms included.
    std::vector<Ref<Component>> live = World().LiveComponents();
    auto has = [&](Component* c) { return std::find(live.begin(), live.end(), Ref<Component>(c)) != live.end(); };
    EXPECT_TRUE(has(a2x.Get<Tag>()));
    EXPECT_TRUE(has(&a2.GetTransform()));
    EXPECT_TRUE(has(kept.Get<Tag>()));
    EXPECT_FALSE(has(tmpl.Get<SubTag>()));
    EXPECT_FALSE(has(&tmpl.GetTransform()));
    // 6 objects here, S and Kept: a transform each, and one tag on all but R.
    EXPECT_EQ(live.size(), 8u + 7u);
}

}  // namespace lookup_test
