#pragma once
// Data stores: authored data assets that list element assets (every
// unlockable item, each with a stable GUID and a display name), looked up by
// GUID or name. A saveable store also keeps the run-time state of its
// elements in one save file.
//
//   Element                 a data asset with `guid` and a display name `_name`
//   ElementSaveable         an element that can put its state in a StoreSave
//   ElementSaveable<R>      ... as the record R (a reflected record deriving
//                           ElementSaveable<>::ElementSave), through
//                           FromElementSave / ToElementSave
//   Store<E>                the ordered list `elements` of E and the lookups
//   StoreSaveable<E>        a store of saveable elements with its save file
//   StoreSave               that file's content: one entry per element GUID
//
// The save file of a StoreSaveable is saveName + ".save" in the persistent
// data directory, {"datas":[{"guid":G,"value":V},...]}, one entry per element
// ever saved in the order first added; V is the JSON text of the element's
// record. Entries of elements no longer in the store are kept, and so is the
// text of an entry that did not read, as the entry GUID + ".bad"
// (StoreSave::ReadEntry).
//
// Lifecycle: content loads the store and its elements; game code calls
// Initialize() before it reads any element's state (each element then gets
// its saved record, or none, and its waiting AfterInitialization callbacks
// run), and Save() whenever the state should reach the disk.
//
// An element's display name is DisplayName(): Name() is already the asset's
// own name (its content file's), a different thing.
//
// Main thread only.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/JsonSerializer.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tools/persistence/SaveData.h"

namespace PellkinTools::Core::DesignPatterns::Datastores {

// A fresh random (version 4) GUID: 36 characters, 8-4-4-4-12 lowercase hex
// digits with hyphens. Draws from the system's entropy, never from the
// gameplay generator, so making assets does not change a seeded run.
std::string NewGuid();

// The saved entries of one saveable store.
class StoreSave : public PellkinTools::Core::Save::SaveData<StoreSave> {
    TOLM_CLASS(StoreSave, PellkinTools::Core::Save::SaveData<StoreSave>)
public:
    // One element's entry: its GUID and the JSON text of its record.
    class Data {
    public:
        TOLM_RECORD(Data)
        Data() = default;
        explicit Data(std::string guid_) : guid(std::move(guid_)) {}
        const std::string& Guid() const { return guid; }
        const std::string& Value() const { return value; }
        void Value(std::string value_) { value = std::move(value_); }

    private:
        std::string guid;
        std::string value;
    };

    // The value of the first entry with this GUID; "" when there is none.
    std::string GetData(const std::string& _guid) const;
    // Sets the value of the first entry with this GUID, appending an entry
    // when there is none.
    void SetData(const std::string& _guid, std::string _data);

    const std::vector<Data>& Datas() const { return datas; }

    // Where the entry of a GUID sits, for messages: "FILE, entry /datas/3/value".
    std::string EntryPlace(const std::string& _guid) const;

    // Reads the entry of a GUID into `record`, a reflected record of
    // `recordType`. False when there is no entry or it is empty, and when it
    // does not read: then an error names the file and the place, the record
    // is left as it was, and the text is kept as the entry of the GUID +
    // ".bad" (".bad2", ... when another text holds that), which no element
    // owns, so the element's next save cannot lose it. Members the record has
    // no field for (fields a later build dropped or renamed) do not stop the
    // read: one warning names them, and the element's next save leaves them
    // out.
    bool ReadEntry(const std::string& _guid, const engine::TypeDesc& recordType, void* record);

private:
    std::vector<Data> datas;
};

class Element : public engine::DataAsset {
    TOLM_CLASS(Element, engine::DataAsset)
public:
    Element();

    const std::string& Guid() const { return guid; }
    // The display name (`_name`, "Unnamed" by default). Need not be unique.
    const std::string& DisplayName() const { return _name; }
    bool Initialized() const { return initialized; }

    // Marks the element initialised and runs, once, the callbacks that were
    // waiting for it. A second call runs only callbacks added since.
    virtual void Initialize();

