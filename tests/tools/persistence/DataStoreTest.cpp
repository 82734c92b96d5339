/*
 * Checks that the state of a store's elements comes back from its JSON save file, and what the
 * store does when that file is missing, outdated, unreadable or refused. The store tests put
 * items.save in place or leave it out, build a store, call Initialize() so each element receives
 * its record or none, change an element, then call Save() and compare the file's exact text.
 * Initialize() has to come before Save(), which otherwise returns false and writes nothing.
 * Elements and entries are matched by GUID, so fixed GUIDs replace the random ones wherever file
 * text is compared.
 */
#include "tools/persistence/DataStore.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "tests/support/TestWorld.h"

namespace datastore_test {

using namespace PellkinTools::Core::DesignPatterns::Datastores;
using engine::LogCapture;
using engine::LogKind;
namespace fs = std::filesystem;

// Saved as JSON text inside the string `value` of its entry, which is why the expected files below
// show escaped quotes. The initial values are also what a field gets when the entry does not name
// it.
struct ItemState : ElementSaveable<>::ElementSave {
    TOLM_RECORD(ItemState)
    int count = 0;
    bool unlocked = false;
};
TOLM_REFLECT_RECORD(ItemState, "datastore_test.ItemState") {
    r.Field<&ItemState::count>("count");
    r.Field<&ItemState::unlocked>("unlocked");
}

// An unlockable item; remembers every record it was given.
class Item : public ElementSaveable<ItemState> {
    TOLM_CLASS(Item, ElementSaveable<ItemState>)
public:
    int count = 0;
    bool unlocked = false;
    // Holds one entry for each FromElementSave call; nullopt stands for a null state, which could
    // not otherwise be told from a record full of default values.
    std::vector<std::optional<ItemState>> received;

    void Identity(std::string guid_, std::string name_) {
        guid = std::move(guid_);
        _name = std::move(name_);
    }

protected:
    // A null state means that no record could be given, and it resets both fields, so values from
    // before a second Initialize() do not linger.
    void FromElementSave(const ItemState* state) override {
        received.push_back(state ? std::optional<ItemState>(*state) : std::nullopt);
        count = state ? state->count : 0;
        unlocked = state && state->unlocked;
    }
    ItemState ToElementSave() override {
        ItemState s;
        s.count = count;
        s.unlocked = unlocked;
        return s;
    }
};
TOLM_REFLECT(Item, "datastore_test.Item") {}

struct NothingState : ElementSaveable<>::ElementSave {
    TOLM_RECORD(NothingState)
};
TOLM_REFLECT_RECORD(NothingState, "datastore_test.NothingState") {}

// An element whose record has no fields, to tell a saved but empty record (`{}`) from an entry
// that does not exist (empty text).
class Marker : public ElementSaveable<NothingState> {
    TOLM_CLASS(Marker, ElementSaveable<NothingState>)
protected:
    void FromElementSave(const NothingState*) override {}
    NothingState ToElementSave() override { return {}; }
};
TOLM_REFLECT(Marker, "datastore_test.Marker") {}

class ItemStore : public StoreSaveable<Item> {
    TOLM_CLASS(ItemStore, StoreSaveable<Item>)
public:
    using StoreSaveable<Item>::SaveName;
    // Declaring this overload hides the inherited SaveName(), so the using-declaration above is
    // needed for the getter to stay callable.
    void SaveName(std::string name) { Set("saveName", std::move(name)); }

private:
    void Set(const char* field, std::string value) { GetType().FindField(field)->Set(*this, value); }
};
TOLM_REFLECT(ItemStore, "datastore_test.ItemStore") {}

class PlainStore : public Store<Element> {
    TOLM_CLASS(PlainStore, Store<Element>)
};
TOLM_REFLECT(PlainStore, "datastore_test.PlainStore") {}

class DataStoreTest : public tolm::testing::TestWorld {
protected:
    Item& MakeItem(const std::string& guid, const std::string& name) {
        Item& item = World().CreateAsset<Item>(name);
        item.Identity(guid, name);
        return item;
    }
    // A store saving to items.save with items of these GUIDs.
    ItemStore& MakeStore(const std::vector<std::string>& guids) {
        // The store comes back uninitialised, so a test can still write the file or queue
        // callbacks. Elements keep the order of `guids`, which gives the index that At() takes.
        ItemStore& store = World().CreateAsset<ItemStore>("Items");
        store.SaveName("items");
        for (const std::string& g : guids) store.AddElement(&MakeItem(g, "item " + g));
        return store;
    }
    std::string SavePath() const { return (DataDir() / "items.save").string(); }
    std::string ReadSave() const { return engine::Files::ReadText(SavePath()).value_or("<missing>"); }
    // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
    // statement, so the file is complete before a store reads it.
    void WriteSave(std::string_view text) const { std::ofstream(SavePath(), std::ios::binary) << text; }
    static Item& At(ItemStore& store, std::size_t i) { return *store.Elements().at(i).Get(); }
};

TEST_F(DataStoreTest, NewElementsGetARandomGuidAndADefaultName) {
    Element& a = World().CreateAsset<Element>();
    Element& b = World().CreateAsset<Element>();
    EXPECT_EQ(a.DisplayName(), "Unnamed");
    EXPECT_NE(a.Guid(), b.Guid());
    const std::string& g = a.Guid();
    ASSERT_EQ(g.size(), 36u);
    for (std::size_t i = 0; i < g.size(); ++i) {
        // Hyphens split the 36 characters into groups of 8, 4, 4, 4 and 12, which puts them at 8,
        // 13, 18 and 23; the rest must be lowercase hex digits.
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(g[i], '-') << g;
        else
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(g[i])) && !std::isupper(g[i])) << g;
    }
    EXPECT_EQ(g[14], '4') << "version 4";
    EXPECT_NE(World().CreateAsset<ItemStore>().SaveName(), World().CreateAsset<ItemStore>().SaveName());
}

