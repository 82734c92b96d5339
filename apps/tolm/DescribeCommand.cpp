/*
 * Prints what content may write for a class, read from the engine's reflection data. Run checks
 * the arguments and looks the class up, then Describe makes an instance and has Rows read the
 * defaults from it as text for PrintTable. Rows also notes the record types it meets, and Describe
 * works through that list, which can grow as it goes, until each nested record has had its table.
 * With --list only the names and kinds are printed.
 */
#include "apps/tolm/DescribeCommand.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "engine/content/FieldCheck.h"
#include "engine/content/FieldCodec.h"
#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace {

using engine::FieldInfo;
using engine::TypeDesc;
using engine::TypeInfo;
using engine::TypeKind;

// A class content can name: a component (not a transform, which every
// object has exactly one of) or a data asset, that reflection can make.
bool Describable(const TypeInfo& type) {
    // An abstract class has no instance to read defaults from, so it is ruled out before the kind
    // is looked at.
    if (type.IsAbstract() || type.IsA(engine::SceneObject::StaticType())) return false;
    if (type.IsComponent()) return !type.IsA(engine::Transform::StaticType());
    return type.IsA(engine::DataAsset::StaticType());
}

// The name content writes: the last segment when no other class has it.
std::string ContentName(const TypeInfo& type) {
    const TypeInfo* found = TypeInfo::Find(type.Name());
    return std::string(found == &type ? type.Name() : type.FullName());
}

// Sorted by the name that is printed, so the listing does not depend on the order in which types
// were registered.
std::vector<const TypeInfo*> ContentClasses() {
    std::vector<const TypeInfo*> out;
    for (const TypeInfo* type : TypeInfo::All())
        if (Describable(*type)) out.push_back(type);
    std::sort(out.begin(), out.end(),
              [](const TypeInfo* a, const TypeInfo* b) { return ContentName(*a) < ContentName(*b); });
    return out;
}

// Recurses through nested types, so a list of references to Door reads "List<Ref<Door>>". An enum
// is followed by the names it accepts, in parentheses.
std::string TypeText(const TypeDesc& type) {
    switch (type.kind) {
    case TypeKind::ObjectRef:
        return "Ref<" + ContentName(*type.refTarget()) + ">";
    case TypeKind::List:
        return "List<" + TypeText(*type.element()) + ">";
    case TypeKind::Enum: {
        std::string names;
        for (const auto& [name, value] : type.enumInfo()->values) names += (names.empty() ? "" : ", ") + name;
        return type.name + " (" + names + ")";
    }
    default:
        return type.name;
    }
}

// Empty when the field has no check or a bound that needs no text; PrintTable then leaves the
// column blank.
std::string BoundsText(const FieldInfo& field) {
    const auto* check = field.Tag<engine::FieldCheck>();
    if (!check) return "";
    switch (check->bound) {
    case engine::FieldCheck::Bound::Positive:
        return "> 0";
    case engine::FieldCheck::Bound::NonNegative:
        return ">= 0";
    case engine::FieldCheck::Bound::Within: {
        auto number = [](double v) {
            // A whole bound is printed as an integer, so 5.0 reads "5" and not "5.0", while 0.5
            // stays as it is.
            engine::Json j = v == static_cast<double>(static_cast<long long>(v))
                                     ? engine::Json(static_cast<long long>(v))
                                     : engine::Json(v);
            return j.dump();
        };
        return number(check->low) + " to " + number(check->high);
    }
    }
    return "";
}

// Floats are read as doubles (0.2f is 0.20000000298023224): each number
// that is exactly a float is written as the shortest text of that float.
void ShortFloats(engine::Json& value) {
    if (value.is_number_float()) {
        const double d = value.get<double>();
        const auto f = static_cast<float>(d);
        char text[32];
        // 0.20000000298023224 survives the trip through float, to_chars writes "0.2" and strtod
        // reads that back as the double that prints as 0.2. The double 0.1 differs from its
        // nearest float and is left alone.
        if (static_cast<double>(f) == d)
            if (auto [end, ec] = std::to_chars(text, text + sizeof text, f); ec == std::errc())
                value = std::strtod(std::string(text, end).c_str(), nullptr);
    } else if (value.is_structured()) {
        // Iterates by reference, so numbers nested in arrays and objects are changed in place.
        for (engine::Json& item : value) ShortFloats(item);
    }
}

// One printed line, already turned into text, so it stays valid after the instance it was read
// from is gone.
struct Row {
    std::string name, type, value, bounds;
};

// The rows of a class's or a record's fields, the values read at `owner`;
// the record types met on the way are added to `records`, each once.
std::vector<Row> Rows(const std::vector<const FieldInfo*>& fields, const void* owner, bool ownerIsObject,
                      std::vector<const TypeDesc*>& records) {
    std::vector<Row> rows;
    for (const FieldInfo* f : fields) {
        if (!f->IsSerialized() || f->IsHidden()) continue;
        // A void pointer carries no type, so ownerIsObject must tell the truth about it. For an
        // object, owner must have been converted from an engine::Object*, as the cast back is only
        // right for that type.
        const void* at = ownerIsObject ? f->In(*static_cast<const engine::Object*>(owner))
                                       : f->InRecord(const_cast<void*>(owner));
        std::string error;
        engine::Json value = engine::WriteJsonValue(*f->type, at, error);
        ShortFloats(value);
        rows.push_back({f->name, TypeText(*f->type), error.empty() ? value.dump() : "—", BoundsText(*f)});
        // Lists are peeled off layer by layer, so a record inside a list of lists is found too.
        // Comparing descriptors by address keeps each record once, which also ends the walk when a
        // record holds a list of its own type.
        const TypeDesc* inner = f->type;
        while (inner->kind == TypeKind::List) inner = inner->element();
        if (inner->kind == TypeKind::Record && std::find(records.begin(), records.end(), inner) == records.end())
            records.push_back(inner);
    }
    return rows;
}

