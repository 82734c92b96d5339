// Singleton<T>: creation on demand, duplicates under Ignore and Replace with
// both destroy targets, Establish, Dismiss, quitting, inherited attributes.

#include "tools/core/Singleton.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "tests/support/TestWorld.h"

namespace singleton_test {

using namespace engine;
using namespace PellkinTools::Core::DesignPatterns;

// Each class counts the OnDismissed calls of its instances.
template <class T>
class Counted : public Singleton<T> {
    TOLM_ABSTRACT_CLASS(Counted, Singleton<T>, "singleton_test.Counted<" + DottedTypeName<T>() + ">")
public:
    static inline int dismissed = 0;

protected:
    void OnDismissed() override { ++dismissed; }
};

// Default settings: Enable, Ignore, Enable, Self.
class Plain : public Counted<Plain> {
    TOLM_CLASS(Plain, Counted<Plain>)
};
class IgnoreHost : public Counted<IgnoreHost> {
    TOLM_CLASS(IgnoreHost, Counted<IgnoreHost>)
public:
    static constexpr SingletonAttribute singletonAttribute{KeepAliveMode::Enable, MultipleInstanceMode::Ignore,
                                                           AutoCreateMode::Enable, DestroyMode::HostObject};
};
class ReplaceSelf : public Counted<ReplaceSelf> {
    TOLM_CLASS(ReplaceSelf, Counted<ReplaceSelf>)
public:
    static constexpr SingletonAttribute singletonAttribute{KeepAliveMode::Disable, MultipleInstanceMode::Replace,
                                                           AutoCreateMode::Enable, DestroyMode::Self};
};
class ReplaceHost : public Counted<ReplaceHost> {
    TOLM_CLASS(ReplaceHost, Counted<ReplaceHost>)
public:
    static constexpr SingletonAttribute singletonAttribute{KeepAliveMode::Disable, MultipleInstanceMode::Replace,
                                                           AutoCreateMode::Enable, DestroyMode::HostObject};
};
// The level manager's settings.
class Manual : public Counted<Manual> {
    TOLM_CLASS(Manual, Counted<Manual>)
public:
    static constexpr SingletonAttribute singletonAttribute{KeepAliveMode::Disable, MultipleInstanceMode::Ignore,
                                                           AutoCreateMode::Disable, DestroyMode::HostObject};
};
// Settings from a generic base, not from the class itself.
template <class T>
class ManualBase : public Singleton<T> {
    TOLM_ABSTRACT_CLASS(ManualBase, Singleton<T>, "singleton_test.ManualBase<" + DottedTypeName<T>() + ">")
public:
    static constexpr SingletonAttribute singletonAttribute{KeepAliveMode::Disable, MultipleInstanceMode::Ignore,
                                                           AutoCreateMode::Disable, DestroyMode::HostObject};
};
class Inherited : public ManualBase<Inherited> {
    TOLM_CLASS(Inherited, ManualBase<Inherited>)
};
// Used only by the quitting test: quitting is never undone.
class Quitter : public Singleton<Quitter> {
    TOLM_CLASS(Quitter, Singleton<Quitter>)
};

TOLM_REFLECT(Plain, "Tests.Singletons.Plain") {}
TOLM_REFLECT(IgnoreHost, "Tests.Singletons.IgnoreHost") {}
TOLM_REFLECT(ReplaceSelf, "Tests.Singletons.ReplaceSelf") {}
TOLM_REFLECT(ReplaceHost, "Tests.Singletons.ReplaceHost") {}
TOLM_REFLECT(Manual, "Tests.Singletons.Manual") {}
TOLM_REFLECT(Inherited, "Tests.Singletons.Inherited") {}
TOLM_REFLECT(Quitter, "Tests.Singletons.Quitter") {}

class SingletonTest : public tolm::testing::TestWorld {
protected:
    SingletonTest() {
        Plain::dismissed = IgnoreHost::dismissed = ReplaceSelf::dismissed = ReplaceHost::dismissed = Manual::dismissed =
                0;
    }

    // Objects of the loaded scenes with this name, active or not.
    int ObjectsNamed(std::string_view name) {
        int n = 0;
        World().ForEachObject(
                [&](SceneObject& o) {
                    n += o.Name() == name;
                    return true;
                },
                true);
        return n;
    }
    int ObjectCount() {
        int n = 0;
        World().ForEachObject([&](SceneObject&) { return ++n, true; }, true);
        return n;
    }