    // Runs the callback now if the element is initialised, else at the next
    // Initialize(), once. An empty callback is ignored.
    void AfterInitialization(std::function<void()> callback);

protected:
    std::string guid;
    std::string _name = "Unnamed";
    bool initialized = false;
    engine::Event<> OnInitialize;
};

template <class R = void>
class ElementSaveable;

// An element whose state can go into a store's save. Save() is empty here.
template <>
class ElementSaveable<void> : public Element {
    TOLM_CLASS(ElementSaveable, Element)
public:
    // The empty base of the records saveable elements keep their state in.
    struct ElementSave {
        TOLM_RECORD(ElementSave)
    };

    // The save this element reads from and writes to (none: nothing saved).
    void SetStoreSave(StoreSave* _storeSave) { storeSave = _storeSave; }
    StoreSave* GetStoreSave() const { return storeSave.Get(); }

    virtual void Save() {}

protected:
    engine::Ref<StoreSave> storeSave;
};

// A saveable element keeping its state in the record R.
template <class R>
class ElementSaveable : public ElementSaveable<void> {
    TOLM_ABSTRACT_CLASS(ElementSaveable, ElementSaveable<void>,
                        "PellkinTools.Core.DesignPatterns.Datastores.ElementSaveable<" + engine::DottedTypeName<R>() +
                                ">")
    static_assert(std::is_base_of_v<ElementSaveable<void>::ElementSave, R>,
                  "a saveable element's record derives ElementSave");

public:
    // Reads this element's entry of the store save (none when there is no
    // store save, no entry, or an entry that does not read as R: see
    // StoreSave::ReadEntry), gives it to FromElementSave, then initialises
    // the element (Element::Initialize).
    void Initialize() override {
        std::optional<R> record;
        if (StoreSave* save = storeSave.Get()) {
            R read{};
            if (save->ReadEntry(guid, engine::TypeOf<R>(), &read)) record = std::move(read);
        }
        FromElementSave(record ? &*record : nullptr);
        Element::Initialize();
    }

    // Writes the JSON text of ToElementSave() to this element's entry. With
    // no store save, or a record that cannot be written (a live reference,
    // an enumeration value with no name), logs an error and leaves the entry
    // as it was.
    void Save() override {
        ElementSaveable<void>::Save();
        StoreSave* save = storeSave.Get();
        if (!save) {
            engine::Log::Error("[Save] Error, element " + guid + " has no store save to write to");
            return;
        }
        std::string why;
        std::optional<std::string> text = engine::JsonSerializer::RecordToJson(ToElementSave(), &why);
        if (!text) {
            engine::Log::Error("[Save] Error, can not write the state of element " + guid + ": " + why);
            return;
        }
        save->SetData(guid, std::move(*text));
    }

protected:
    // Applies a saved record; nullptr when nothing was saved.
    virtual void FromElementSave(const R* _elementSave) = 0;
    // The element's current state.
    virtual R ToElementSave() = 0;
};

template <class E = void>
class Store;

// The base of every store; it has no members.
template <>
class Store<void> : public engine::DataAsset {
    TOLM_ABSTRACT_CLASS(Store, engine::DataAsset, "PellkinTools.Core.DesignPatterns.Datastores.Store")
protected:
    Store() = default;
};

// An authored, ordered list of elements of class E.
template <class E>
class Store : public Store<void> {
    static_assert(std::is_base_of_v<Element, E>, "a store lists elements");

public:
    // By hand rather than TOLM_ABSTRACT_CLASS: this class has a field.
    using Super = Store<void>;
    using ReflectedClass = Store;
    static const engine::TypeInfo& StaticType() {
        static const engine::TypeInfo& info = engine::ClassAccess::Build<Store>(
                "PellkinTools.Core.DesignPatterns.Datastores.Store<" + engine::DottedTypeName<E>() + ">",
                &Store::Reflect, true);
        return info;
    }
    const engine::TypeInfo& GetType() const override { return StaticType(); }
    friend struct engine::ClassAccess;

    // The elements in list order; an entry reads none once its asset is gone.
    const std::vector<engine::Ref<E>>& Elements() const { return elements; }