void PrintTable(const std::vector<Row>& rows, bool markdown) {
    if (markdown) {
        std::printf("| field | type | default | bounds |\n|---|---|---|---|\n");
        for (const Row& r : rows)
            std::printf("| `%s` | %s | `%s` | %s |\n", r.name.c_str(), r.type.c_str(), r.value.c_str(),
                        r.bounds.c_str());
        return;
    }
    Row head{"field", "type", "default", "bounds"};
    // Widths start from the headings, so a column is never narrower than its title. Bounds come
    // last and need no width.
    std::size_t w[3] = {head.name.size(), head.type.size(), head.value.size()};
    for (const Row& r : rows) {
        w[0] = std::max(w[0], r.name.size());
        w[1] = std::max(w[1], r.type.size());
        w[2] = std::max(w[2], r.value.size());
    }
    auto line = [&](const Row& r) {
        // Each cell is padded to its column's width plus two: in a column 10 wide, a name of 5
        // characters gets 7 spaces.
        std::string text = "  " + r.name + std::string(w[0] - r.name.size() + 2, ' ') + r.type +
                           std::string(w[1] - r.type.size() + 2, ' ') + r.value;
        // The value is padded only when bounds follow, which avoids trailing blanks.
        if (!r.bounds.empty()) text += std::string(w[2] - r.value.size() + 2, ' ') + r.bounds;
        std::printf("%s\n", text.c_str());
    };
    line(head);
    for (const Row& r : rows) line(r);
}

int Describe(const TypeInfo& type, bool markdown) {
    // A new instance holds the defaults: in a World of its own, the
    // component on a template, so no callback runs.
    engine::World world;
    world.MakeCurrent();
    engine::Object* instance = nullptr;
    if (type.IsComponent())
        instance = world.CreateTemplate("Describe").Add(type);
    else
        instance = type.Create();
    std::vector<const TypeDesc*> records;
    std::vector<Row> rows = Rows(type.Fields(), instance, true, records);
    // A component belongs to its template in world, so only a data asset made by Create is deleted
    // here. The rows are text by now and no longer need it.
    if (!type.IsComponent()) delete instance;

    const char* kind = type.IsComponent() ? "component" : "data asset";
    if (markdown)
        std::printf("`%s` (%s)\n\n", ContentName(type).c_str(), kind);
    else if (ContentName(type) != type.FullName())
        std::printf("%s (%s, %.*s)\n", ContentName(type).c_str(), kind, static_cast<int>(type.FullName().size()),
                    type.FullName().data());
    else
        std::printf("%s (%s)\n", ContentName(type).c_str(), kind);
    PrintTable(rows, markdown);
    // Each record after the table that first holds it, its defaults those
    // of a new value.
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Refers to the descriptor and not to the vector's slot, so it stays valid when Rows
        // appends to records and the vector reallocates. That growth is also why the loop counts
        // by index.
        const TypeDesc& record = *records[i];
        std::vector<const FieldInfo*> fields;
        for (const FieldInfo& f : record.record()->fields) fields.push_back(&f);
        void* value = record.make();
        std::vector<Row> recordRows = Rows(fields, value, false, records);
        // Pairs with make above; recordRows holds copies as text, so the value can go before they
        // are printed.
        record.destroy(value);
        std::printf(markdown ? "\n`%s` (record)\n\n" : "\n%s (record)\n", record.name.c_str());
        PrintTable(recordRows, markdown);
    }
    return 0;
}

}  // namespace

DescribeCommand::DescribeCommand(CLI::App& tolm) {
    m_describe =
            tolm.add_subcommand("describe", "Print the fields content may write for a class: types, defaults, bounds");
    m_describe->add_option("CLASS", m_class, "The class, as content names it (Door) or by its full name");
    m_describe->add_flag("--list", m_list, "List every class content can name, with its kind");
    m_describe->add_flag("--markdown", m_markdown, "Print the fields as a Markdown table");
}

int DescribeCommand::Run() {
    // True when both or neither were given: --list with a class compares true with true, and no
    // arguments compare false with false.
    if (m_list == !m_class.empty()) {
        std::fprintf(stderr, "tolm describe: name one class, or --list\n");
        return 2;
    }
    const std::vector<const TypeInfo*> classes = ContentClasses();
    if (m_list) {
        for (const TypeInfo* type : classes)
            std::printf("%s\t%s\n", ContentName(*type).c_str(), type->IsComponent() ? "component" : "data asset");
        return 0;
    }
    const TypeInfo* type = TypeInfo::Find(m_class);
    // Find can return a class that content cannot name, such as a transform, so the filter behind
    // the listing is applied here as well.
    if (!type || !Describable(*type)) {
        std::vector<std::string> names;
        for (const TypeInfo* t : classes) names.push_back(ContentName(*t));
        // Built only once names is complete, since the views point into its strings and a later
        // push_back could move them.
        std::vector<std::string_view> views(names.begin(), names.end());
        std::fprintf(stderr, "tolm describe: no content class '%s' (closest: %s); tolm describe --list lists them\n",
                     m_class.c_str(), engine::NameChoices(m_class, views).c_str());
        return 2;
    }
    return Describe(*type, m_markdown);
}
