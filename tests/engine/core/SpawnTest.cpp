// Spawn and Clone: deep copies through reflection, references re-pointed into
// the copy, placement of the copy, and when the copy's callbacks run.

#include "engine/core/DataAsset.h"
#include "engine/core/World.h"
#include "tests/support/Near.h"
#include "tests/support/TestWorld.h"

namespace spawn_test {

using namespace engine;
using engine::test::Near;
using tolm::testing::TestWorld;

// Copies objects, components and assets, then compares each copy with its source. The types at the
// top hold many shapes of field and count the callbacks they receive; those counters are not
// registered for reflection, so a copy starts them afresh. SpawnTest links the types into a
// template whose references lead both inside and outside it. The tests spawn that template and use
// the fixture's saved pointers to tell a reference moved to the copy from one left alone. Later
// tests cover placement, activation, spawning during an update, and cloning of assets.
enum class Kind { Small, Large, Huge };
TOLM_ENUM(Kind)
TOLM_REFLECT_ENUM(Kind, "test.spawn.Kind") {
    e.Value("Small", Kind::Small).Value("Large", Kind::Large).Value("Huge", Kind::Huge);
}

// Holds a reference directly and more in a list, so that copying has to find references nested in
// records and in lists of records.
struct Slot {
    TOLM_RECORD(Slot)
    int count = 0;
    Ref<SceneObject> target;
    std::vector<Ref<Transform>> path;
};
TOLM_REFLECT_RECORD(Slot, "test.spawn.Slot") {
    r.Field<&Slot::count>("count");
    r.Field<&Slot::target>("target");
    r.Field<&Slot::path>("path");
}

class Holder : public Component {
    TOLM_CLASS(Holder, Component)
public:
    int number = 0;
    std::string label;
    std::vector<int> list;
    Kind kind = Kind::Small;
    Slot slot;
    std::vector<Slot> slots;
    Ref<SceneObject> object;
    Ref<Transform> transform;
    Ref<Holder> other;
    std::vector<Ref<Holder>> others;
    int scratch = 0;  // not serialized

    // What the creation callbacks saw.
    int creates = 0;
    int enables = 0;
    // Plain pointers outside reflection: copying leaves them null, so a value here can only have
    // been put there by OnCreate.
    Holder* otherAtCreate = nullptr;
    Holder* parentHolderAtCreate = nullptr;

