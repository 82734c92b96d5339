// Reflection: names and lookup, the base chain, fields and their flags,
// scalar reads and writes by name, records and lists through TypeDesc, enums,
// methods and their invocation, member tags, and the per-class component facts
// (execution order, callback bits, factories).

#include "engine/core/Reflection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/DataAsset.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

namespace reflection_test {

using namespace engine;
using tolm::testing::TestWorld;

// The values are neither sorted nor contiguous. That leaves 1 as a number within the range but not
// declared, and lets a test tell declaration order (0, 5, 2) from numeric order.
enum class Mood { Calm = 0, Angry = 5, Sleepy = 2 };
TOLM_ENUM(Mood)
TOLM_REFLECT_ENUM(Mood, "test.reflect.Mood") {
    e.Value("Calm", Mood::Calm).Value("Angry", Mood::Angry).Value("Sleepy", Mood::Sleepy);
}

// Pairs a scalar with a list, and is used both by value inside Outer and as the element of
// ReflDerived's stats, so nested access can be followed through records and lists.
struct Stats {
    TOLM_RECORD(Stats)
    int hp = 0;
    std::vector<int> marks;
};
TOLM_REFLECT_RECORD(Stats, "test.reflect.Stats") {
    r.Field<&Stats::hp>("hp");
    r.Field<&Stats::marks>("marks");
}

struct Outer {
    TOLM_RECORD(Outer)
    Stats inner;
    std::string label;
};
TOLM_REFLECT_RECORD(Outer, "test.reflect.Outer") {
    r.Field<&Outer::inner>("inner");
    r.Field<&Outer::label>("label");
}

// A tag the way the console's tag would be made.
struct Tweak : MemberTag {
    explicit Tweak(std::string g) : group(std::move(g)) {}
    std::string group;
};
// Attached to no member here; asking for it shows that a tag of another class is not returned by
// mistake.
struct OtherTag : MemberTag {};

// Root of the test hierarchy. Its registered fields carry four different flag combinations, and
// its Update override lets the subclasses show that a callback bit is inherited.
class ReflBase : public Component {
    TOLM_CLASS(ReflBase, Component)
public:
    int count = 1;
    int scratch = 0;  // public, not serialized
    Vector3 anchor;   // serialized, hidden
    int written = 0;  // how often AfterFieldsWritten ran
    // Counts accepted writes: the scalar test expects 1 after a write that was taken and 0 after
    // one that was refused.
    void AfterFieldsWritten() override { ++written; }
    int Twice(int v) const { return 2 * v; }

protected:
    // Protected and empty, yet it still counts as an override: ComponentClassFacts expects
    // kHasUpdate for this class and for those derived from it.
    void Update() override {}

private:
    float m_punch = 0.2f;  // private, serialized
};
// A field registered without flags, such as count, reports itself public and serialized. Where
// flags are given they decide alone: anchor is a public C++ member but reports non-public, because
// kPublicField is not among its flags. The registration order is also what the field order test
// expects.
TOLM_REFLECT(ReflBase, "test.reflect.ReflBase") {
    t.Field<&ReflBase::count>("count");
    t.Field<&ReflBase::scratch>("scratch", kPublicField);
    t.Field<&ReflBase::anchor>("anchor", kSerializedField | kHiddenField);
    t.Field<&ReflBase::m_punch>("m_punch", kSerializedField);
    t.Method("Twice", &ReflBase::Twice, {"v"});
}

// Covers the kinds of field the tests write or inspect, from scalars and an enum to a reference, a
// nested record and a list of records. The initial values matter: a refused write is expected to
// leave them in place, for example speed at 1 and ratio at 0.
class ReflDerived : public ReflBase {
    TOLM_CLASS(ReflDerived, ReflBase)
public:
    std::string title;
    Mood mood = Mood::Calm;
    float speed = 1;
    double ratio = 0;
    long big = 0;
    bool flag = false;
    Ref<ReflBase> buddy;
    Outer outer;
    std::vector<Stats> stats;

