/*
 * Generates element GUIDs, keeps saved records as JSON text in a list keyed by GUID, and holds
 * back callbacks until an element is initialised. A saveable element's Initialize asks ReadEntry
 * for its record, and its Save puts new text back through SetData under the same GUID, so the GUID
 * must stay the same between runs. Lookups scan the list from the front, which makes the first
 * match the one that counts.
 */
#include "tools/persistence/DataStore.h"

#include <cstdint>
#include <random>

namespace PellkinTools::Core::DesignPatterns::Datastores {

std::string NewGuid() {
    std::random_device device;
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; i += 4) {
        std::uint32_t word = device();
        for (int b = 0; b < 4; ++b) bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    // Keeps the low four bits and forces the high four to 4, so 0xAB becomes 0x4B and the third
    // group starts with 4.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    // Keeps the low six bits, so 0xFF becomes 0xBF and the fourth group starts with 8, 9, a or b.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
    return out;
}

// --- StoreSave -------------------------------------------------------------------------

std::string StoreSave::GetData(const std::string& _guid) const {
    for (const Data& d : datas)
        if (d.Guid() == _guid) return d.Value();
    return {};
}

void StoreSave::SetData(const std::string& _guid, std::string _data) {
    for (Data& d : datas)
        if (d.Guid() == _guid) {
            d.Value(std::move(_data));
            return;
        }
    datas.emplace_back(_guid).Value(std::move(_data));
}

std::string StoreSave::EntryPlace(const std::string& _guid) const {
    std::string file = saveFileConfig() ? saveFileConfig()->GetFilePath() : std::string("(no file)");
    for (std::size_t i = 0; i < datas.size(); ++i)
        if (datas[i].Guid() == _guid) return file + ", entry /datas/" + std::to_string(i) + "/value";
    return file;
}

bool StoreSave::ReadEntry(const std::string& _guid, const engine::TypeDesc& recordType, void* record) {
    const std::string text = GetData(_guid);
    // An entry holding empty text counts as no entry, so no error is logged and nothing is set
    // aside.
    if (text.empty()) return false;
    const auto join = [](const engine::ContentErrors& errors) {
        std::string out;
        for (const engine::ContentError& e : errors) out += (out.empty() ? "" : "; ") + e.Text();
        return out;
    };
    engine::ContentErrors errors, skipped;
    if (engine::JsonSerializer::Overwrite(recordType, record, text, EntryPlace(_guid), errors, &skipped)) {
        if (!skipped.empty())
            engine::Log::Warning("[Save] Read the saved state of element " + _guid + " without what " +
                                 recordType.name + " no longer has (" + join(skipped) +
                                 "); the next save leaves it out");
        return true;
    }
    // Kept under a GUID no element has, so it stays in the file whatever
    // the element saves next; the same text is kept once.
    std::string aside;
    // Stops at the first name that is free or already holds this text. If .bad holds other text,
    // the next try is .bad2; the list is finite, so a free name is reached.
    for (int i = 1; aside.empty(); ++i) {
        std::string candidate = _guid + ".bad" + (i == 1 ? std::string() : std::to_string(i));
        const Data* held = nullptr;
        for (const Data& d : datas)
            if (d.Guid() == candidate) {
                held = &d;
                break;
            }
        if (!held || held->Value() == text) aside = std::move(candidate);
    }
    engine::Log::Error("[Save] Error, fail to read the saved state of element " + _guid + " (" + join(errors) +
                       "); its text is kept as the entry " + aside);
    // Copies the text; the entry under _guid itself stays until the element saves over it.
    SetData(aside, text);
    return false;
}

TOLM_REFLECT_RECORD(StoreSave::Data, "PellkinTools.Core.DesignPatterns.Datastores.StoreSave.Data") {
    r.Field<&StoreSave::Data::guid>("guid", engine::kSerializedField);
    r.Field<&StoreSave::Data::value>("value", engine::kSerializedField);
}

TOLM_REFLECT(StoreSave, "PellkinTools.Core.DesignPatterns.Datastores.StoreSave") {
    t.Field<&StoreSave::datas>("datas", engine::kSerializedField);
}

// --- Element ---------------------------------------------------------------------------

Element::Element() : guid(NewGuid()) {}

void Element::Initialize() {
    // Set before the callbacks run, so one that calls AfterInitialization runs its callback at
    // once instead of queuing it for a later Initialize().
    initialized = true;
    // Taken out before it runs, so a callback that reaches Initialize()
    // again cannot run the same callbacks twice.
    engine::Event<> waiting = OnInitialize;
    OnInitialize.Clear();
    waiting.Raise();
}

void Element::AfterInitialization(std::function<void()> callback) {
    if (!callback) return;
    if (initialized)
        callback();
    else
        OnInitialize.Add(std::move(callback));
}

TOLM_REFLECT(Element, "PellkinTools.Core.DesignPatterns.Datastores.Element") {
    // Serialized so that an authored guid replaces the random one from the constructor; saved
    // entries are found by it.
    t.Field<&Element::guid>("guid", engine::kSerializedField);
    t.Field<&Element::_name>("_name", engine::kSerializedField);
}

// storeSave is not listed as a field, because the owning store assigns it at run time.
TOLM_REFLECT(ElementSaveable<void>, "PellkinTools.Core.DesignPatterns.Datastores.ElementSaveable") {}

TOLM_REFLECT_RECORD(ElementSaveable<void>::ElementSave,
                    "PellkinTools.Core.DesignPatterns.Datastores.ElementSaveable.ElementSave") {}

}  // namespace PellkinTools::Core::DesignPatterns::Datastores