    int Secret() const { return m_secret; }
    void Secret(int s) { m_secret = s; }

protected:
    // Records what can be reached at the moment of creation. If this ran before references were
    // re-pointed, otherAtCreate would name the template's component and not the copy's.
    void OnCreate() override {
        ++creates;
        otherAtCreate = other.Get();
        if (SceneObject* p = Host().Parent()) parentHolderAtCreate = p->Get<Holder>();
    }
    void OnEnable() override { ++enables; }

private:
    int m_secret = 0;
};
TOLM_REFLECT(Holder, "test.spawn.Holder") {
    t.Field<&Holder::number>("number");
    t.Field<&Holder::label>("label");
    t.Field<&Holder::list>("list");
    t.Field<&Holder::kind>("kind");
    t.Field<&Holder::slot>("slot");
    t.Field<&Holder::slots>("slots");
    t.Field<&Holder::object>("object");
    t.Field<&Holder::transform>("transform");
    t.Field<&Holder::other>("other");
    t.Field<&Holder::others>("others");
    // kPublicField alone leaves the field out of copies: the template holds 99 and a copy still
    // has the default 0.
    t.Field<&Holder::scratch>("scratch", kPublicField);
    // The field is private, so it is marked as serialized explicitly; that is what carries the
    // value 7 into the copy.
    t.Field<&Holder::m_secret>("m_secret", kSerializedField);
}

class Marker : public Component {
    TOLM_CLASS(Marker, Component)
public:
    float weight = 0;
};
TOLM_REFLECT(Marker, "test.spawn.Marker") { t.Field<&Marker::weight>("weight"); }

// Spawns its template from Update, once, and remembers the copy.
class Spawner : public Component {
    TOLM_CLASS(Spawner, Component)
public:
    Ref<SceneObject> tmpl;
    Ref<SceneObject> spawned;
    int updates = 0;
    // Stays at -1 until a copy has been made, so 0 can mean that a copy exists but its OnCreate
    // has not run.
    int createsSeenInside = -1;

protected:
    void Update() override {
        ++updates;
        // Spawns once: after the first copy, spawned is live and later updates only count. A
        // Spawner without a template also stops here.
        if (spawned || !tmpl) return;
        SceneObject* copy = World::Current().Spawn(*tmpl);
        spawned = copy;
        // Read right after Spawn returns, so a 1 shows that OnCreate ran inside the call. The
        // template's root must carry a Holder, because the result of Get is used unchecked.
        createsSeenInside = copy ? copy->Get<Holder>()->creates : -1;
        // The new Spawner has no tmpl, so it counts its updates and does not spawn in turn.
        if (copy) copy->Add<Spawner>();  // a component with an Update of its own
    }
};
TOLM_REFLECT(Spawner, "test.spawn.Spawner") {
    t.Field<&Spawner::tmpl>("tmpl");
    t.Field<&Spawner::spawned>("spawned");
}

class Settings : public DataAsset {
    TOLM_CLASS(Settings, DataAsset)
public:
    int level = 0;
    std::vector<std::string> names;
    std::vector<Slot> slots;
    int cache = 0;  // not serialized
    int afterWrites = 0;
    // Counts the notifications, to show that cloning several fields ends in one call and not one
    // for each field.
    void AfterFieldsWritten() override { ++afterWrites; }
};
TOLM_REFLECT(Settings, "test.spawn.Settings") {
    t.Field<&Settings::level>("level");
    t.Field<&Settings::names>("names");
    t.Field<&Settings::slots>("slots");
    t.Field<&Settings::cache>("cache", kPublicField);
}

// A template "Root" (Holder) with children "A" (Holder, Marker disabled) and
// "B" (inactive, Holder) and a grandchild "A/A1", plus an object "Outside"
// in the scene that the template also refers to.
class SpawnTest : public TestWorld {
protected:
    // Objects made under root become part of the template, while Outside is placed in the test
    // scene. Components are added before the poses, flags and fields are set, as the references
    // below need their addresses.
    SpawnTest()
        : root(World().CreateTemplate("Root")),
          a(Make("A", &root)),
          a1(Make("A1", &a)),
          b(Make("B", &root)),
          outside(Make("Outside")) {
        rootHolder = root.Add<Holder>();
        aHolder = a.Add<Holder>();
        aMarker = a.Add<Marker>();
        bHolder = b.Add<Holder>();
        outsideHolder = outside.Add<Holder>();

        root.GetTransform().SetLocalPose({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
        a.GetTransform().SetLocalPose({0, 1, 0}, Quaternion::Euler(0, 0, 30), {1, 3, 1});
        a.Layer(5);
        b.SetActive(false);
        // A non-default weight on a disabled component: both the field and the flag have to reach
        // the copy.
        aMarker->weight = 2.5f;
        aMarker->Enabled(false);

        // The values differ from the defaults, so a field that is not copied shows up as a
        // mismatch.
        Holder& h = *rootHolder;
        h.number = 42;
        h.label = "root label";
        h.list = {3, 1, 4};
        h.kind = Kind::Huge;
        h.Secret(7);
        h.scratch = 99;
        h.object = &a1;                   // inside: an object
        h.transform = &a.GetTransform();  // inside: a transform
        h.other = aHolder;                // inside: a component
        // Mixes targets inside and outside the template in one list, so each element has to be
        // decided on its own.
        h.others = {aHolder, outsideHolder, bHolder};
        h.slot.count = 5;
        h.slot.target = &outside;  // outside: kept
        h.slot.path = {&a1.GetTransform(), &outside.GetTransform()};
        h.slots.resize(2);
        // Only the second slot gets a target; the first keeps an empty reference.
        h.slots[1].target = &b;
        aHolder->other = rootHolder;  // a child pointing up at the root
        aHolder->object = &outside;
    }

    // Members are initialized in the order declared here. root must come before a and b, and a
    // before a1, since each is passed as the parent of the next.
    SceneObject& root;
    SceneObject& a;
    SceneObject& a1;
    SceneObject& b;
    SceneObject& outside;
    Holder* rootHolder = nullptr;
    Holder* aHolder = nullptr;
    Marker* aMarker = nullptr;
    Holder* bHolder = nullptr;
    Holder* outsideHolder = nullptr;
};

// The index must be in range: GetChild answers null for a bad one, and the result is dereferenced
// here. The tests check ChildCount first or rely on the fixture's shape.
SceneObject& Child(SceneObject& o, int i) { return o.GetTransform().GetChild(i)->Host(); }

TEST_F(SpawnTest, CopiesTheHierarchyAndEveryField) {
    SceneObject* copy = World().Spawn(root);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, &root);

    // Structure, names, layers, flags and local poses.
    EXPECT_EQ(copy->Name(), "Root");
    ASSERT_EQ(copy->GetTransform().ChildCount(), 2);
    SceneObject& ca = Child(*copy, 0);
    SceneObject& cb = Child(*copy, 1);
    ASSERT_EQ(ca.GetTransform().ChildCount(), 1);
    SceneObject& ca1 = Child(ca, 0);
    EXPECT_EQ(ca.Name(), "A");
    EXPECT_EQ(cb.Name(), "B");
    EXPECT_EQ(ca1.Name(), "A1");
    EXPECT_EQ(ca.Layer(), 5);
    EXPECT_TRUE(ca.ActiveSelf());
    EXPECT_FALSE(cb.ActiveSelf());
    EXPECT_TRUE(copy->ActiveInHierarchy());
    EXPECT_FALSE(cb.ActiveInHierarchy());
    // The template itself belongs to no scene; the copy joins the test scene.
    EXPECT_EQ(copy->GetScene(), &TestScene());
    EXPECT_EQ(ca.GetTransform().LocalPosition(), Vector3(0, 1, 0));
    EXPECT_EQ(ca.GetTransform().LocalRotation(), a.GetTransform().LocalRotation());
    EXPECT_EQ(ca.GetTransform().LocalScale(), Vector3(1, 3, 1));

    // Components in order, with their enabled flags.
    ASSERT_EQ(ca.Components().size(), 2u);
    // Index 1 because Holder was added to A before Marker. The size of 2 also shows that the
    // Transform is not in this list.
    auto* cm = dynamic_cast<Marker*>(ca.Components()[1]);
    ASSERT_NE(cm, nullptr);
    EXPECT_FALSE(cm->Enabled());
    EXPECT_EQ(cm->weight, 2.5f);

    // Serialized fields, deep; the non-serialized one keeps its default.
    auto* h = copy->Get<Holder>();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h, rootHolder);
    EXPECT_EQ(h->number, 42);
    EXPECT_EQ(h->label, "root label");
    EXPECT_EQ(h->list, (std::vector<int>{3, 1, 4}));
    EXPECT_EQ(h->kind, Kind::Huge);
    EXPECT_EQ(h->Secret(), 7);
    EXPECT_EQ(h->slot.count, 5);
    EXPECT_EQ(h->slots.size(), 2u);
    EXPECT_EQ(h->scratch, 0);
    h->list.push_back(1);
    // The element pushed onto the copy's list must not appear in the template's, which keeps its
    // three.
    EXPECT_EQ(rootHolder->list.size(), 3u);
}

TEST_F(SpawnTest, ReferencesInsideTheCopyArePointedAtTheCopy) {
    SceneObject* copy = World().Spawn(root);
    ASSERT_NE(copy, nullptr);
    SceneObject& ca = Child(*copy, 0);
    SceneObject& cb = Child(*copy, 1);
    SceneObject& ca1 = Child(ca, 0);
    auto* h = copy->Get<Holder>();
    auto* ah = ca.Get<Holder>();

    // The target lies two levels below the object that refers to it, so the mapping has to cover
    // the whole hierarchy.
    EXPECT_EQ(h->object.Get(), &ca1);
    EXPECT_EQ(h->transform.Get(), &ca.GetTransform());
    EXPECT_EQ(h->other.Get(), ah);
    // The root refers down to A and A refers back up. Whichever is copied first, one reference
    // names something copied later, so re-pointing has to know the whole copy.
    EXPECT_EQ(ah->other.Get(), h);
    ASSERT_EQ(h->others.size(), 3u);
    EXPECT_EQ(h->others[0].Get(), ah);
    EXPECT_EQ(h->others[1].Get(), outsideHolder);  // outside: kept
    EXPECT_EQ(h->others[2].Get(), cb.Get<Holder>());
    EXPECT_EQ(h->slot.target.Get(), &outside);
    ASSERT_EQ(h->slot.path.size(), 2u);
    EXPECT_EQ(h->slot.path[0].Get(), &ca1.GetTransform());
    EXPECT_EQ(h->slot.path[1].Get(), &outside.GetTransform());
    // A reference inside a record inside a list, and to an inactive object: neither keeps it from
    // being re-pointed.
    EXPECT_EQ(h->slots[1].target.Get(), &cb);
    EXPECT_EQ(ah->object.Get(), &outside);

    // The template is untouched.
    EXPECT_EQ(rootHolder->other.Get(), aHolder);
    EXPECT_EQ(rootHolder->slots[1].target.Get(), &b);
}

TEST_F(SpawnTest, CreationCallbacksRunInsideTheCallOnActiveCopiesOnly) {
    SceneObject* copy = World().Spawn(root);
    ASSERT_NE(copy, nullptr);
    auto* h = copy->Get<Holder>();
    auto* ah = Child(*copy, 0).Get<Holder>();
    auto* bh = Child(*copy, 1).Get<Holder>();

    EXPECT_EQ(h->creates, 1);
    EXPECT_EQ(h->enables, 1);
    EXPECT_EQ(ah->creates, 1);
    EXPECT_EQ(h->otherAtCreate, ah);         // re-pointed before OnCreate
    EXPECT_EQ(ah->parentHolderAtCreate, h);  // the whole copy exists by then
    EXPECT_EQ(bh->creates, 0);               // inactive: waits for activation
    // B's own flag was the only thing holding it back, so its OnCreate runs within this call, with
    // no frame in between.
    Child(*copy, 1).SetActive(true);
    EXPECT_EQ(bh->creates, 1);

    // The template never gets a callback, not even when toggled or added to.
    root.SetActive(false);
    root.SetActive(true);
    EXPECT_EQ(root.Add<Holder>()->creates, 0);
    // Running frames shows that the callbacks are absent and not merely put off.
    Frames(2);
    for (Holder* t : {rootHolder, aHolder, bHolder}) {
        EXPECT_EQ(t->creates, 0);
        EXPECT_EQ(t->enables, 0);
    }
    EXPECT_EQ(root.GetScene(), nullptr);
    // The root's own flag was set again above, yet an object of a template does not count as
    // active in a hierarchy.
    EXPECT_FALSE(root.ActiveInHierarchy());
}

TEST_F(SpawnTest, AnInactiveTemplateRootGivesAnInactiveCopy) {
    // The root's own active flag is copied like B's, so the whole copy waits, children included.
    root.SetActive(false);
    SceneObject* copy = World().Spawn(root);
    ASSERT_NE(copy, nullptr);
    auto* h = copy->Get<Holder>();
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_FALSE(copy->ActiveInHierarchy());
    EXPECT_EQ(h->creates, 0);
    // A frame passes to show that creation waits for activation, not for the next frame.
    Frames(1);
    EXPECT_EQ(h->creates, 0);

    copy->SetActive(true);
    EXPECT_EQ(h->creates, 1);
    EXPECT_EQ(h->enables, 1);
    // A was active in itself all along, so activating the copied root creates its components in
    // the same call.
    EXPECT_EQ(Child(*copy, 0).Get<Holder>()->creates, 1);
}

TEST_F(SpawnTest, PlacementUnderAParentAndAtAPose) {
    SceneObject& parent = Make("Parent");
    // Moved and rolled, so that the same local pose and world pose give visibly different places.
    parent.GetTransform().SetLocalPose({10, 0, 0}, Quaternion::Euler(0, 0, 90), {1, 1, 1});
    const Transform& t = root.GetTransform();

    // Under a parent, the template's local pose.
    SceneObject* local = World().Spawn(root, &parent);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->Parent(), &parent);
    EXPECT_EQ(local->GetScene(), &TestScene());
    // The local position stays (1, 2, 3). In the world that is (-2, 1, 3) after the parent's roll
    // plus (10, 0, 0), so (8, 1, 3).
    EXPECT_TRUE(Near(local->GetTransform().LocalPosition(), t.LocalPosition()));
    EXPECT_TRUE(Near(local->GetTransform().LocalRotation(), t.LocalRotation()));
    EXPECT_EQ(parent.GetTransform().GetChild(0), &local->GetTransform());

