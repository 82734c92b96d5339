// SingletonAutoInitialize<T> and CreateAll: one kept-alive object per
// concrete subclass before the first scene.

#include <gtest/gtest.h>
#include <map>
#include <string>

#include "engine/core/LifecycleHooks.h"
#include "tests/support/TestWorld.h"
#include "tools/core/AppVersion.h"
#include "tools/core/Device.h"
#include "tools/core/SingletonAutoInitialize.h"

namespace auto_initialize_test {

using namespace engine;
using namespace PellkinTools::Core::DesignPatterns;

// Checks which objects the library singletons end up as, and what Instance answers at each stage.
// Library is the plain case, and AbstractLibrary with ConcreteLibrary shows that an abstract step
// in the hierarchy is passed over. The tests reach creation by three routes: CreateAll, the
// start-up hooks and a plain Add. They find the results by object name, which equals the reflected
// type name given in TOLM_REFLECT.
class Library : public SingletonAutoInitialize<Library> {
    TOLM_CLASS(Library, SingletonAutoInitialize<Library>)
};
// Abstract: CreateAll makes none of it, but one of its concrete subclass.
class AbstractLibrary : public SingletonAutoInitialize<AbstractLibrary> {
    TOLM_CLASS(AbstractLibrary, SingletonAutoInitialize<AbstractLibrary>)
public:
    virtual int Kind() const = 0;
};
class ConcreteLibrary : public AbstractLibrary {
    TOLM_CLASS(ConcreteLibrary, AbstractLibrary)
public:
    int Kind() const override { return 1; }
};

TOLM_REFLECT(Library, "Tests.AutoInitialize.Library") {}
TOLM_REFLECT(AbstractLibrary, "Tests.AutoInitialize.AbstractLibrary") {}
TOLM_REFLECT(ConcreteLibrary, "Tests.AutoInitialize.ConcreteLibrary") {}

class AutoInitializeTest : public tolm::testing::TestWorld {
protected:
    // Counts objects per name, so a type made twice shows as 2 rather than being hidden. The last
    // argument includes inactive objects, and the callback returns true to keep the walk going.
    std::map<std::string, int> ObjectsByName() {
        std::map<std::string, int> names;
        World().ForEachObject(
                [&](SceneObject& o) {
                    ++names[std::string(o.Name())];
                    return true;
                },
                true);
        return names;
    }
};

TEST_F(AutoInitializeTest, CreateAllMakesOneKeptAliveObjectPerConcreteSubclass) {
    SingletonAutoInitialize<>::CreateAll();
    std::map<std::string, int> names = ObjectsByName();
    const TypeInfo& base = SingletonAutoInitialize<>::StaticType();
    // Walks the whole type registry instead of a fixed list, so a library singleton linked into
    // this test program later is checked too. The trace names the type that failed.
    for (const TypeInfo* type : TypeInfo::All()) {
        if (!type->IsA(base)) continue;
        SCOPED_TRACE(std::string(type->FullName()));
        // Indexing the map adds a 0 for a name that was not found, so a missing object compares as
        // 0 against 1 instead of throwing.
        EXPECT_EQ(names[std::string(type->FullName())], type->IsAbstract() ? 0 : 1);
    }
    EXPECT_EQ(names["Tests.AutoInitialize.Library"], 1);
    EXPECT_EQ(names["Tests.AutoInitialize.ConcreteLibrary"], 1);
    EXPECT_EQ(names["PellkinTools.Core.Helpers.AppVersion"], 1);
    EXPECT_EQ(names["PellkinTools.Core.Helpers.Device"], 1);
    EXPECT_EQ(names["Tests.AutoInitialize.AbstractLibrary"], 0);
    EXPECT_EQ(names["PellkinTools.Core.DesignPatterns.SingletonAutoInitialize"], 0);

    // Instance is the one made, in the keep-alive scene, through scene unloads.
    Library* library = Library::Instance();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->Host().Name(), "Tests.AutoInitialize.Library");
    EXPECT_TRUE(library->Host().GetScene()->IsKeepAlive());
    ASSERT_NE(AbstractLibrary::Instance(), nullptr);
    // The instance is registered under AbstractLibrary, the T of its base, yet the object behind
    // it is a ConcreteLibrary, hence 1.
    EXPECT_EQ(AbstractLibrary::Instance()->Kind(), 1);

    World().UnloadScene(TestScene());
    Frames(2);
    EXPECT_EQ(Library::Instance(), library);
    EXPECT_EQ(ObjectsByName()["Tests.AutoInitialize.Library"], 1);
}

TEST_F(AutoInitializeTest, TheStartUpHooksMakeThemBeforeAnyScene) {
    // The fixture starts with a scene loaded. It has to go first, or the hooks would not run in
    // the state before the first scene.
    World().UnloadScene(TestScene());
    Frames(1);
    StartupHooks::RunAll();
    ASSERT_NE(PellkinTools::Core::Helpers::Device::Instance(), nullptr);
    ASSERT_NE(Library::Instance(), nullptr);
    EXPECT_TRUE(Library::Instance()->Host().GetScene()->IsKeepAlive());
    // Straight into the keep-alive scene: no stand-in scene takes the place of the first one.
    EXPECT_EQ(World().ActiveScene(), nullptr);
}

TEST_F(AutoInitializeTest, InstanceNeverSearchesOrCreatesAndFollowsTheLatest) {
    // Holds even if an earlier test in the same process made a Library, because the fixture's
    // World has none.
    EXPECT_EQ(Library::Instance(), nullptr);
    EXPECT_EQ(ObjectsByName().count("Tests.AutoInitialize.Library"), 0u);
    Make("A").Add<Library>();
    Library* second = Make("B").Add<Library>();  // no duplicate handling
    EXPECT_EQ(Library::Instance(), second);
    Destroy(second);
    // Destruction takes effect at the end of the frame, so Instance is only checked after one has
    // passed.
    Frames(1);
    EXPECT_EQ(Library::Instance(), nullptr);  // never cleared, never moved back to the first
}

TEST_F(AutoInitializeTest, LibrarySingletonsRunBeforeSingletonsAndOrdinaryComponents) {
    // Lower orders run first: -1100 here comes before the -1000 of Singleton<T>, and before
    // ordinary components.
    EXPECT_EQ(SingletonAutoInitialize<>::StaticType().ExecutionOrder(), -1100);
    EXPECT_EQ(Library::StaticType().ExecutionOrder(), -1100);
    EXPECT_EQ(PellkinTools::Core::Helpers::AppVersion::StaticType().ExecutionOrder(), -1100);
    EXPECT_EQ(PellkinTools::Core::Helpers::Device::StaticType().ExecutionOrder(), -1100);
    EXPECT_TRUE(SingletonAutoInitialize<Library>::StaticType().IsAbstract());
}

}  // namespace auto_initialize_test