TEST_F(DataStoreTest, FreshInstallGivesEveryElementNoneAndRunsWaitingCallbacksOnce) {
    ItemStore& store = MakeStore({"g1", "g2"});
    std::vector<std::string> ran;
    At(store, 0).AfterInitialization([&] { ran.push_back("first"); });
    At(store, 1).AfterInitialization([&] { ran.push_back("second"); });
    At(store, 1).AfterInitialization([&] { ran.push_back("second again"); });

    LogCapture log;
    store.Initialize();
    // One warning for the whole store, not one per element, and no error: a first run has no file
    // yet.
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.CountOf(LogKind::Warning,
                          "[Save] Error, can not load from path " + SavePath() + ", file does not exist"),
              1);
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(At(store, i).received.size(), 1u);
        EXPECT_FALSE(At(store, i).received[0].has_value());
        EXPECT_TRUE(At(store, i).Initialized());
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "second again"}));

    // A second initialisation runs only what was added since.
    At(store, 0).AfterInitialization([&] { ran.push_back("now"); });
    // The list shows that the three earlier callbacks were used up: `now` is added exactly once
    // and none of them runs again.
    store.Initialize();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "second again", "now"}));
}

TEST_F(DataStoreTest, SavedStateComesBackInTheNextRun) {
    {
        ItemStore& store = MakeStore({"g1", "g2"});
        LogCapture log;
        store.Initialize();
        At(store, 0).count = 3;
        At(store, 0).unlocked = true;
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(ReadSave(), R"({"datas":[{"guid":"g1","value":"{\"count\":3,\"unlocked\":true}"},)"
                              R"({"guid":"g2","value":"{\"count\":0,\"unlocked\":false}"}]})");
    }
    // Stands for the next start of the program: the objects are replaced and only the files carry
    // over, so the block above keeps its references from outliving them.
    RebuildWorld();
    // With the order reversed, g1 now sits at index 1 while its entry is still first in the file,
    // so a match by position would give it count 0.
    ItemStore& store = MakeStore({"g2", "g1"});
    LogCapture log;
    store.Initialize();
    EXPECT_TRUE(log.Entries().empty());
    Item& g1 = At(store, 1);
    ASSERT_EQ(g1.received.size(), 1u);
    ASSERT_TRUE(g1.received[0].has_value());
    EXPECT_EQ(g1.received[0]->count, 3);
    EXPECT_TRUE(g1.received[0]->unlocked);
    EXPECT_EQ(g1.count, 3);
}

