// The console's scan: which members of which live components it finds, in
// what order, one record per component; reading, writing and calling through
// the records; and the asset that styles the console.

#include "tools/console/Nimbel.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"
#include "tools/console/Settings.h"

namespace PellkinTools::Nimbel {
namespace {

using engine::Value;

// One tagged public method, one tagged private method, two tagged public
// fields, and members the console must leave out.
class Hand : public engine::Component {
    TOLM_CLASS(Hand, engine::Component)
public:
    // Starts at 2, so a test that sets 7.5 after the scan can tell a live read from a value stored
    // by the scan.
    float size = 2;
    int count = 3;
    float untagged = 0;
    float secret = 0;  // registered private
    float kept = 0;    // serialized but hidden
    // A tally that shows whether a method really ran: Change adds to it, Reset clears it, and a
    // refused call must leave it as it was.
    int changes = 0;

    // The scale is cut to a whole number before the product, so 2 and 3.0 add 6, while a scale
    // below 1 would add nothing.
    void Change(int times, float scale) { changes += times * static_cast<int>(scale); }
    // Throws so that a test can see Call turn an exception into a log entry and a false result.
    void Boom() { throw std::runtime_error("boom"); }

private:
    // Private in C++ but registered below, which shows that access does not keep a method out of a
    // record as it does a field.
    void Reset() { changes = 0; }
};
// The order of registration, not of declaration, is the order inside a record: count is declared
// second but registered last. The tests pick members by index (Change 0, Reset 1, Boom 2; size 0,
// count 1), so a tagged member added in between shifts those numbers.
TOLM_REFLECT(Hand, "test.console.Hand") {
    // Two floats become the range of the tag, read back as rangeFloat (0, 20).
    t.Field<&Hand::size>("size").Tag(Command::Make(0.0f, 20.0f));
    t.Field<&Hand::untagged>("untagged");
    // Without kPublicField the reflection treats the field as private, although the C++ member is
    // public. It carries a tag, so its flags alone must keep it out.
    t.Field<&Hand::secret>("secret", engine::kSerializedField).Tag(Command::Make(""));
    // Public and tagged, so kHiddenField is what leaves it out.
    t.Field<&Hand::kept>("kept", engine::kPublicField | engine::kSerializedField | engine::kHiddenField)
            .Tag(Command::Make(""));
    // A single int becomes the step of the tag, read back as stepInt 1.
    t.Field<&Hand::count>("count").Tag(Command::Make(1));
    // One default for two parameters belongs to the last one: scale falls back to 1, while times
    // must be given.
    t.Method("Change", &Hand::Change, {"times", "scale"}, {Value(1.0)}).Tag(Command::Make("Change the hand."));
    t.Method("Reset", &Hand::Reset).Tag(Command::Make(""));
    t.Method("Boom", &Hand::Boom).Tag(Command::Make(""));
}

// Nothing here is tagged, so a scan makes no record for it. It also serves as the wrong target for
// members of Hand.
class Plain : public engine::Component {
    TOLM_CLASS(Plain, engine::Component)
public:
    float speed = 1;
    void Go() {}
};
TOLM_REFLECT(Plain, "test.console.Plain") {
    t.Field<&Plain::speed>("speed");
    t.Method("Go", &Plain::Go);
}

// Members tagged on a base are found on the subclass; an override registered
// again is one method with the subclass's tag, and an untagged base method
// tagged by the subclass's registration shows too.
class Base : public engine::Component {
    TOLM_CLASS(Base, engine::Component)
public:
    float baseValue = 0;
    // Names the body that ran last, which tells an override from the method it replaces.
    std::string calledBy;
    virtual void Act() { calledBy = "base"; }
    virtual void Quiet() { calledBy = "base quiet"; }
    void Idle() {}
};
TOLM_REFLECT(Base, "test.console.Base") {
    t.Field<&Base::baseValue>("baseValue").Tag(Command::Make(0.5f));
    t.Method("Act", &Base::Act).Tag(Command::Make("base act"));
    // Registered without a tag; the one it ends up with comes from the registration of Derived.
    t.Method("Quiet", &Base::Quiet);
    t.Method("Idle", &Base::Idle);
}

class Derived : public Base {
    TOLM_CLASS(Derived, Base)
public:
    float ownValue = 0;
    void Act() override { calledBy = "derived"; }
    void Quiet() override { calledBy = "derived quiet"; }
};
// Registering Act and Quiet again changes their tags but not their places: they keep the order
// Base gave them, and the fields of Base come before ownValue.
TOLM_REFLECT(Derived, "test.console.Derived") {
    t.Field<&Derived::ownValue>("ownValue").Tag(Command::Make(""));
    t.Method("Act", &Derived::Act).Tag(Command::Make("derived act"));
    t.Method("Quiet", &Derived::Quiet).Tag(Command::Make("now loud"));
}

std::vector<std::string> MethodNames(const Nimbel::Minion& m) {
    std::vector<std::string> out;
    for (const MethodReference& r : m.methods) out.push_back(r.info->name);
    return out;
}

// A field record holds the name itself, where a method record points to its MethodInfo. Read and
// Write therefore take a name and Call takes the info.
std::vector<std::string> FieldNames(const Nimbel::Minion& m) {
    std::vector<std::string> out;
    for (const FieldReference& r : m.fields) out.push_back(r.field);
    return out;
}

using NimbelTest = tolm::testing::TestWorld;

TEST_F(NimbelTest, AComponentGetsOneRecordWithItsTaggedMethodsThenItsPublicTaggedFields) {
    Hand& hand = *Make("Hand").Add<Hand>();
    Make("Other").Add<Plain>();  // nothing tagged: no record
    Nimbel::Scan(World());

    // Must stop the test on failure, since the next line indexes the list.
    ASSERT_EQ(Nimbel::minions.size(), 1u);
    const Nimbel::Minion& m = Nimbel::minions[0];
    // Compares addresses: the record refers to the live component, not to a copy.
    EXPECT_EQ(m.mono, &hand);
    // This is the name given at registration, not the C++ class name.
    EXPECT_EQ(m.TypeName(), "test.console.Hand");
    EXPECT_EQ(m.ObjectName(), "Hand");
    // Private methods count; private and hidden fields do not.
    EXPECT_EQ(MethodNames(m), (std::vector<std::string>{"Change", "Reset", "Boom"}));
    EXPECT_EQ(FieldNames(m), (std::vector<std::string>{"size", "count"}));
    EXPECT_EQ(m.methods[0].attribute.description, "Change the hand.");
    EXPECT_EQ(m.fields[0].attribute.rangeFloat, std::make_pair(0.0f, 20.0f));
    EXPECT_EQ(m.fields[1].attribute.stepInt, 1);
    // Built from the registered type name and the parameter names given to t.Method; the default
    // of scale is not shown.
    EXPECT_EQ(m.methods[0].ToString(), "test.console.Hand.Change(int times, float scale)");
}

TEST_F(NimbelTest, RescanningOrListingAComponentTwiceMakesNoDuplicates) {
    Hand& a = *Make("A").Add<Hand>();
    Hand& b = *Make("B").Add<Hand>();
    // Holds b twice and ends in null. The scan is to skip the null and keep the first mention of
    // b, giving b, a.
    const std::vector<engine::Ref<engine::Component>> list{&b, &a, &b, nullptr};
    // The second pass shows that a scan replaces the list. If it appended, there would be four
    // records, or records with doubled members.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Nimbel::Scan(list);
        // Two components of the same class: two records, in the order given.
        ASSERT_EQ(Nimbel::minions.size(), 2u);
        EXPECT_EQ(Nimbel::minions[0].mono, &b);
        EXPECT_EQ(Nimbel::minions[1].mono, &a);
        for (const Nimbel::Minion& m : Nimbel::minions) {
            // The repeated mention of b must not append its members again, which would give 6
            // methods and 4 fields.
            EXPECT_EQ(m.methods.size(), 3u);
            EXPECT_EQ(m.fields.size(), 2u);
        }
    }
}

TEST_F(NimbelTest, InheritedTagsCountAndAnOverrideIsOneMethodCalledOnTheSubclass) {
    Derived& d = *Make("D").Add<Derived>();
    Nimbel::Scan(World());
    ASSERT_EQ(Nimbel::minions.size(), 1u);
    const Nimbel::Minion& m = Nimbel::minions[0];
    // In the base's member order; Idle stays untagged everywhere.
    EXPECT_EQ(MethodNames(m), (std::vector<std::string>{"Act", "Quiet"}));
    EXPECT_EQ(m.methods[0].attribute.description, "derived act");
    EXPECT_EQ(m.methods[1].attribute.description, "now loud");
    EXPECT_EQ(FieldNames(m), (std::vector<std::string>{"baseValue", "ownValue"}));

    // The pointer registered last for Act is called through a reference to the base component
    // type, and the body of Derived must run.
    EXPECT_TRUE(Nimbel::Call(m.mono, *m.methods[0].info, {}));
    EXPECT_EQ(d.calledBy, "derived");
}

TEST_F(NimbelTest, FieldsAreReadAndWrittenByNameAtTheMomentOfTheCall) {
    Hand& hand = *Make("Hand").Add<Hand>();
    Nimbel::Scan(World());
    const Nimbel::Minion& m = Nimbel::minions[0];

    hand.size = 7.5f;  // changed after the scan
    // Gives 7.5 and not the 2 that was there during the scan. The float comes back as a double,
    // and 7.5 is exact in both, so plain equality holds.
    EXPECT_EQ(Nimbel::Read(m.mono, "size"), Value(7.5));
    EXPECT_TRUE(Nimbel::Write(m.mono, "count", Value(std::int64_t{9})));
    EXPECT_EQ(hand.count, 9);

    // Captured from here on, after the write that succeeds.
    engine::LogCapture log;
    struct Case {
        const char* field;
        Value value;
        const char* says;
    };
    // Values are refused rather than bent to fit: 2.5 is not rounded for an int, and a NaN is not
    // stored in a float.
    const Case refused[] = {
            {"count", Value(std::string("nine")), "does not fit a int"},
            {"count", Value(2.5), "does not fit a int"},
            {"size", Value(std::nan("")), "does not fit a float"},
            {"nothing", Value(1.0), "no such field"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.field);
        // Cleared for each case, so the count of 1 belongs to this write alone.
        log.Clear();
        EXPECT_FALSE(Nimbel::Write(m.mono, c.field, c.value));
        EXPECT_EQ(log.CountOf(engine::LogKind::Warning, c.says), 1);
    }
    // Still the 9 and 7.5 set above, so a refused write leaves the field untouched.
    EXPECT_EQ(hand.count, 9);
    EXPECT_EQ(hand.size, 7.5f);
    // An unknown name reads as an empty Value instead of failing.
    EXPECT_EQ(Nimbel::Read(m.mono, "nothing"), Value());
}

TEST_F(NimbelTest, ARecordOfADestroyedComponentStaysUntilTheNextScanAndDoesNothing) {
    engine::SceneObject& obj = Make("Hand");
    obj.Add<Hand>();
    Nimbel::Scan(World());
    // Nothing tells the console about this; the reference in the record turns null by itself.
    World().DestroyNow(&obj);

    ASSERT_EQ(Nimbel::minions.size(), 1u);
    const Nimbel::Minion& m = Nimbel::minions[0];
    EXPECT_EQ(m.mono, nullptr);
    EXPECT_EQ(m.TypeName(), "");
    EXPECT_EQ(m.ObjectName(), "");
    engine::LogCapture log;
    EXPECT_EQ(Nimbel::Read(m.mono, "size"), Value());
    EXPECT_FALSE(Nimbel::Write(m.mono, "size", Value(1.0)));
    // The MethodInfo can still be followed here because it belongs to the type, not to the
    // destroyed component.
    EXPECT_FALSE(Nimbel::Call(m.mono, *m.methods[0].info, {}));
    // A refused write is logged as a warning and a refused call as an error, so both kinds are
    // added up.
    EXPECT_EQ(log.CountOf(engine::LogKind::Warning, "destroyed") + log.CountOf(engine::LogKind::Error, "destroyed"), 2);

    // Refills the list that m refers into, so m must not be used after this.
    Nimbel::Scan(World());
    EXPECT_TRUE(Nimbel::minions.empty());
}

TEST_F(NimbelTest, MethodsAreCalledWithTheirArgumentsAndRefusalsAndThrowsAreLogged) {
    Hand& hand = *Make("Hand").Add<Hand>();
    Nimbel::Scan(World());
    const Nimbel::Minion& m = Nimbel::minions[0];
    const engine::MethodInfo& change = *m.methods[0].info;

    // 2 times 3 makes the 6 expected below; the double is converted to the float parameter.
    const Value both[] = {Value(std::int64_t{2}), Value(3.0)};
    EXPECT_TRUE(Nimbel::Call(m.mono, change, both));
    EXPECT_EQ(hand.changes, 6);
    const Value timesOnly[] = {Value(std::int64_t{4})};  // scale takes its default, 1
    EXPECT_TRUE(Nimbel::Call(m.mono, change, timesOnly));
    // The 6 from before plus 4 times 1.
    EXPECT_EQ(hand.changes, 10);
    EXPECT_TRUE(Nimbel::Call(m.mono, *m.methods[1].info, {}));  // the private Reset
    // Back to zero, so the check after the refused calls shows any that ran.
    EXPECT_EQ(hand.changes, 0);

    engine::LogCapture log;
    struct Case {
        std::vector<Value> args;
        const char* says;
    };
    // Too few, wrongly typed and too many arguments. The first case fails because times has no
    // default.
    const Case refused[] = {
            {{}, "no value for parameter 'times'"},
            {{Value(std::string("two"))}, "does not fit"},
            {{Value(std::int64_t{1}), Value(1.0), Value(1.0)}, "3 arguments for 2 parameters"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.says);
        log.Clear();
        EXPECT_FALSE(Nimbel::Call(m.mono, change, c.args));
        EXPECT_EQ(log.CountOf(engine::LogKind::Error, c.says), 1);
    }
    EXPECT_EQ(hand.changes, 0);

    log.Clear();
    // An exception does not leave Call; it is logged under its own kind, Exception, and not as an
    // Error.
    EXPECT_FALSE(Nimbel::Call(m.mono, *m.methods[2].info, {}));  // Boom throws
    EXPECT_EQ(log.CountOf(engine::LogKind::Exception, "boom"), 1);

    // A method of another class is refused, not called on the wrong object.
    log.Clear();
    Plain& plain = *Make("Plain").Add<Plain>();
    // Call needs no record, just a component and a method. The arguments are the ones that worked
    // above, so the object is the one thing wrong.
    EXPECT_FALSE(Nimbel::Call(engine::Ref<engine::Component>(plain), change, both));
    EXPECT_EQ(log.CountOf(engine::LogKind::Error, "is not a test.console.Hand"), 1);
}

TEST_F(NimbelTest, FieldAndMethodAppendToOneRecordAndRefuseMembersTheClassLacks) {
    Hand& hand = *Make("Hand").Add<Hand>();
    Plain& plain = *Make("Plain").Add<Plain>();
    // No scan comes first: Field makes the record and the later calls append to it. The count of 1
    // below also needs the list to be empty when the test starts.
    EXPECT_TRUE(Nimbel::Field(hand, "size", Command(0.0f, 1.0f)));
    EXPECT_TRUE(Nimbel::Method(hand, *Hand::StaticType().FindMethod("Reset"), Command("")));
    // The command is passed in, so a field registered without a tag is accepted.
    EXPECT_TRUE(Nimbel::Field(hand, "untagged", Command(2)));
    ASSERT_EQ(Nimbel::minions.size(), 1u);
    // Equal addresses show that GetMinion hands out the record in the list and does not make a
    // second one.
    EXPECT_EQ(&Nimbel::GetMinion(hand), &Nimbel::minions[0]);
    EXPECT_EQ(FieldNames(Nimbel::minions[0]), (std::vector<std::string>{"size", "untagged"}));
    EXPECT_EQ(MethodNames(Nimbel::minions[0]), (std::vector<std::string>{"Reset"}));

    engine::LogCapture log;
    // The class is checked before a record is made, so these two refusals leave the list at one
    // entry.
    EXPECT_FALSE(Nimbel::Field(plain, "size", Command("")));
    EXPECT_FALSE(Nimbel::Method(plain, *Hand::StaticType().FindMethod("Reset"), Command("")));
    EXPECT_EQ(log.CountOf(engine::LogKind::Error), 2);
    EXPECT_EQ(Nimbel::minions.size(), 1u) << "a refused member makes no record";

    // Unlike a refused Field or Method, asking for the record creates it, even for a component
    // with nothing to show.
    Nimbel::GetMinion(plain);
    EXPECT_EQ(Nimbel::minions.size(), 2u);
    EXPECT_EQ(Nimbel::minions[1].mono, &plain);
}

TEST_F(NimbelTest, TheWorldScanCoversInactiveObjectsInHierarchyOrder) {
    engine::SceneObject& root = Make("Root");
    // The child gets its component before the root does, so an order by creation would fail: the
    // parent has to come first.
    Hand& child = *Make("Child", &root).Add<Hand>();
    Derived& first = *root.Add<Derived>();
    engine::SceneObject& off = Make("Off");
    Hand& sleeping = *off.Add<Hand>();
    // Switched off before the scan, and still expected as the third record.
    off.SetActive(false);
    Nimbel::Scan(World());
    ASSERT_EQ(Nimbel::minions.size(), 3u);
    EXPECT_EQ(Nimbel::minions[0].mono, &first);
    EXPECT_EQ(Nimbel::minions[1].mono, &child);
    EXPECT_EQ(Nimbel::minions[2].mono, &sleeping);
}

TEST_F(NimbelTest, SettingsScaleTheTextSizesAndRefuseOutOfRangeContent) {
    Settings& defaults = World().CreateAsset<Settings>();
    EXPECT_EQ(defaults.ParagraphSize(), 9.0f);
    EXPECT_EQ(defaults.HeaderSize(), 15.75f);

    // Must be set before the first Load, because names such as "console/Good" are looked up under
    // this folder.
    engine::Resources::Root(DataDir() / "content");
    // Writes one settings file and returns the name to load it by, without the content folder or
    // the extension.
    auto write = [&](const std::string& name, const std::string& fields) {
        std::filesystem::path file = DataDir() / "content" / "console" / (name + ".json");
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed when this statement ends and Load
        // finds the whole file.
        std::ofstream(file, std::ios::binary)
                << R"({"kind": "asset", "type": "PellkinTools.Nimbel.Settings", "fields": {)" << fields << "}}";
        return "console/" + name;
    };

    engine::ContentErrors errors;
    auto* good = dynamic_cast<Settings*>(engine::Resources::Load(
            write("Good", R"("size": 1.25, "headerFontSize": 20, "dark": [0.1, 0.2, 0.3, 1])"), errors));
    // Null if the load failed or gave another type, so the test must stop before using it.
    ASSERT_NE(good, nullptr);
    // The size multiplies the font size: 20 times 1.25 is 25.
    EXPECT_EQ(good->HeaderSize(), 25.0f);
    EXPECT_EQ(good->dark.b, 0.3f);

    // Each pair is the fields to write and the path the error must name. The 1.25 above is
    // accepted and 1.3 is not, so the upper limit lies between them.
    const std::pair<const char*, const char*> bad[] = {{R"("size": 0.2)", "/size"},
                                                       {R"("size": 1.3)", "/size"},
                                                       {R"("headerFontSize": 0)", "/headerFontSize"},
                                                       {R"("parapgraphFontSize": -1)", "/parapgraphFontSize"}};
    int index = 0;
    for (const auto& [fields, path] : bad) {
        SCOPED_TRACE(fields);
        engine::ContentErrors refused;
        // The running index gives each case a file of its own, so no load meets the content of an
        // earlier case.
        EXPECT_EQ(engine::Resources::Load(write("Bad" + std::to_string(index++), fields), refused), nullptr);
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_NE(refused[0].Text().find(path), std::string::npos) << refused[0].Text();
    }
}

}  // namespace
}  // namespace PellkinTools::Nimbel