    // Not registered, so it stays out of Fields(). Mix appends its arguments here, which shows
    // both that a call happened and what the arguments became after conversion.
    std::vector<std::string> heard;
    void Mix(int a, float b, const std::string& c) {
        heard.push_back(std::to_string(a) + "/" + std::to_string(b) + "/" + c);
    }
    std::string Greet(const std::string& who) const { return "hi " + who; }
    void Pick(Mood m) { mood = m; }
    void Meet(ReflBase* other) { buddy = other; }
};
// FieldsBaseFirstInDeclarationOrderWithFlags and MethodsDescribeParametersAndDefaults compare
// against this order, so a member added or moved here needs the same change there.
TOLM_REFLECT(ReflDerived, "test.reflect.ReflDerived") {
    t.Field<&ReflDerived::title>("title");
    t.Field<&ReflDerived::mood>("mood");
    t.Field<&ReflDerived::speed>("speed").Tag(std::make_shared<Tweak>("motion"));
    t.Field<&ReflDerived::ratio>("ratio");
    t.Field<&ReflDerived::big>("big");
    t.Field<&ReflDerived::flag>("flag");
    t.Field<&ReflDerived::buddy>("buddy");
    t.Field<&ReflDerived::outer>("outer");
    t.Field<&ReflDerived::stats>("stats");
    // Two defaults for three parameters belong to the last two: b gets 2.5 and c gets "x", while a
    // must always be passed.
    t.Method("Mix", &ReflDerived::Mix, {"a", "b", "c"}, {Value(2.5), Value(std::string("x"))})
            .Tag(std::make_shared<Tweak>("debug"));
    t.Method("Greet", &ReflDerived::Greet, {"who"});
    t.Method("Pick", &ReflDerived::Pick, {"m"});
    t.Method("Meet", &ReflDerived::Meet, {"other"});
}

// Overrides nothing per frame.
class Quiet : public Component {
    TOLM_CLASS(Quiet, Component)
};
TOLM_REFLECT(Quiet, "test.reflect.Quiet") {}

// Inherits ReflBase's Update and adds the other per-frame callbacks but
// PhysicsStep.
class Busy : public ReflBase {
    TOLM_CLASS(Busy, ReflBase)
protected:
    void LateFrame() override {}
    void OnFirstFrame() override {}
    void OnImmediateGui() override {}
};
TOLM_REFLECT(Busy, "test.reflect.Busy") {}

class Early : public Component {
    TOLM_CLASS(Early, Component)
public:
    // EarlyToo declares no order of its own and is still expected to report -1000, since a static
    // member is inherited like any other.
    static constexpr int executionOrder = -1000;
    void PhysicsStep() override {}
};
TOLM_REFLECT(Early, "test.reflect.Early") {}

// Takes its base's execution order.
class EarlyToo : public Early {
    TOLM_CLASS(EarlyToo, Early)
};
TOLM_REFLECT(EarlyToo, "test.reflect.EarlyToo") {}

class Shape : public Component {
    TOLM_CLASS(Shape, Component)
public:
    // Pure virtual, so Shape cannot be constructed. Its TypeInfo therefore reports it as abstract
    // and Create() returns null.
    virtual float Area() const = 0;
};
TOLM_REFLECT(Shape, "test.reflect.Shape") {}

class Square : public Shape {
    TOLM_CLASS(Square, Shape)
public:
    float Area() const override { return 1; }

protected:
    Square() = default;  // made through its TypeInfo only
};
TOLM_REFLECT(Square, "test.reflect.Square") {}

}  // namespace reflection_test

// Two classes that share a short name.
namespace reflection_test::a {
class ReflTwin : public engine::Component {
    TOLM_CLASS(ReflTwin, engine::Component)
};
TOLM_REFLECT(ReflTwin, "test.reflect.a.ReflTwin") {}
}  // namespace reflection_test::a
namespace reflection_test::b {
class ReflTwin : public engine::Component {
    TOLM_CLASS(ReflTwin, engine::Component)
};
TOLM_REFLECT(ReflTwin, "test.reflect.b.ReflTwin") {}
}  // namespace reflection_test::b