    // With Ignore a later T is destroyed by its own creation callback: the
    // component, or its whole object for HostObject; the first stays registered
    // and nothing is dismissed.
    template <class T>
    void IgnoredDuplicate(bool hostDestroyed) {
        SceneObject& firstHost = Make("First");
        SceneObject& secondHost = Make("Second");
        T* first = firstHost.Add<T>();
        ASSERT_EQ(T::Instance(), first);
        Ref<T> second = secondHost.Add<T>();
        Ref<SceneObject> secondObject = secondHost;
        EXPECT_EQ(T::Instance(), first);
        EXPECT_NE(second, nullptr);  // until the end of the frame
        Frames(1);
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(secondObject == nullptr, hostDestroyed);
        EXPECT_EQ(T::Instance(), first);
        EXPECT_EQ(T::dismissed, 0);
    }

    // With Replace the registered T (or its object) goes, and once it has gone
    // Instance gives the newer one.
    template <class T>
    void Replaced(bool hostDestroyed) {
        // In this order: the search after the replacement finds the old one
        // first, and the registration moves on when it is gone.
        SceneObject& firstHost = Make("First");
        SceneObject& secondHost = Make("Second");
        Ref<T> first = firstHost.Add<T>();
        Ref<SceneObject> firstObject = firstHost;
        ASSERT_EQ(T::Instance(), first.Get());
        T* second = secondHost.Add<T>();
        Frames(1);
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(firstObject == nullptr, hostDestroyed);
        EXPECT_EQ(T::dismissed, 1);
        EXPECT_EQ(T::Instance(), second);
    }
};

TEST_F(SingletonTest, InstanceCreatesOneKeptAliveObjectNamedAfterTheClass) {
    Plain* first = Plain::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Host().Name(), "Tests.Singletons.Plain");
    EXPECT_EQ(ObjectsNamed("Tests.Singletons.Plain"), 1);
    EXPECT_EQ(first->Host().GetAll<Plain>().size(), 1u);
    EXPECT_TRUE(first->Host().GetScene()->IsKeepAlive());
    EXPECT_EQ(Plain::Instance(), first);

    World().UnloadScene(TestScene());
    Frames(2);
    EXPECT_EQ(Plain::Instance(), first);
    EXPECT_EQ(ObjectsNamed("Tests.Singletons.Plain"), 1);
}

TEST_F(SingletonTest, InstanceTakesTheOneInTheScenesAndKeepsOnlyARootAlive) {
    SceneObject& root = Make("Managers");
    Plain* nested = Make("Nested", &root).Add<Plain>();
    LogCapture log;
    EXPECT_EQ(Plain::Instance(), nested);
    // Only a root can survive scene loads; a nested host stays, silently.
    EXPECT_EQ(root.GetScene(), &TestScene());
    EXPECT_TRUE(log.Entries().empty());

    Destroy(&nested->Host());
    Frames(1);
    IgnoreHost* onRoot = Make("Root").Add<IgnoreHost>();
    EXPECT_EQ(IgnoreHost::Instance(), onRoot);
    EXPECT_TRUE(onRoot->Host().GetScene()->IsKeepAlive());
}

TEST_F(SingletonTest, BeforeAnySceneAKeptAliveInstanceGoesStraightToTheKeepAliveScene) {
    World().UnloadScene(TestScene());
    Frames(1);
    ASSERT_EQ(World().ActiveScene(), nullptr);
    Plain* made = Plain::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->Host().GetScene()->IsKeepAlive());
    // No stand-in scene was made for it, so the first real scene becomes the active one.
    EXPECT_EQ(World().ActiveScene(), nullptr);
}

TEST_F(SingletonTest, DisabledAutoCreateFindsNothingButEstablishCreates) {
    const int before = ObjectCount();
    EXPECT_EQ(Manual::Instance(), nullptr);
    EXPECT_EQ(ObjectCount(), before);

    Manual::Establish(nullptr, nullptr);
    Manual* made = Manual::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Host().Name(), "Tests.Singletons.Manual");
    // KeepAlive Disable: it stays in the scene it was made in.
    EXPECT_EQ(made->Host().GetScene(), &TestScene());
}

TEST_F(SingletonTest, EstablishAddsToTheGivenHostWithoutNamingANewObject) {
    SceneObject& host = Make("Host");
    const int before = ObjectCount();
    Manual::Establish(nullptr, host);
    ASSERT_NE(Manual::Instance(), nullptr);
    EXPECT_EQ(&Manual::Instance()->Host(), &host);
    EXPECT_EQ(ObjectCount(), before);
    EXPECT_EQ(ObjectsNamed("Tests.Singletons.Manual"), 0);
}

TEST_F(SingletonTest, EstablishingTheRegisteredInstanceAgainChangesNothing) {
    Plain* registered = Plain::Instance();
    Plain::Establish(registered, nullptr);
    Frames(1);
    EXPECT_EQ(Plain::Instance(), registered);
    EXPECT_EQ(Plain::dismissed, 0);
}

TEST_F(SingletonTest, IgnoreDestroysTheDuplicateComponent) { IgnoredDuplicate<Plain>(false); }