TEST_F(DataStoreTest, EntriesOfRemovedElementsStayInTheFile) {
    ItemStore& store = MakeStore({"g1", "g2"});
    LogCapture log;
    store.Initialize();
    At(store, 1).count = 5;
    ASSERT_TRUE(store.Save());
    // Taken before the removal, because index 1 no longer exists afterwards.
    Item& gone = At(store, 1);
    EXPECT_TRUE(store.RemoveElement(&gone));
    At(store, 0).count = 1;
    ASSERT_TRUE(store.Save());
    // g2 keeps the count 5 from the earlier save: saving replaces the entries of present elements
    // and leaves the others alone.
    EXPECT_EQ(ReadSave(), R"({"datas":[{"guid":"g1","value":"{\"count\":1,\"unlocked\":false}"},)"
                          R"({"guid":"g2","value":"{\"count\":5,\"unlocked\":false}"}]})");
    // Reading the file again must also carry the entry without an element along, or the save after
    // it would drop g2.
    store.Initialize();
    ASSERT_TRUE(store.Save());
    EXPECT_NE(ReadSave().find(R"("guid":"g2")"), std::string::npos);
}

TEST_F(DataStoreTest, RecordWithoutFieldsIsSavedAsAnEmptyObject) {
    StoreSave* save = StoreSave::Create("markers");
    Marker& marker = World().CreateAsset<Marker>();
    marker.SetStoreSave(save);
    marker.Save();
    EXPECT_EQ(save->GetData(marker.Guid()), "{}");
    EXPECT_EQ(save->GetData("nobody"), "");
    // A GUID that is already listed has its text replaced, so the list stays at one entry; the
    // lookup of `nobody` did not add one either.
    save->SetData(marker.Guid(), "{ }");
    EXPECT_EQ(save->Datas().size(), 1u);
}

TEST_F(DataStoreTest, LookupsTakeTheFirstMatchInListOrder) {
    PlainStore& store = World().CreateAsset<PlainStore>();
    std::vector<Item*> items;
    // a and c share the name Sword, so the name finds a and only the GUID reaches c.
    for (auto [guid, name] : {std::pair{"a", "Sword"}, {"b", "Shield"}, {"c", "Sword"}}) {
        items.push_back(&MakeItem(guid, name));
        store.AddElement(items.back());
    }
    EXPECT_EQ(store.GetElementByName("Sword"), items[0]);
    EXPECT_EQ(store.GetElementByName("Shield"), items[1]);
    EXPECT_EQ(store.GetElementByName("sword"), nullptr);
    EXPECT_EQ(store.GetElementByGuid("c"), items[2]);
    EXPECT_EQ(store.GetElementByGuid("d"), nullptr);

    // A plain store initialises its elements in order; a destroyed one is skipped.
    std::vector<std::string> order;
    for (Item* item : items) item->AfterInitialization([&order, item] { order.push_back(item->Guid()); });
    // RemoveElement is not called, so the lookup and Initialize() have to cope with an element
    // that was destroyed while listed. items[1] must not be dereferenced from here on.
    World().DestroyNow(items[1]);
    EXPECT_EQ(store.GetElementByName("Shield"), nullptr);
    store.Initialize();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c"}));
}