    // Under a parent, keeping the template's world pose.
    SceneObject* kept = World().Spawn(root, &parent, std::nullopt, std::nullopt, true);
    ASSERT_NE(kept, nullptr);
    // Keeping the world position (1, 2, 3) takes a local position of (2, 9, 3): the offset (-9, 2,
    // 3) from the parent with its roll undone. The round trip through the parent is why a
    // tolerance is given.
    EXPECT_TRUE(Near(kept->GetTransform().Position(), t.Position(), 1e-4f));
    EXPECT_TRUE(Near(kept->GetTransform().Rotation(), t.Rotation(), 1e-5f));

    // A given world position and rotation win.
    const Quaternion turn = Quaternion::Euler(0, 45, 0);
    SceneObject* placed = World().Spawn(root, &parent, Vector3(4, 5, 6), turn);
    ASSERT_NE(placed, nullptr);
    // The given position is in world space even though a parent is passed; read as local it would
    // be turned and shifted by the parent.
    EXPECT_TRUE(Near(placed->GetTransform().Position(), Vector3(4, 5, 6), 1e-4f));
    EXPECT_TRUE(Near(placed->GetTransform().Rotation(), turn, 1e-5f));

    // Position only: the rotation stays the template's local one.
    SceneObject* moved = World().Spawn(root, nullptr, Vector3(-1, 0, 0));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->Parent(), nullptr);
    EXPECT_TRUE(Near(moved->GetTransform().Position(), Vector3(-1, 0, 0)));
    // Without a parent, local and world rotation are the same, so the world value can be compared
    // with the template's local one.
    EXPECT_TRUE(Near(moved->GetTransform().Rotation(), t.LocalRotation()));
    const auto& roots = TestScene().Roots();
    // A copy without a parent is added after the scene's existing roots.
    EXPECT_EQ(roots.back(), moved);
}