namespace reflection_test {

using ReflectionTest = TestWorld;

// Fields() includes the inherited fields, so the result covers the whole base chain and not just
// the fields the class registers itself.
std::vector<std::string> FieldNames(const TypeInfo& type) {
    std::vector<std::string> out;
    for (const FieldInfo* f : type.Fields()) out.push_back(f->name);
    return out;
}

TEST(Reflection, NamesAndLookup) {
    const TypeInfo& d = ReflDerived::StaticType();
    EXPECT_EQ(d.FullName(), "test.reflect.ReflDerived");
    EXPECT_EQ(d.Name(), "ReflDerived");
    // A type is identified by its address: Find has to return the very TypeInfo that StaticType()
    // gives, under the full name as well as the short one.
    EXPECT_EQ(TypeInfo::Find("test.reflect.ReflDerived"), &d);
    EXPECT_EQ(TypeInfo::Find("ReflDerived"), &d);
    EXPECT_EQ(TypeInfo::Find("test.reflect.Nothing"), nullptr);
    EXPECT_EQ(TypeInfo::Find("reflect.ReflDerived"), nullptr);  // neither a full nor a short name

    // A shared short name finds nothing; the full names still work.
    EXPECT_EQ(TypeInfo::Find("ReflTwin"), nullptr);
    EXPECT_EQ(TypeInfo::Find("test.reflect.a.ReflTwin"), &a::ReflTwin::StaticType());
    EXPECT_EQ(TypeInfo::Find("test.reflect.b.ReflTwin"), &b::ReflTwin::StaticType());

    const auto& all = TypeInfo::All();
    EXPECT_NE(std::find(all.begin(), all.end(), &d), all.end());
    // Finding the type once is not enough; the count also rules out a second entry for the same
    // TypeInfo.
    EXPECT_EQ(std::count(all.begin(), all.end(), &d), 1);
}

// The chain ends at Object, whose Base() is null, so a loop that walks upwards must stop there.
// IsA holds for the class itself and for its ancestors but not in the other direction: ReflDerived
// is a ReflBase, while ReflBase is not a ReflDerived.
TEST_F(ReflectionTest, BaseChainAndIsA) {
    const TypeInfo& d = ReflDerived::StaticType();
    EXPECT_EQ(d.Base(), &ReflBase::StaticType());
    EXPECT_EQ(d.Base()->Base(), &Component::StaticType());
    EXPECT_EQ(Component::StaticType().Base(), &Object::StaticType());
    EXPECT_EQ(Object::StaticType().Base(), nullptr);

    EXPECT_TRUE(d.IsA(d));
    EXPECT_TRUE(d.IsA(ReflBase::StaticType()));
    EXPECT_TRUE(d.IsA(Object::StaticType()));
    EXPECT_FALSE(ReflBase::StaticType().IsA(d));
    EXPECT_FALSE(d.IsA(Quiet::StaticType()));
    EXPECT_TRUE(d.IsComponent());
    EXPECT_FALSE(DataAsset::StaticType().IsComponent());

    // The dynamic type answers through a base pointer.
    Component* c = Make("O").Add<ReflDerived>();
    EXPECT_EQ(&c->GetType(), &d);
}

TEST(Reflection, FieldsBaseFirstInDeclarationOrderWithFlags) {
    const TypeInfo& d = ReflDerived::StaticType();
    EXPECT_EQ(FieldNames(d), (std::vector<std::string>{"count", "scratch", "anchor", "m_punch", "title", "mood",
                                                       "speed", "ratio", "big", "flag", "buddy", "outer", "stats"}));
    // Four inherited fields and these nine make up the thirteen names above. OwnFields() leaves
    // the inherited ones out.
    EXPECT_EQ(d.OwnFields().size(), 9u);
    // Looking up an inherited field through the derived class gives the same FieldInfo object as
    // the base does, not a copy, so the two can be compared by address.
    EXPECT_EQ(d.FindField("count"), ReflBase::StaticType().FindField("count"));
    EXPECT_EQ(d.FindField("nope"), nullptr);

    struct Case {
        const char* field;
        bool isPublic, serialized, hidden;
    };
    for (const Case& c : {Case{"count", true, true, false}, Case{"scratch", true, false, false},
                          Case{"anchor", false, true, true}, Case{"m_punch", false, true, false}}) {
        const FieldInfo* f = d.FindField(c.field);
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(f->IsPublic(), c.isPublic) << c.field;
        EXPECT_EQ(f->IsSerialized(), c.serialized) << c.field;
        EXPECT_EQ(f->IsHidden(), c.hidden) << c.field;
    }

    // Enums and records go by their full registered name, and a list wraps the name of its
    // element, as in "List<test.reflect.Stats>". The row for big expects long to be a 64-bit
    // integer, which depends on the platform.
    struct Kind {
        const char* field;
        TypeKind kind;
        const char* typeName;
    };
    for (const Kind& k :
         {Kind{"count", TypeKind::Int32, "int"}, Kind{"speed", TypeKind::Float, "float"},
          Kind{"ratio", TypeKind::Double, "double"}, Kind{"big", TypeKind::Int64, "long"},
          Kind{"title", TypeKind::String, "string"}, Kind{"anchor", TypeKind::Vector3, "Vector3"},
          Kind{"mood", TypeKind::Enum, "test.reflect.Mood"}, Kind{"outer", TypeKind::Record, "test.reflect.Outer"},
          Kind{"stats", TypeKind::List, "List<test.reflect.Stats>"}}) {
        EXPECT_EQ(d.FindField(k.field)->type->kind, k.kind) << k.field;
        EXPECT_EQ(d.FindField(k.field)->type->name, k.typeName) << k.field;
    }
    EXPECT_EQ(d.FindField("buddy")->type->kind, TypeKind::ObjectRef);
    // A reference field knows which class it accepts. That class is what a write or a method
    // argument is checked against.
    EXPECT_EQ(d.FindField("buddy")->type->refTarget(), &ReflBase::StaticType());
}

// One row per write: the field, the value, whether it is taken and what is
// read back afterwards.
struct WriteCase {
    // The value read back differs from the one written when the write converts or is refused.
    // Writing the double 3.0 to count gives the integer 3; writing 2.5 is refused and leaves the
    // initial 1.
    const char* field;
    Value value;
    bool accepted;
    Value after;
};

TEST_F(ReflectionTest, ScalarWritesCheckKindAndRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // An int field takes whole numbers in its range: 2^31 is one past the largest int and is
    // refused, while -2^31 is the smallest and fits. Bools and numbers do not stand in for each
    // other. NaN is refused even as one component of a vector. 1e39 exceeds the float maximum of
    // about 3.4e38, so speed refuses it and the double ratio takes it. An enum is written by
    // number, not by name. The accepted anchor row shows that a hidden, non-public field can still
    // be written.
    const std::vector<WriteCase> cases = {
            {"count", Value(std::int64_t{7}), true, Value(std::int64_t{7})},
            {"count", Value(3.0), true, Value(std::int64_t{3})},  // a whole double is an int
            {"count", Value(2.5), false, Value(std::int64_t{1})},
            {"count", Value(std::int64_t{1} << 31), false, Value(std::int64_t{1})},
            {"count", Value(-(std::int64_t{1} << 31)), true, Value(-(std::int64_t{1} << 31))},
            {"count", Value(true), false, Value(std::int64_t{1})},
            {"count", Value(std::string("7")), false, Value(std::int64_t{1})},
            {"big", Value(std::int64_t{1} << 40), true, Value(std::int64_t{1} << 40)},
            {"speed", Value(std::int64_t{3}), true, Value(3.0)},  // float from int
            {"speed", Value(0.5), true, Value(0.5)},
            {"speed", Value(nan), false, Value(1.0)},
            {"speed", Value(inf), false, Value(1.0)},
            {"speed", Value(1e39), false, Value(1.0)},  // beyond float
            {"ratio", Value(nan), false, Value(0.0)},
            {"ratio", Value(1e39), true, Value(1e39)},
            {"flag", Value(true), true, Value(true)},
            {"flag", Value(std::int64_t{1}), false, Value(false)},
            {"title", Value(std::string("door")), true, Value(std::string("door"))},
            {"mood", Value(std::int64_t{5}), true, Value(std::int64_t{5})},
            {"mood", Value(std::int64_t{1}), false, Value(std::int64_t{0})},  // not a declared value
            {"mood", Value(std::string("Angry")), false, Value(std::int64_t{0})},
            {"anchor", Value(Vector3(1, 2, 3)), true, Value(Vector3(1, 2, 3))},
            {"anchor", Value(Vector3(1, static_cast<float>(nan), 3)), false, Value(Vector3())},
            {"anchor", Value(Vector2(1, 2)), false, Value(Vector3())},
    };
    SceneObject& o = Make("O");
    for (const WriteCase& c : cases) {
        // Each row gets a fresh component, so its field starts at the initial value and written at
        // 0. With a shared one, an accepted row would change what a later refused row reads back.
        auto* d = o.Add<ReflDerived>();
        const FieldInfo* f = d->GetType().FindField(c.field);
        ASSERT_NE(f, nullptr) << c.field;
        // All rows share the assertions below, so the trace is what tells which row failed.
        SCOPED_TRACE(std::string(c.field) + " <- " + DescribeValue(c.value));
        EXPECT_EQ(f->Set(*d, c.value), c.accepted);
        // Checked for refused writes too: a Set that returns false must have left the field as it
        // was.
        EXPECT_EQ(f->Get(*d), c.after);
        EXPECT_EQ(d->written, c.accepted ? 1 : 0);  // derived state is refreshed after each write
    }
}

// A Value carries a reference as Ref<Object>, which says nothing about the class at compile time.
// The field must therefore look at the object's actual class on each write.
TEST_F(ReflectionTest, ReferenceWritesCheckTheClass) {
    SceneObject& o = Make("O");
    auto* d = o.Add<ReflDerived>();
    auto* base = o.Add<ReflBase>();
    auto* quiet = o.Add<Quiet>();
    const FieldInfo* buddy = d->GetType().FindField("buddy");

    EXPECT_TRUE(buddy->Set(*d, Ref<Object>(base)));
    EXPECT_EQ(d->buddy.Get(), base);
    EXPECT_TRUE(buddy->Set(*d, Ref<Object>(d)));  // a subclass is fine
    EXPECT_EQ(buddy->Get(*d), Value(Ref<Object>(d)));

    // Three ways to be refused: a component of an unrelated class, an object that is not a
    // component, and the integer 0, which does not count as a null reference. The check after them
    // shows that buddy still holds d from the last accepted write.
    EXPECT_FALSE(buddy->Set(*d, Ref<Object>(quiet)));
    EXPECT_FALSE(buddy->Set(*d, Ref<Object>(&o)));  // the object, not a component
    EXPECT_FALSE(buddy->Set(*d, Value(std::int64_t{0})));
    EXPECT_EQ(d->buddy.Get(), d);

    EXPECT_TRUE(buddy->Set(*d, Value()));  // none clears it
    EXPECT_EQ(d->buddy, nullptr);

    // Records and lists are not scalars.
    EXPECT_EQ(d->GetType().FindField("outer")->Get(*d), Value());
    // Get answers a record with the empty Value and Set refuses a list. Their contents are reached
    // through the TypeDesc instead, as the next test does.
    EXPECT_FALSE(d->GetType().FindField("stats")->Set(*d, Value(std::int64_t{1})));
}

// Works on plain addresses. In gives the address of a field inside an object, InRecord that of a
// field inside a record and listAt that of a list element. Each address means something only
// together with the TypeDesc that belongs to it.
TEST_F(ReflectionTest, RecordsAndListsThroughTypeDesc) {
    auto* d = Make("O").Add<ReflDerived>();
    const FieldInfo& stats = *d->GetType().FindField("stats");
    const TypeDesc& list = *stats.type;
    void* at = stats.In(*d);

    ASSERT_EQ(list.element()->kind, TypeKind::Record);
    const RecordInfo& record = *list.element()->record();
    EXPECT_EQ(record.fullName, "test.reflect.Stats");
    ASSERT_EQ(record.fields.size(), 2u);
    EXPECT_EQ(record.fields[0].name, "hp");
    EXPECT_EQ(record.FindField("marks"), &record.fields[1]);
    EXPECT_EQ(record.FindField("nope"), nullptr);

    EXPECT_EQ(list.listSize(at), 0u);
    list.listResize(at, 2);
    ASSERT_EQ(d->stats.size(), 2u);
    // Taken after the resize, because growing a vector may move its elements and leave older
    // element addresses dangling. The address in at stays valid, since it points to the vector
    // itself and not to its storage.
    void* second = list.listAt(at, 1);
    EXPECT_EQ(second, &d->stats[1]);
    const FieldInfo& hp = *record.FindField("hp");
    // hp describes an offset within any Stats, so the same FieldInfo serves every element; the
    // address passed to InRecord picks the one that is written.
    EXPECT_TRUE(WriteValue(*hp.type, hp.InRecord(second), Value(std::int64_t{9})));
    EXPECT_EQ(d->stats[1].hp, 9);
    EXPECT_EQ(ReadValue(*hp.type, hp.InRecord(second)), Value(std::int64_t{9}));

    // A list inside a record inside a record.
    const FieldInfo& outer = *d->GetType().FindField("outer");
    const RecordInfo& outerInfo = *outer.type->record();
    const FieldInfo& inner = *outerInfo.FindField("inner");
    const FieldInfo& marks = *inner.type->record()->FindField("marks");
    // Read from the inside out: outer.In finds the Outer in the component, inner.InRecord finds
    // the Stats within it, and marks.InRecord finds the vector<int> within that. Every step needs
    // the address from the one before.
    void* marksAt = marks.InRecord(inner.InRecord(outer.In(*d)));
    EXPECT_EQ(marks.type->name, "List<int>");
    marks.type->listResize(marksAt, 3);
    EXPECT_TRUE(WriteValue(*marks.type->element(), marks.type->listAt(marksAt, 2), Value(std::int64_t{4})));
    // New elements start at zero, so growing to three and writing 4 at index 2 gives {0, 0, 4}.
    EXPECT_EQ(d->outer.inner.marks, (std::vector<int>{0, 0, 4}));

    // make / copy / destroy give independent values.
    void* fresh = list.make();
    // Copied while hp is still 9. Setting the original to 1 afterwards must not reach the copy,
    // which would happen if the two shared storage. What make returns belongs to the caller, so it
    // needs the matching destroy at the end.
    list.copy(fresh, at);
    d->stats[1].hp = 1;
    EXPECT_EQ(static_cast<std::vector<Stats>*>(fresh)->at(1).hp, 9);
    list.destroy(fresh);
}

TEST(Reflection, EnumNamesAndValuesInOrder) {
    const EnumInfo& info = *TypeOf<Mood>().enumInfo();
    EXPECT_EQ(info.fullName, "test.reflect.Mood");
    using Pair = std::pair<std::string, std::int64_t>;
    // Values stay in the order they were registered. Sorted by number, Sleepy (2) would come
    // before Angry (5).
    EXPECT_EQ(info.values, (std::vector<Pair>{{"Calm", 0}, {"Angry", 5}, {"Sleepy", 2}}));
    // The two lookups report failure differently: NameOf returns a null pointer, so it is checked
    // before it is dereferenced, while ValueOf returns an empty optional. Names are matched with
    // their case, so "angry" is not found.
    ASSERT_NE(info.NameOf(2), nullptr);
    EXPECT_EQ(*info.NameOf(2), "Sleepy");
    EXPECT_EQ(info.NameOf(1), nullptr);
    EXPECT_EQ(info.ValueOf("Angry"), 5);
    EXPECT_EQ(info.ValueOf("angry"), std::nullopt);
}

TEST(Reflection, MethodsDescribeParametersAndDefaults) {
    const TypeInfo& d = ReflDerived::StaticType();
    // Base first: Component's, then ReflBase's, then its own.
    std::vector<std::string> names;
    for (const MethodInfo* m : d.Methods()) names.push_back(m->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Enabled", "Twice", "Mix", "Greet", "Pick", "Meet"}));

    const MethodInfo& mix = *d.FindMethod("Mix");
    EXPECT_EQ(mix.owner, &d);
    // A null return type stands for void; a caller must test for it before looking at the type's
    // kind.
    EXPECT_EQ(mix.returnType, nullptr);
    ASSERT_EQ(mix.params.size(), 3u);
    EXPECT_EQ(mix.params[0].name, "a");
    // Type descriptors are compared by address, as TypeOf gives one shared descriptor for a type.
    EXPECT_EQ(mix.params[0].type, &TypeOf<int>());
    EXPECT_FALSE(mix.params[0].defaultValue);
    EXPECT_EQ(mix.params[1].name, "b");
    EXPECT_EQ(mix.params[1].type, &TypeOf<float>());
    EXPECT_EQ(mix.params[1].defaultValue, Value(2.5));  // defaults align right
    EXPECT_EQ(mix.params[2].type, &TypeOf<std::string>());
    EXPECT_EQ(mix.params[2].defaultValue, Value(std::string("x")));

    EXPECT_EQ(d.FindMethod("Greet")->returnType, &TypeOf<std::string>());
    // An inherited method keeps the class that registered it as its owner, even when it is looked
    // up through a subclass.
    EXPECT_EQ(d.FindMethod("Twice")->owner, &ReflBase::StaticType());
    EXPECT_EQ(d.FindMethod("Meet")->params[0].type->kind, TypeKind::ObjectRef);  // pointers travel as Refs
    EXPECT_EQ(d.FindMethod("Nope"), nullptr);
}

TEST_F(ReflectionTest, InvokeConvertsFillsDefaultsAndRefuses) {
    SceneObject& o = Make("O");
    auto* d = o.Add<ReflDerived>();
    auto* quiet = o.Add<Quiet>();
    const TypeInfo& type = d->GetType();
    const MethodInfo& mix = *type.FindMethod("Mix");

    Value none;
    const Value args1[] = {Value(std::int64_t{1})};
    // Only a is passed, so b and c come from the defaults and Mix hears "1/2.500000/x". The method
    // returns void, which leaves the result as an empty Value.
    EXPECT_TRUE(mix.Invoke(*d, args1, &none));
    EXPECT_EQ(none, Value());
    const Value args3[] = {Value(std::int64_t{2}), Value(std::int64_t{3}), Value(std::string("y"))};
    // The integer 3 is converted for the float parameter b, which is why it is heard as
    // "3.000000".
    EXPECT_TRUE(mix.Invoke(*d, args3));
    EXPECT_EQ(d->heard, (std::vector<std::string>{"1/2.500000/x", "2/3.000000/y"}));

    // Refused, and nothing called.
    const Value wrongKind[] = {Value(std::string("1"))};
    const Value halfInt[] = {Value(1.5)};
    const Value tooMany[] = {Value(std::int64_t{1}), Value(1.0), Value(std::string("z")), Value(true)};
    // Each call breaks one rule: a required argument is absent, a string is given for an int, 1.5
    // is not a whole number, four arguments meet three parameters, or the instance has the wrong
    // class. In the last case the arguments themselves are fine, as args1 worked before.
    EXPECT_FALSE(mix.Invoke(*d, std::span<const Value>()));  // "a" has no default
    EXPECT_FALSE(mix.Invoke(*d, wrongKind));
    EXPECT_FALSE(mix.Invoke(*d, halfInt));
    EXPECT_FALSE(mix.Invoke(*d, tooMany));
    EXPECT_FALSE(mix.Invoke(*quiet, args1));  // not a ReflDerived
    // Still the two entries from the accepted calls, so no refused call got as far as running Mix.
    EXPECT_EQ(d->heard.size(), 2u);

    // Return values, const methods, inherited methods.
    Value result;
    const Value who[] = {Value(std::string("Ann"))};
    EXPECT_TRUE(type.FindMethod("Greet")->Invoke(*d, who, &result));
    EXPECT_EQ(result, Value(std::string("hi Ann")));
    const Value four[] = {Value(std::int64_t{4})};
    // Twice is registered by ReflBase but runs on the derived instance, and 4 comes back as 8. The
    // same result variable is reused, so its earlier string has to be replaced.
    EXPECT_TRUE(type.FindMethod("Twice")->Invoke(*d, four, &result));
    EXPECT_EQ(result, Value(std::int64_t{8}));
    const Value off[] = {Value(false)};
    // The method registered as "Enabled" takes a bool and sets the state, whereas the C++ call
    // Enabled() on the next line reads it.
    EXPECT_TRUE(type.FindMethod("Enabled")->Invoke(*d, off));
    EXPECT_FALSE(d->Enabled());

    // Enum and object parameters.
    const Value sleepy[] = {Value(std::int64_t{2})};
    EXPECT_TRUE(type.FindMethod("Pick")->Invoke(*d, sleepy));
    EXPECT_EQ(d->mood, Mood::Sleepy);
    const Value friendly[] = {Value(Ref<Object>(d))};
    const Value stranger[] = {Value(Ref<Object>(quiet))};
    EXPECT_TRUE(type.FindMethod("Meet")->Invoke(*d, friendly));
    EXPECT_EQ(d->buddy.Get(), d);
    // A Quiet is not a ReflBase, so the argument is refused by the same kind of class check as a
    // field write, and buddy keeps pointing to d.
    EXPECT_FALSE(type.FindMethod("Meet")->Invoke(*d, stranger));
    EXPECT_EQ(d->buddy.Get(), d);
}

TEST(Reflection, MemberTagsFoundByClass) {
    const TypeInfo& d = ReflDerived::StaticType();
    // The lookup goes by the tag's class and returns null when the member has no tag of that
    // class, whether it has another one, as speed does, or none, as title does.
    const Tweak* tweak = d.FindField("speed")->Tag<Tweak>();
    ASSERT_NE(tweak, nullptr);
    EXPECT_EQ(tweak->group, "motion");
    EXPECT_EQ(d.FindField("speed")->Tag<OtherTag>(), nullptr);
    EXPECT_EQ(d.FindField("title")->Tag<Tweak>(), nullptr);
    ASSERT_NE(d.FindMethod("Mix")->Tag<Tweak>(), nullptr);
    EXPECT_EQ(d.FindMethod("Mix")->Tag<Tweak>()->group, "debug");
    EXPECT_NE(d.FindMethod("Mix")->Tag<MemberTag>(), nullptr);  // the base class matches too
}

TEST(Reflection, ComponentClassFacts) {
    // callbacks is a bit mask of the per-frame callbacks that the class or one of its bases
    // overrides.
    struct Case {
        const TypeInfo* type;
        int order;
        std::uint32_t callbacks;
    };
    // Busy shows how the bits add up: Update comes from ReflBase and the other three from its own
    // overrides. Component and Transform expect 0, so the empty virtuals in the base class must
    // not count as overrides.
    const Case cases[] = {
            {&Component::StaticType(), 0, 0},
            {&Transform::StaticType(), 0, 0},
            {&Quiet::StaticType(), 0, 0},
            {&ReflBase::StaticType(), 0, kHasUpdate},
            {&ReflDerived::StaticType(), 0, kHasUpdate},  // inherited override
            {&Busy::StaticType(), 0, kHasUpdate | kHasLateFrame | kHasFirstFrame | kHasImmediateGui},
            {&Early::StaticType(), -1000, kHasPhysicsStep},
            {&EarlyToo::StaticType(), -1000, kHasPhysicsStep},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type->ExecutionOrder(), c.order) << c.type->FullName();
        EXPECT_EQ(c.type->Callbacks(), c.callbacks) << c.type->FullName();
    }
}

TEST_F(ReflectionTest, FactoriesOnlyForConcreteClasses) {
    EXPECT_TRUE(Shape::StaticType().IsAbstract());
    // Create() on an abstract type returns null, so a caller has to check the result.
    EXPECT_EQ(Shape::StaticType().Create(), nullptr);
    EXPECT_TRUE(SceneObject::StaticType().IsAbstract());  // made by the World only
    EXPECT_TRUE(Object::StaticType().IsAbstract());

    // A protected constructor still gives a factory.
    EXPECT_FALSE(Square::StaticType().IsAbstract());
    SceneObject& o = Make("O");
    // The test could not construct a Square itself, as the constructor is protected. Adding it
    // through its TypeInfo uses the factory that the class's own reflection provides.
    Component* square = o.Add(Square::StaticType());
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(&square->GetType(), &Square::StaticType());
    EXPECT_EQ(&square->Host(), &o);

    // Started after the valid Add, so the count of three covers just the refusals below. Shape is
    // abstract, DataAsset is not a component, and Transform is refused although it is one.
    LogCapture log;
    EXPECT_EQ(o.Add(Shape::StaticType()), nullptr);
    EXPECT_EQ(o.Add(DataAsset::StaticType()), nullptr);
    EXPECT_EQ(o.Add(Transform::StaticType()), nullptr);
    EXPECT_EQ(log.CountOf(LogKind::Error), 3);
    // Square is the only entry: a refused Add leaves nothing behind, and the object's own
    // Transform is not listed among its components.
    EXPECT_EQ(o.Components().size(), 1u);
}

}  // namespace reflection_test