TEST_F(DataStoreTest, AfterInitializationOfAnInitialisedElementRunsAtOnceAndOnlyOnce) {
    Element& element = World().CreateAsset<Element>();
    element.Initialize();
    int runs = 0;
    // The element is already initialised, so the callback runs inside this call and is not kept
    // for the next Initialize().
    element.AfterInitialization([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    element.Initialize();
    EXPECT_EQ(runs, 1);
}

// The record of an element whose build dropped a field (`colour`) and added
// one (`unlocked`, absent from the entry): what it still knows comes back,
// the rest of the store is untouched, and the next save holds its own fields.
TEST_F(DataStoreTest, ARecordThatGainedAndLostAFieldKeepsWhatItKnows) {
    WriteSave(R"({"datas":[{"guid":"g1","value":"{\"count\":4,\"colour\":\"red\"}"},)"
              R"({"guid":"g2","value":"{\"count\":2,\"unlocked\":true}"}]})");
    ItemStore& store = MakeStore({"g1", "g2"});
    LogCapture log;
    store.Initialize();
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].kind, LogKind::Warning);
    // The message gives two places: `/datas/0/value` is the entry in the file, `/colour` the field
    // within the JSON text that entry holds.
    EXPECT_EQ(log.Entries()[0].text, "[Save] Read the saved state of element g1 without what datastore_test.ItemState "
                                     "no longer has (" +
                                             SavePath() +
                                             ", entry /datas/0/value: /colour: unknown field 'colour' of "
                                             "datastore_test.ItemState); the next save leaves it out");
    ASSERT_TRUE(At(store, 0).received.at(0).has_value());
    EXPECT_EQ(At(store, 0).received[0]->count, 4);
    EXPECT_FALSE(At(store, 0).received[0]->unlocked);
    EXPECT_TRUE(At(store, 1).unlocked);

    At(store, 0).count = 5;
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadSave(), R"({"datas":[{"guid":"g1","value":"{\"count\":5,\"unlocked\":false}"},)"
                          R"({"guid":"g2","value":"{\"count\":2,\"unlocked\":true}"}]})");
}

// An entry that does not read gives its element none, and its text is kept
// in the file under a GUID no element has, so the element's next save does
// not lose it.
TEST_F(DataStoreTest, UnreadableRecordGivesNoneNamesItsPlaceAndIsKept) {
    // g1 holds text where a number belongs. The name g1.bad is taken by a different text, so the
    // unreadable one has to go to g1.bad2.
    WriteSave(R"({"datas":[{"guid":"g1","value":"{\"count\":\"many\"}"},)"
              R"({"guid":"g2","value":"{\"count\":2}"},{"guid":"g1.bad","value":"older"}]})");
    ItemStore& store = MakeStore({"g1", "g2"});
    LogCapture log;
    store.Initialize();
    EXPECT_EQ(log.CountOf(LogKind::Error, "[Save] Error, fail to read the saved state of element g1"), 1);
    EXPECT_TRUE(log.Contains(SavePath() + ", entry /datas/0/value: /count"));
    EXPECT_TRUE(log.Contains("its text is kept as the entry g1.bad2"));
    EXPECT_FALSE(At(store, 0).received.at(0).has_value());
    ASSERT_TRUE(At(store, 1).received.at(0).has_value());
    EXPECT_EQ(At(store, 1).received[0]->count, 2);

    At(store, 0).count = 1;
    ASSERT_TRUE(store.Save());
    const std::string saved = R"({"datas":[{"guid":"g1","value":"{\"count\":1,\"unlocked\":false}"},)"
                              R"({"guid":"g2","value":"{\"count\":2,\"unlocked\":false}"},)"
                              R"({"guid":"g1.bad","value":"older"},)"
                              R"({"guid":"g1.bad2","value":"{\"count\":\"many\"}"}]})";
    EXPECT_EQ(ReadSave(), saved);

    // Kept once: the same text unread again goes to the same entry.
    WriteSave(R"({"datas":[{"guid":"g1","value":"{\"count\":\"many\"}"},)"
              R"({"guid":"g1.bad","value":"{\"count\":\"many\"}"}]})");
    // The earlier messages name g1.bad2 and would make the check for its absence fail.
    log.Clear();
    store.Initialize();
    EXPECT_TRUE(log.Contains("its text is kept as the entry g1.bad"));
    // Needed besides the line above, since a search for g1.bad also matches g1.bad2.
    EXPECT_FALSE(log.Contains("g1.bad2"));
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(store.GetStoreSave()->Datas().size(), 3u);  // g1, g1.bad, g2
}