TEST_F(SpawnTest, UnderAnInactiveParentNothingIsCreated) {
    SceneObject& parent = Make("Parent");
    parent.SetActive(false);
    SceneObject* copy = World().Spawn(root, &parent);
    ASSERT_NE(copy, nullptr);
    // The copy keeps its own flag; only the parent makes it inactive, so activating the parent is
    // enough to create it.
    EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_FALSE(copy->ActiveInHierarchy());
    EXPECT_EQ(copy->Get<Holder>()->creates, 0);
    parent.SetActive(true);
    EXPECT_EQ(copy->Get<Holder>()->creates, 1);
}

TEST_F(SpawnTest, SpawningAComponentCopiesItsObjectAndReturnsTheMatchingComponent) {
    Holder* copy = World().Spawn(*rootHolder);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, rootHolder);
    EXPECT_EQ(copy->Host().Name(), "Root");
    EXPECT_EQ(copy->number, 42);

    // A component of a child: its object is copied (with what is below it),
    // not the whole template.
    Marker* marker = World().Spawn(*aMarker);
    ASSERT_NE(marker, nullptr);
    EXPECT_NE(marker, aMarker);
    SceneObject& host = marker->Host();
    EXPECT_EQ(host.Name(), "A");
    // The copy of a child does not go under the template's root; with no parent given it stands
    // alone.
    EXPECT_EQ(host.Parent(), nullptr);
    EXPECT_EQ(host.GetTransform().ChildCount(), 1);
    // The component returned sits at the same position on the copy as aMarker does on A.
    EXPECT_EQ(host.Components()[1], marker);
    EXPECT_EQ(marker->weight, 2.5f);
    // The child's reference up to the template root leads outside the copy.
    EXPECT_EQ(host.Get<Holder>()->other.Get(), rootHolder);

    // A Transform can be passed as well: its object is copied and the copy's Transform comes back.
    Transform* xf = World().Spawn(a1.GetTransform());
    ASSERT_NE(xf, nullptr);
    EXPECT_NE(xf, &a1.GetTransform());
    EXPECT_EQ(xf->Host().Name(), "A1");
    EXPECT_EQ(xf->Parent(), nullptr);
}