    // The first element whose GUID or display name equals the text exactly,
    // or nullptr. Linear in the number of elements.
    E* GetElementByGuid(const std::string& _guid) const {
        for (const engine::Ref<E>& ref : elements)
            if (E* e = ref.Get(); e && e->Guid() == _guid) return e;
        return nullptr;
    }
    E* GetElementByName(const std::string& _name) const {
        for (const engine::Ref<E>& ref : elements)
            if (E* e = ref.Get(); e && e->DisplayName() == _name) return e;
        return nullptr;
    }

    // Initialize() on every element, in list order (entries whose asset is
    // gone are skipped).
    virtual void Initialize() {
        for (const engine::Ref<E>& ref : elements)
            if (E* e = ref.Get()) e->Initialize();
    }

    // The authoring view's add and remove actions.
    void AddElement(E* element) { elements.emplace_back(element); }
    // Takes out the first entry of the element; false when it is not listed.
    bool RemoveElement(const E* element) {
        for (auto it = elements.begin(); it != elements.end(); ++it)
            if (it->Get() == element) {
                elements.erase(it);
                return true;
            }
        return false;
    }

protected:
    Store() = default;

    std::vector<engine::Ref<E>> elements;

private:
    static void Reflect(engine::ClassBuilder<Store>& t) {
        t.template Field<&Store::elements>("elements", engine::kSerializedField);
        t.Method("Initialize", &Store::Initialize);
    }
};

// A store of saveable elements that keeps their state in the file
// saveName + ".save" in the persistent data directory.
template <class E>
class StoreSaveable : public Store<E> {
    static_assert(std::is_base_of_v<ElementSaveable<void>, E>, "a saveable store lists saveable elements");

public:
    using Super = Store<E>;
    using ReflectedClass = StoreSaveable;
    static const engine::TypeInfo& StaticType() {
        static const engine::TypeInfo& info = engine::ClassAccess::Build<StoreSaveable>(
                "PellkinTools.Core.DesignPatterns.Datastores.StoreSaveable<" + engine::DottedTypeName<E>() + ">",
                &StoreSaveable::Reflect, true);
        return info;
    }
    const engine::TypeInfo& GetType() const override { return StaticType(); }
    friend struct engine::ClassAccess;

    // Makes a new store save for saveName, loads it (a missing file is the
    // load's warning and leaves it empty; an unreadable one is an error and
    // is moved aside, see SaveData.h), hands it to every element and then
    // initialises them in list order. A previous store save is destroyed.
    void Initialize() override {
        if (StoreSave* old = m_storeSave.Get()) engine::Destroy(old);
        StoreSave* save = StoreSave::Create(saveName);
        m_storeSave = save;
        save->Load();
        for (const engine::Ref<E>& ref : this->elements)
            if (E* e = ref.Get()) e->SetStoreSave(save);
        Store<E>::Initialize();
    }

    // Save() on every element in list order, then the file written over the
    // old one. True when it was written; false (logged) when the store was
    // never initialised (saving then would drop the entries of elements no
    // longer listed) or the write failed.
    virtual bool Save() {
        StoreSave* save = m_storeSave.Get();
        if (!save) {
            engine::Log::Error("[Save] Error, the store " + std::string(this->Name()) +
                               " is saved before Initialize(); nothing written");
            return false;
        }
        for (const engine::Ref<E>& ref : this->elements)
            if (E* e = ref.Get()) e->Save();
        return save->Save();
    }

    StoreSave* GetStoreSave() const { return m_storeSave.Get(); }
    const std::string& SaveName() const { return saveName; }

protected:
    StoreSaveable() = default;

private:
    static void Reflect(engine::ClassBuilder<StoreSaveable>& t) {
        t.template Field<&StoreSaveable::saveName>("saveName", engine::kSerializedField);
        t.Method("Save", &StoreSaveable::Save);
    }

    engine::Ref<StoreSave> m_storeSave;
    std::string saveName = NewGuid();
};

}  // namespace PellkinTools::Core::DesignPatterns::Datastores