TEST_F(SingletonTest, IgnoreWithHostObjectDestroysTheDuplicatesObject) { IgnoredDuplicate<IgnoreHost>(true); }

TEST_F(SingletonTest, ReplaceDestroysTheRegisteredComponent) { Replaced<ReplaceSelf>(false); }

TEST_F(SingletonTest, ReplaceWithHostObjectDestroysTheRegisteredObject) { Replaced<ReplaceHost>(true); }

TEST_F(SingletonTest, DestroyingTheRegisteredInstanceDismissesItOnceAndTheNextAccessCreatesAnew) {
    Ref<Plain> first = Plain::Instance();
    Destroy(first.Get());
    EXPECT_EQ(Plain::Instance(), first.Get());  // live until the end of the frame
    Frames(1);
    EXPECT_EQ(Plain::dismissed, 1);
    Plain* next = Plain::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(Ref<Plain>(next), first);
    Frames(1);
    EXPECT_EQ(Plain::dismissed, 1);
}

TEST_F(SingletonTest, DismissDestroysTheComponentOrItsHost) {
    SceneObject& host = Make("Host");
    Ref<SceneObject> hostRef = host;
    Ref<Manual> manual = host.Add<Manual>();
    Manual::Dismiss(false);
    EXPECT_EQ(Manual::Instance(), manual.Get());  // cleared when the destruction takes effect
    Frames(1);
    EXPECT_EQ(manual, nullptr);
    EXPECT_NE(hostRef, nullptr);
    EXPECT_EQ(Manual::dismissed, 1);
    EXPECT_EQ(Manual::Instance(), nullptr);

    host.Add<Manual>();
    Manual::Dismiss(true);
    Frames(1);
    EXPECT_EQ(hostRef, nullptr);
    EXPECT_EQ(Manual::dismissed, 2);

    Manual::Dismiss(true);  // nothing registered: nothing happens
    Frames(1);
    EXPECT_EQ(Manual::dismissed, 2);
}

TEST_F(SingletonTest, AfterQuittingInstanceNeitherSearchesNorCreates) {
    Ref<Quitter> quitter = Quitter::Instance();
    World().Quit();
    Destroy(quitter.Get());
    Frames(1);
    ASSERT_EQ(quitter, nullptr);
    Make("Later").Add<Quitter>();  // its creation callback does not register it either
    const int before = ObjectCount();
    EXPECT_EQ(Quitter::Instance(), nullptr);
    EXPECT_EQ(ObjectCount(), before);
}

TEST_F(SingletonTest, ASubclassUsesTheSettingsOfItsBase) {
    EXPECT_EQ(Inherited::Instance(), nullptr);
    EXPECT_EQ(ObjectsNamed("Tests.Singletons.Inherited"), 0);
    SceneObject& a = Make("A");
    SceneObject& b = Make("B");
    Ref<SceneObject> bRef = b;
    Inherited* first = a.Add<Inherited>();
    b.Add<Inherited>();
    Frames(1);
    EXPECT_EQ(Inherited::Instance(), first);
    EXPECT_EQ(bRef, nullptr);               // HostObject
    EXPECT_EQ(a.GetScene(), &TestScene());  // KeepAlive Disable
}

TEST_F(SingletonTest, AnInstanceCountsOnlyInTheWorldItLivesIn) {
    Plain* here = Plain::Instance();
    {
        engine::World other;
        other.MakeCurrent();
        other.CreateScene("Other");
        Plain* there = Plain::Instance();
        ASSERT_NE(there, nullptr);
        EXPECT_NE(there, here);
        EXPECT_EQ(Plain::Instance(), there);
        World().MakeCurrent();
        EXPECT_EQ(Plain::Instance(), here);  // found again by the search, not made anew
        other.MakeCurrent();
        EXPECT_EQ(Plain::Instance(), there);
    }
    World().MakeCurrent();
    EXPECT_EQ(Plain::Instance(), here);
    EXPECT_EQ(ObjectsNamed("Tests.Singletons.Plain"), 1);
}

TEST_F(SingletonTest, ReflectionSeesGenericBasesAsAbstractWithTheirOwnNames) {
    const TypeInfo& base = Singleton<Plain>::StaticType();
    EXPECT_TRUE(base.IsAbstract());
    EXPECT_EQ(base.FullName(), "PellkinTools.Core.DesignPatterns.Singleton<singleton_test.Plain>");
    EXPECT_EQ(base.Name(), "Singleton<singleton_test.Plain>");
    EXPECT_NE(&base, &Singleton<Manual>::StaticType());
    EXPECT_FALSE(Plain::StaticType().IsAbstract());
    EXPECT_TRUE(Plain::StaticType().IsA(base));
    EXPECT_EQ(Plain::StaticType().ExecutionOrder(), -1000);
}

}  // namespace singleton_test