TEST_F(SpawnTest, SpawningFromAnUpdateCreatesAtOnceAndUpdatesFromTheNextFrame) {
    auto* spawner = Make("Spawner").Add<Spawner>();
    spawner->tmpl = &root;
    Frames(1);
    ASSERT_TRUE(spawner->spawned);
    // One creation had already been counted while the spawner's Update was still running.
    EXPECT_EQ(spawner->createsSeenInside, 1);
    auto* inner = spawner->spawned->Get<Spawner>();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->updates, 0);  // joined while the update list was running
    Frames(1);
    EXPECT_EQ(inner->updates, 1);
    // Both frames are counted, because the count goes up before the check that stops a second
    // spawn.
    EXPECT_EQ(spawner->updates, 2);
}

TEST_F(SpawnTest, SpawningAnObjectUnderItselfCopiesItOnce) {
    SceneObject& live = Make("Live");
    Make("Kid", &live).Add<Holder>();
    // The copy becomes a child of the object being copied. If the copying then walked into it, it
    // would copy itself again; instead live ends with two children, Kid and the copy, and the copy
    // has Kid alone.
    SceneObject* copy = World().Spawn(live, &live);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), &live);
    EXPECT_EQ(live.GetTransform().ChildCount(), 2);
    EXPECT_EQ(copy->GetTransform().ChildCount(), 1);
    EXPECT_EQ(Child(*copy, 0).Name(), "Kid");
    EXPECT_EQ(Child(*copy, 0).Get<Holder>()->creates, 1);
}