TEST_F(DataStoreTest, UnreadableStoreFileIsKeptAsideBeforeTheNextSave) {
    // The value is a number where a string belongs, so the whole file fails to read instead of a
    // single entry.
    WriteSave(R"({"datas":[{"guid":"g1","value":3}]})");
    ItemStore& store = MakeStore({"g1"});
    LogCapture log;
    store.Initialize();
    EXPECT_EQ(log.CountOf(LogKind::Error, "/datas/0/value"), 1);
    EXPECT_FALSE(At(store, 0).received.at(0).has_value());
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(engine::Files::ReadText(SavePath() + ".bad").value_or(""), R"({"datas":[{"guid":"g1","value":3}]})");
    EXPECT_EQ(ReadSave(), R"({"datas":[{"guid":"g1","value":"{\"count\":0,\"unlocked\":false}"}]})");
}

TEST_F(DataStoreTest, SavingBeforeInitialisingWritesNothing) {
    ItemStore& store = MakeStore({"g1"});
    LogCapture log;
    // Save() rewrites the file, so without a prior read it could wipe out entries it does not know
    // of.
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(log.CountOf(LogKind::Error, "before Initialize()"), 1);
    EXPECT_FALSE(fs::exists(SavePath()));
}

TEST_F(DataStoreTest, SaveNameThatLeavesTheDataDirectoryIsRefused) {
    ItemStore& store = MakeStore({"g1"});
    // From the data directory this would lead to outside.save one level up, which the last check
    // looks for.
    store.SaveName("../outside");
    LogCapture log;
    store.Initialize();
    EXPECT_FALSE(At(store, 0).received.at(0).has_value());
    EXPECT_FALSE(store.Save());
    // One error from Initialize() and one from Save().
    EXPECT_EQ(log.CountOf(LogKind::Error, "refused file configuration"), 2);
    EXPECT_FALSE(fs::exists(DataDir().parent_path() / "outside.save"));
}

TEST_F(DataStoreTest, StoresAndElementsLoadFromContent) {
    engine::Resources::Root(DataDir() / "content");
    auto write = [&](const std::string& path, const std::string& json) {
        fs::path file = DataDir() / "content" / (path + ".json");
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << json;
    };
    write("items/Sword", R"({"kind": "asset", "type": "datastore_test.Item", "name": "Sword",
                             "fields": {"guid": "5f0c", "_name": "Sword"}})");
    write("items/Shield", R"({"kind": "asset", "type": "datastore_test.Item", "name": "Shield",
                              "fields": {"guid": "77aa", "_name": "Shield"}})");
    write("stores/Items", R"({"kind": "asset", "type": "datastore_test.ItemStore", "name": "Items",
                              "fields": {"saveName": "items", "elements": ["@items/Sword", "@items/Shield"]}})");
    engine::ContentErrors errors;
    auto* store = dynamic_cast<ItemStore*>(engine::Resources::Load("stores/Items", errors));
    for (const engine::ContentError& e : errors) ADD_FAILURE() << e.Text();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->SaveName(), "items");
    ASSERT_EQ(store->Elements().size(), 2u);
    EXPECT_EQ(store->GetElementByGuid("77aa"), store->GetElementByName("Shield"));
    // Rules out that the two lookups above were equal only because both found nothing.
    EXPECT_NE(store->GetElementByName("Shield"), nullptr);

    LogCapture log;
    store->Initialize();
    store->GetElementByName("Sword")->count = 8;
    ASSERT_TRUE(store->Save());
    EXPECT_NE(ReadSave().find(R"({"guid":"5f0c","value":"{\"count\":8,)"), std::string::npos) << ReadSave();
    // Resources is reached through static calls, so what was loaded here is dropped rather than
    // left to later tests.
    engine::Resources::Clear();
}

}  // namespace datastore_test