TEST_F(SpawnTest, CloneCopiesADataAssetsSerializedFields) {
    Settings& s = World().CreateAsset<Settings>("Easy");
    s.level = 3;
    s.names = {"a", "b"};
    s.slots.resize(1);
    s.slots[0].count = 8;
    s.slots[0].target = &outside;
    s.cache = 12;

    Settings* c = World().Clone(s);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c, &s);
    EXPECT_EQ(c->Name(), "Easy");
    EXPECT_EQ(c->level, 3);
    EXPECT_EQ(c->names, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(c->slots.size(), 1u);
    EXPECT_EQ(c->slots[0].count, 8);
    EXPECT_EQ(c->slots[0].target.Get(), &outside);
    EXPECT_EQ(c->cache, 0);
    // Called once for the whole clone, after several fields were written.
    EXPECT_EQ(c->afterWrites, 1);

    // Deep: changing one leaves the other.
    c->names.push_back("c");
    // The count sits in a record inside a list, so this checks that the elements were copied too,
    // not only the list.
    c->slots[0].count = 1;
    EXPECT_EQ(s.names.size(), 2u);
    EXPECT_EQ(s.slots[0].count, 8);

    // Scene parts are spawned, not cloned.
    LogCapture log;
    // Seen as plain Objects, the two give no compile-time hint of what they are, so the refusal
    // happens at run time: a null result and one logged error for each.
    EXPECT_EQ(World().Clone(static_cast<const Object&>(outside)), nullptr);
    EXPECT_EQ(World().Clone(static_cast<const Object&>(*outsideHolder)), nullptr);
    EXPECT_EQ(log.CountOf(LogKind::Error), 2);
}

}  // namespace spawn_test
