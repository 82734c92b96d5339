/*
 * Turns the JSON text of one template, scene or asset file into dormant objects or a data asset,
 * reporting every problem with its place in the file. LoadFile reads the text, Parse makes a
 * document of it, and Build drives one Builder over that document. The order of its passes
 * matters: objects and fields first, then the references between them, then the authored checks,
 * and last AfterFieldsWritten and the content check hooks. Errors collect in one list instead of
 * stopping at the first, and if there are any at the end, all that the file built is discarded.
 */
#include "engine/content/ContentLoader.h"

#include <unordered_map>

#include "engine/content/CheckContentInternal.h"
#include "engine/content/FieldCodec.h"
#include "engine/content/Resources.h"
#include "engine/content/ResourcesInternal.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Layers.h"
#include "engine/storage/Files.h"

namespace engine {
namespace {

// Each object level takes two levels of JSON (the object and its "children"
// array); the rest is room for the values of the deepest object's fields, so
// that the object bound is the one a deep hierarchy meets.
static_assert(kMaxJsonDepth >= 2 * ContentLoader::kMaxObjectDepth + 24);

bool Contains(const std::vector<std::string>& list, const std::string& s) {
    for (const std::string& x : list)
        if (x == s) return true;
    return false;
}

// The state of building one file: the read context, the references still to be resolved, the
// components to notify at the end, and the JSON path of what was built, for placing later
// problems. Its methods report into the caller's error list, and mostly carry on after an error so
// that one load shows as many problems as possible.
class Builder {
public:
    // The context points at the caller's error list and at this object's own m_refs, so the list
    // must outlive the builder and the builder must not be copied or moved.
    Builder(const std::string& file, ContentErrors& errors) : m_world(World::Current()) {
        m_ctx.file = file;
        m_ctx.errors = &errors;
        m_ctx.refs = &m_refs;
    }

    ReadContext& Ctx() { return m_ctx; }
    std::vector<Component*>& Made() { return m_components; }

    // Unknown members of a JSON object are errors.
    bool CheckMembers(const Json& json, const std::string& path, const std::vector<std::string>& allowed,
                      const std::string& what) {
        // Goes on after the first unknown name, so each one gets its own error. Callers may ignore
        // the result, because an error in the list is enough to fail the file.
        bool ok = true;
        for (auto it = json.begin(); it != json.end(); ++it)
            if (!Contains(allowed, it.key())) {
                std::string list;
                for (const std::string& a : allowed) list += (list.empty() ? "" : ", ") + a;
                m_ctx.Error(JsonPointer(path, it.key()),
                            "unknown member '" + it.key() + "' of " + what + " (expected " + list + ")");
                ok = false;
            }
        return ok;
    }

    // Null means that no object was made and the caller has nothing to attach. Errors inside the
    // object, such as a bad layer or component, still return it, so its remaining parts are read
    // and reported too.
    SceneObject* BuildObject(const Json& json, SceneObject* parent, const std::string& path, int depth) {
        // A root has depth 0, so an object kMaxObjectDepth levels below its root is still accepted
        // and one level more is refused. This also bounds the recursion.
        if (depth > ContentLoader::kMaxObjectDepth) {
            m_ctx.Error(path, "objects nested deeper than " + std::to_string(ContentLoader::kMaxObjectDepth));
            return nullptr;
        }
        if (!json.is_object()) {
            m_ctx.Error(path, "expected an object, got " + DescribeJson(json));
            return nullptr;
        }
        // Has to come before the member check, since an instance allows other members:
        // "components" or "children" beside "instance" is reported as unknown.
        if (json.contains("instance")) return BuildInstance(json, parent, path);

        CheckMembers(json, path, {"name", "layer", "active", "hidden", "transform", "components", "children"},
                     "an object");
        std::string name = "Object";
        if (auto it = json.find("name"); it != json.end()) {
            if (it->is_string())
                name = it->get<std::string>();
            else
                m_ctx.Error(JsonPointer(path, "name"), "expected a string, got " + DescribeJson(*it));
        }
        // An object without a parent is made as a template, and that goes for the roots of a scene
        // file as well.
        SceneObject& o = parent ? m_world.CreateObject(name, parent) : m_world.CreateTemplate(name);
        // Recorded before the members are read; Placed looks here when a component has no path of
        // its own.
        m_objectPaths[&o] = path;
        ApplyObjectMembers(json, o, path);

        if (auto it = json.find("components"); it != json.end()) {
            std::string at = JsonPointer(path, "components");
            if (!it->is_array()) {
                m_ctx.Error(at, "expected an array, got " + DescribeJson(*it));
            } else {
                for (std::size_t i = 0; i < it->size(); ++i) BuildComponent((*it)[i], o, JsonPointer(at, i));
            }
        }
        if (auto it = json.find("children"); it != json.end()) {
            std::string at = JsonPointer(path, "children");
            if (!it->is_array()) {
                m_ctx.Error(at, "expected an array, got " + DescribeJson(*it));
            } else {
                // A null child needs no handling: its error is already in the list, and its
                // siblings are still built.
                for (std::size_t i = 0; i < it->size(); ++i) BuildObject((*it)[i], &o, JsonPointer(at, i), depth + 1);
            }
        }
        return &o;
    }

    // name, layer, active, hidden and transform, shared by objects, template
    // instances and overrides.
    void ApplyObjectMembers(const Json& json, SceneObject& o, const std::string& path) {
        // Only members present in the JSON are applied, so an instance or override leaves the rest
        // as the template set them.
        if (auto it = json.find("name"); it != json.end() && it->is_string()) o.Name(it->get<std::string>());
        if (auto it = json.find("layer"); it != json.end()) {
            std::string at = JsonPointer(path, "layer");
            if (it->is_string()) {
                if (auto layer = Layers::FromName(it->get<std::string>()))
                    o.Layer(*layer);
                else
                    m_ctx.Error(at, "unknown layer " + DescribeJson(*it));
            } else if (it->is_number_integer() && it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() < 32) {
                // The range is checked on the 64-bit value before it is narrowed to int, so 32, -1
                // or a huge number ends in the error below instead of wrapping to a valid layer.
                o.Layer(static_cast<int>(it->get<std::int64_t>()));
            } else {
                m_ctx.Error(at, "expected a layer name or a number 0..31, got " + DescribeJson(*it));
            }
        }
        if (auto it = json.find("active"); it != json.end()) {
            if (it->is_boolean())
                o.SetActive(it->get<bool>());
            else
                m_ctx.Error(JsonPointer(path, "active"), "expected true or false, got " + DescribeJson(*it));
        }
        if (auto it = json.find("hidden"); it != json.end()) {
            if (it->is_boolean())
                o.HiddenInHierarchy(it->get<bool>());
            else
                m_ctx.Error(JsonPointer(path, "hidden"), "expected true or false, got " + DescribeJson(*it));
        }
        if (auto it = json.find("transform"); it != json.end())
            BuildTransform(*it, o.GetTransform(), JsonPointer(path, "transform"));
    }

    void BuildTransform(const Json& json, Transform& t, const std::string& path) {
        if (!json.is_object()) {
            m_ctx.Error(path, "expected an object, got " + DescribeJson(json));
            return;
        }
        // Starts from the current pose, so an override that gives only "position" keeps the
        // template's rotation and scale.
        Vector3 position = t.LocalPosition();
        Quaternion rotation = t.LocalRotation();
        Vector3 scale = t.LocalScale();
        bool ok = true;
        // The read stands to the left of && so that it runs even after an earlier member failed;
        // swapped round, only the first bad member would be reported.
        if (auto it = json.find("position"); it != json.end())
            ok = ReadJsonValue(*it, TypeOf<Vector3>(), &position, JsonPointer(path, "position"), m_ctx) && ok;
        if (auto it = json.find("rotation"); it != json.end())
            ok = ReadJsonValue(*it, TypeOf<Quaternion>(), &rotation, JsonPointer(path, "rotation"), m_ctx) && ok;
        if (auto it = json.find("scale"); it != json.end())
            ok = ReadJsonValue(*it, TypeOf<Vector3>(), &scale, JsonPointer(path, "scale"), m_ctx) && ok;
        // The pose is set whole or not at all: one bad member leaves all three parts as they were.
        if (ok) t.SetLocalPose(position, rotation, scale);
        // Other members are fields of the transform's own class (UI rectangles).
        std::vector<const FieldInfo*> extra;
        for (const FieldInfo* f : SerializedFields(t.GetType()))
            if (!f->IsHidden()) extra.push_back(f);
        // The last argument names the members already handled above, which are not fields to look
        // up in the class.
        ReadJsonFields(json, extra, static_cast<Object*>(&t), true, std::string(t.GetType().Name()), path, m_ctx,
                       {"position", "rotation", "scale"});
    }

    // Adds one component and reads its fields. Each failure before Add returns with the object
    // unchanged, and the caller goes on to the next entry.
    void BuildComponent(const Json& json, SceneObject& o, const std::string& path) {
        if (!json.is_object()) {
            m_ctx.Error(path, "expected an object, got " + DescribeJson(json));
            return;
        }
        auto typeIt = json.find("type");
        if (typeIt == json.end() || !typeIt->is_string()) {
            m_ctx.Error(JsonPointer(path, "type"), "expected the component's class name");
            return;
        }
        std::string typeName = typeIt->get<std::string>();
        const TypeInfo* type = TypeInfo::Find(typeName);
        if (!type || !type->IsComponent()) {
            m_ctx.Error(JsonPointer(path, "type"), "unknown component class '" + typeName + "'");
            return;
        }
        // Every object already has its transform, which the "transform" member sets, so a
        // transform class is refused as a component.
        if (type->IsAbstract() || type->IsA(Transform::StaticType())) {
            m_ctx.Error(JsonPointer(path, "type"), "'" + typeName + "' cannot be added to an object");
            return;
        }
        // Add can still refuse a class that passed the tests above, which is reported in the same
        // words.
        Component* c = o.Add(*type);
        if (!c) {
            m_ctx.Error(JsonPointer(path, "type"), "'" + typeName + "' cannot be added to an object");
            return;
        }
        // Recorded before the fields are read: Build later calls AfterFieldsWritten on each entry,
        // and Placed uses the path to report a problem at, say, "/root/components/0/speed".
        m_components.push_back(c);
        m_componentPaths[c] = path;
        if (auto it = json.find("enabled"); it != json.end()) {
            if (it->is_boolean())
                c->Enabled(it->get<bool>());
            else
                m_ctx.Error(JsonPointer(path, "enabled"), "expected true or false, got " + DescribeJson(*it));
        }
        // References among these fields are only queued in m_refs here, as the object one names
        // may not be built yet. ResolveReferences fills them in.
        ReadJsonFields(json, SerializedFields(*type), static_cast<Object*>(c), true, std::string(type->Name()), path,
                       m_ctx, {"type", "enabled"});
    }

    // Loads the template, copies it under the parent, then applies the instance's own members and
    // after them its overrides. Null when the template cannot be used.
    SceneObject* BuildInstance(const Json& json, SceneObject* parent, const std::string& path) {
        CheckMembers(json, path, {"instance", "name", "layer", "active", "hidden", "transform", "overrides"},
                     "a template instance");
        // The caller has checked that "instance" is present; looking up a missing key in a const
        // Json is undefined.
        const Json& ref = json["instance"];
        std::string at = JsonPointer(path, "instance");
        // A lone "@" is refused as well. "@templates/Enemy" goes on as "templates/Enemy".
        if (!ref.is_string() || ref.get<std::string>().size() < 2 || ref.get<std::string>()[0] != '@') {
            m_ctx.Error(at, "expected \"@path/of/a/template\", got " + DescribeJson(ref));
            return nullptr;
        }
        std::string file = ref.get<std::string>().substr(1);
        // Remembers the error count so that the general "cannot load" message is added only when
        // loading gave no reason of its own.
        std::size_t before = m_ctx.errors->size();
        Object* loaded = LoadOther(file, at);
        auto* tmpl = dynamic_cast<SceneObject*>(loaded);
        if (!tmpl) {
            // Something loaded but is no SceneObject, for example a data asset, which is a
            // different mistake from a file that did not load.
            if (loaded)
                m_ctx.Error(at, "'" + file + "' is not an object template");
            else if (m_ctx.errors->size() == before)
                m_ctx.Error(at, "cannot load template '" + file + "'");
            return nullptr;
        }
        // The members and overrides below change this copy; the loaded template itself must stay
        // as it is, since other instances may be copied from it.
        SceneObject* copy = m_world.CopyDormant(*tmpl);
        if (!copy) return nullptr;
        if (parent) copy->GetTransform().SetParent(&parent->GetTransform(), false);
        // Only the top of the copy gets a path. Objects and components inside it have no JSON of
        // their own in this file, so their problems are placed by walking up to here.
        m_objectPaths[copy] = path;
        ApplyObjectMembers(json, *copy, path);

        if (auto it = json.find("overrides"); it != json.end()) {
            std::string overridesAt = JsonPointer(path, "overrides");
            if (!it->is_array()) {
                m_ctx.Error(overridesAt, "expected an array, got " + DescribeJson(*it));
            } else {
                // Applied in file order, so when two overrides set the same field the later one
                // wins. One without "object" can also replace what the instance's own members set.
                for (std::size_t i = 0; i < it->size(); ++i)
                    ApplyOverride((*it)[i], *copy, JsonPointer(overridesAt, i));
            }
        }
        return copy;
    }

    // {"object": "Body/Arm", "component": "Gun", "fields": {...}} or object
    // members ({"object": "Body", "active": false, "transform": {...}}).
    void ApplyOverride(const Json& json, SceneObject& instance, const std::string& path) {
        if (!json.is_object()) {
            m_ctx.Error(path, "expected an object, got " + DescribeJson(json));
            return;
        }
        CheckMembers(json, path, {"object", "component", "fields", "name", "layer", "active", "hidden", "transform"},
                     "an override");
        // Without "object", or with an empty one, the override is for the top object of the
        // instance.
        SceneObject* target = &instance;
        if (auto it = json.find("object"); it != json.end()) {
            if (!it->is_string()) {
                m_ctx.Error(JsonPointer(path, "object"), "expected a path of names, got " + DescribeJson(*it));
                return;
            }
            const std::string& p = it->get_ref<const std::string&>();
            if (!p.empty()) {
                Transform* t = instance.GetTransform().Find(p);
                if (!t) {
                    m_ctx.Error(JsonPointer(path, "object"), "no object '" + p + "' in the template instance");
                    return;
                }
                target = &t->Host();
            }
        }
        // Comes before the component part, so one override may both deactivate an object and set
        // fields on one of its components.
        ApplyObjectMembers(json, *target, path);
        auto componentIt = json.find("component");
        auto fieldsIt = json.find("fields");
        // With neither member this was a plain object override and is done. One without the other
        // is an error below.
        if (componentIt == json.end() && fieldsIt == json.end()) return;
        if (componentIt == json.end() || !componentIt->is_string() || fieldsIt == json.end() ||
            !fieldsIt->is_object()) {
            m_ctx.Error(path, "a field override names \"component\" (a class name) and \"fields\" (an object)");
            return;
        }
        std::string typeName = componentIt->get<std::string>();
        const TypeInfo* type = TypeInfo::Find(typeName);
        Component* component = nullptr;
        // Takes the first component whose class is the named one or derives from it. With two of
        // the same class on the object, only the first can be reached.
        if (type)
            for (Component* c : target->Components())
                if (c->GetType().IsA(*type)) {
                    component = c;
                    break;
                }
        // Also catches a class name that is not known at all, since the search above was then
        // skipped.
        if (!component) {
            m_ctx.Error(JsonPointer(path, "component"),
                        "no component '" + typeName + "' on '" + std::string(target->Name()) + "'");
            return;
        }
        // Its fields change, so it has to get AfterFieldsWritten too; two overrides of one
        // component list it twice, and it is then called twice. No path is stored in
        // m_componentPaths, so its problems are still placed at the instance.
        m_components.push_back(component);
        // Uses the fields of the component's actual class, so an override that names a base class
        // may set fields of the derived one.
        ReadJsonFields(*fieldsIt, SerializedFields(component->GetType()), static_cast<Object*>(component), true,
                       std::string(component->GetType().Name()), JsonPointer(path, "fields"), m_ctx);
    }

    // Resolves every reference read so far against this file's objects
    // (`roots`) or other files.
    void ResolveReferences(const std::vector<SceneObject*>& roots, bool singleRoot) {
        // Must run after every object of the file is built, because a reference may point to an
        // object written further down.
        for (const PendingRef& r : m_refs) {
            Object* found = nullptr;
            // The codec has to queue only non-empty texts. "#Body/Arm" is looked up among this
            // file's objects; for any other text the first character is dropped and the rest is
            // loaded as a file.
            if (r.text[0] == '#') {
                found = FindInFile(r, roots, singleRoot);
            } else {
                found = LoadOther(r.text.substr(1), r.path);
            }
            // The lookup has already reported why it found nothing.
            if (!found) continue;
            // A path names an object or a file, while the field may want a transform or a
            // component of it, so the result is converted to the field's type first.
            Object* typed = As(*found, *r.type->refTarget());
            if (!typed) {
                m_ctx.Error(r.path, "'" + r.text + "' has no " + std::string(r.type->refTarget()->Name()));
                continue;
            }
            // Writes straight to the address noted when the field was read, so the owner and its
            // containers must not move between reading and this point.
            r.type->refSet(r.address, typed);
        }
    }

    // Runs every component's own content checks over the built hierarchies.
    // A component written in this file is reported at its JSON path (and
    // the field's); one that came with a template instance, at the
    // instance's path, naming the component.
    void CheckAuthored(const std::vector<SceneObject*>& roots, bool templateFile) {
        std::vector<ContentProblem> problems;
        // A lambda cannot name itself, so it is handed itself as `self` to recurse. Components of
        // an object are checked before those of its children.
        auto visit = [&](auto& self, SceneObject& o) -> void {
            for (Component* c : o.Components()) {
                problems.clear();
                // The first argument is true only for components on the root object of a template
                // file, and never in a scene.
                c->CheckAuthored(templateFile && o.Parent() == nullptr, problems);
                for (const ContentProblem& p : problems) ReportProblem(*c, p);
            }
            for (Transform* child : o.GetTransform().Children()) self(self, child->Host());
        };
        for (SceneObject* root : roots) visit(visit, *root);
    }

    // Under CheckContent, runs the content check hooks over what this file
    // built (its objects, or its asset) and adds what they find to `out`.
    void RunContentChecks(const std::vector<SceneObject*>& roots, const Object* asset, ContentErrors& out) const {
        // Finds go to `out` and not to the file's own errors, so a hook's complaint does not make
        // the build fail.
        std::vector<ContentProblem> problems;
        auto check = [&](const Object& object) {
            for (const auto& [type, hook] : detail::ContentCheckHooks()) {
                // One hook serves its class and every class derived from it, and one object may be
                // seen by several hooks.
                if (!object.GetType().IsA(*type)) continue;
                problems.clear();
                hook(object, problems);
                for (const ContentProblem& p : problems) {
                    // A component's problem is placed through the recorded paths. An asset's field
                    // is already a JSON pointer, so "/tempo" becomes "/fields/tempo".
                    if (const auto* c = dynamic_cast<const Component*>(&object))
                        out.push_back(Placed(*c, p));
                    else
                        out.push_back({m_ctx.file, "/fields" + p.field, p.message});
                }
            }
        };
        auto visit = [&](auto& self, const SceneObject& o) -> void {
            for (const Component* c : o.Components()) check(*c);
            for (const Transform* child : o.GetTransform().Children()) self(self, child->Host());
        };
        for (const SceneObject* root : roots) visit(visit, *root);
        if (asset) check(*asset);
    }

private:
    // Holds objects written in this file and the top object of each template instance, but not the
    // objects inside an instance.
    std::unordered_map<const SceneObject*, std::string> m_objectPaths;
    // Holds only components written out in this file; one missing here came with a template
    // instance.
    std::unordered_map<const Component*, std::string> m_componentPaths;

    void ReportProblem(const Component& c, const ContentProblem& p) { m_ctx.errors->push_back(Placed(c, p)); }

    // A component's problem with the place it has in this file.
    ContentError Placed(const Component& c, const ContentProblem& p) const {
        // Written in this file: the place is the component's own path, with the field added when
        // the problem names one.
        if (auto it = m_componentPaths.find(&c); it != m_componentPaths.end())
            return {m_ctx.file, p.field.empty() ? it->second : JsonPointer(it->second, p.field), p.message};
        const SceneObject* o = &c.Host();
        // Otherwise climbs from the component's object to the nearest one with a path. For a Gun
        // on 'Arm' inside an instance at "/root/children/2", the problem is placed there and the
        // message names the Gun, 'Arm' and the field, as the path no longer tells which component
        // it was.
        auto at = m_objectPaths.end();
        while (o && (at = m_objectPaths.find(o)) == m_objectPaths.end()) o = o->Parent();
        std::string where = "component " + std::string(c.GetType().Name()) + " of '" + std::string(c.Host().Name()) +
                            "'" + (p.field.empty() ? "" : ", field '" + p.field + "'");
        return {m_ctx.file, at != m_objectPaths.end() ? at->second : "", where + ": " + p.message};
    }

    // Another file, through the cache; a reference that cannot be followed
    // is reported at `at`, problems inside the file where they are.
    Object* LoadOther(const std::string& file, const std::string& at) {
        // Two kinds of failure are kept apart: errors inside the other file go directly into the
        // shared list with their own places, while `problem` concerns the reference itself and is
        // reported at `at`.
        std::string problem;
        Object* loaded = detail::LoadReferenced(file, *m_ctx.errors, problem);
        if (!problem.empty()) m_ctx.Error(at, problem);
        return loaded;
    }

    Object* FindInFile(const PendingRef& r, const std::vector<SceneObject*>& roots, bool singleRoot) {
        std::string_view p = std::string_view(r.text).substr(1);
        // Only an asset file gets here with no roots, as a reference in a template or scene sits
        // on an object below some root.
        if (roots.empty()) {
            m_ctx.Error(r.path, "'" + r.text + "': a data asset has no objects to refer to");
            return nullptr;
        }
        // In a template the path starts below the single root, so "#" alone is the root and
        // "#Body/Arm" a grandchild of it. In a scene the first name picks the root.
        if (singleRoot) {
            Transform* t = p.empty() ? &roots[0]->GetTransform() : roots[0]->GetTransform().Find(p);
            if (t) return &t->Host();
        } else {
            // "Enemy/Body/Arm" splits into "Enemy" and "Body/Arm". Without a slash, find gives
            // npos, `first` is the whole text and `rest` stays empty, which means the root itself.
            std::string_view first = p.substr(0, p.find('/'));
            std::string_view rest = first.size() < p.size() ? p.substr(first.size() + 1) : std::string_view();
            // Several roots may share a name: a root that lacks the rest of the path is passed
            // over, and the first that has it is taken.
            for (SceneObject* root : roots)
                if (root->Name() == first) {
                    Transform* t = rest.empty() ? &root->GetTransform() : root->GetTransform().Find(rest);
                    if (t) return &t->Host();
                }
        }
        m_ctx.Error(r.path, "dangling reference: no object '" + std::string(p) + "' in this file");
        return nullptr;
    }

    // The object itself, its transform or its component, as the field asks.
    static Object* As(Object& found, const TypeInfo& want) {
        // Tried from the outside in: the object as it is, then its transform, then its first
        // component of the wanted class or one derived from it. A found object that is no
        // SceneObject, such as an asset, has only the first chance.
        if (found.GetType().IsA(want)) return &found;
        auto* so = dynamic_cast<SceneObject*>(&found);
        if (!so) return nullptr;
        if (so->GetTransform().GetType().IsA(want)) return &so->GetTransform();
        for (Component* c : so->Components())
            if (c->GetType().IsA(want)) return c;
        return nullptr;
    }

    World& m_world;
    ReadContext m_ctx;
    std::vector<PendingRef> m_refs;
    // In the order they were read; Build notifies them in this order once the whole file is known
    // to be good.
    std::vector<Component*> m_components;
};

}  // namespace

// Never fails as such: when the text is not valid JSON, `doc` is empty and the reason is in
// `errors`, which Build passes on.
ContentLoader::Parsed ContentLoader::Parse(std::string_view text, std::string file) {
    Parsed p;
    p.file = std::move(file);
    p.doc = ParseJson(text, p.file, p.errors);
    return p;
}

ContentLoader::Built ContentLoader::Build(const Parsed& parsed) {
    Built out;
    // Starting from the parse errors means that a document with any of them cannot end up as a
    // successful build.
    out.errors = parsed.errors;
    if (!parsed.doc) return out;
    const Json& doc = *parsed.doc;
    // Opened before anything can load another file, so that the failure path below can roll back
    // the loads made on behalf of this one.
    detail::LoadTransaction transaction;
    Builder b(parsed.file, out.errors);
    if (!doc.is_object()) {
        b.Ctx().Error("", "expected an object with \"kind\", got " + DescribeJson(doc));
        return out;
    }
    auto kindIt = doc.find("kind");
    // A missing or non-string "kind" becomes empty, which matches no branch and is reported at the
    // end of the chain.
    std::string kind = kindIt != doc.end() && kindIt->is_string() ? kindIt->get<std::string>() : "";
    if (kind == "template") {
        out.kind = Kind::Template;
        b.CheckMembers(doc, "", {"kind", "root"}, "a template file");
        auto rootIt = doc.find("root");
        if (rootIt == doc.end()) {
            b.Ctx().Error("/root", "a template file needs a \"root\" object");
        } else {
            out.root = b.BuildObject(*rootIt, nullptr, "/root", 0);
            // Runs even when fields had errors, so dangling references show up in the same load.
            // The authored checks wait for a file without errors, since they look at finished
            // objects.
            if (out.root) b.ResolveReferences({out.root}, true);
            if (out.root && out.Ok()) b.CheckAuthored({out.root}, true);
        }
    } else if (kind == "scene") {
        out.kind = Kind::Scene;
        b.CheckMembers(doc, "", {"kind", "name", "roots"}, "a scene file");
        if (auto it = doc.find("name"); it != doc.end()) {
            if (it->is_string())
                out.sceneName = it->get<std::string>();
            else
                b.Ctx().Error("/name", "expected a string, got " + DescribeJson(*it));
        }
        auto rootsIt = doc.find("roots");
        if (rootsIt == doc.end() || !rootsIt->is_array()) {
            b.Ctx().Error("/roots", "a scene file needs a \"roots\" array");
        } else {
            // A root that failed is left out of the list, but paths use the index in the file, so
            // "/roots/3" is still the fourth entry written.
            for (std::size_t i = 0; i < rootsIt->size(); ++i)
                if (SceneObject* root = b.BuildObject((*rootsIt)[i], nullptr, JsonPointer("/roots", i), 0))
                    out.roots.push_back(root);
            // Waits until all roots exist, because one root may refer to an object under another.
            b.ResolveReferences(out.roots, false);
            if (out.Ok()) b.CheckAuthored(out.roots, false);
        }
    } else if (kind == "asset") {
        out.kind = Kind::Asset;
        b.CheckMembers(doc, "", {"kind", "type", "name", "fields"}, "an asset file");
        auto typeIt = doc.find("type");
        const TypeInfo* type =
                typeIt != doc.end() && typeIt->is_string() ? TypeInfo::Find(typeIt->get<std::string>()) : nullptr;
        // Components and scene objects have file forms of their own and an abstract class cannot
        // be created, so none of them may be the type of an asset.
        if (!type || type->IsComponent() || type->IsA(SceneObject::StaticType()) || type->IsAbstract()) {
            b.Ctx().Error("/type", typeIt == doc.end()
                                           ? "an asset file needs a \"type\""
                                           : "unknown or abstract data asset class " + DescribeJson(*typeIt));
        } else {
            // `out` owns the raw pointer from here on; Discard deletes it if the build fails.
            out.asset = type->Create();
            if (auto it = doc.find("name"); it != doc.end()) {
                if (it->is_string())
                    out.asset->Name(it->get<std::string>());
                else
                    b.Ctx().Error("/name", "expected a string, got " + DescribeJson(*it));
            }
            if (auto it = doc.find("fields"); it != doc.end()) {
                if (!it->is_object())
                    b.Ctx().Error("/fields", "expected an object, got " + DescribeJson(*it));
                else
                    ReadJsonFields(*it, SerializedFields(*type), out.asset, true, std::string(type->Name()), "/fields",
                                   b.Ctx());
            }
            // With no roots, a "#" reference is always an error here; references to other files
            // resolve as usual.
            b.ResolveReferences({}, true);
            if (const auto* asset = dynamic_cast<const DataAsset*>(out.asset); asset && out.Ok()) {
                std::vector<ContentProblem> problems;
                asset->CheckAuthored(problems);
                // The problem's field is a pointer below "fields", so it is joined as text and not
                // through JsonPointer.
                for (const ContentProblem& p : problems) b.Ctx().Error("/fields" + p.field, p.message);
            }
        }
    } else {
        b.Ctx().Error("/kind", "expected \"template\", \"scene\" or \"asset\", got " +
                                       (kindIt == doc.end() ? std::string("nothing") : DescribeJson(*kindIt)));
    }

    // A file with any error yields no objects at all: the caller gets the errors, and the root,
    // roots and asset are empty.
    if (!out.Ok()) {
        Discard(out);
        transaction.RollBack();
        return out;
    }
    // Comes last because the components may rely on every field, references included, being in
    // place. Nothing after this point fails the build.
    for (Component* c : b.Made()) c->AfterFieldsWritten();
    if (out.asset) out.asset->AfterFieldsWritten();
    // The service is present only in the World of a running CheckContent, so an ordinary load
    // skips the hooks. The scene's roots are passed when there is no template root, and for an
    // asset that list is empty.
    if (auto* checking = World::Current().FindService<detail::ContentChecking>())
        b.RunContentChecks(out.root ? std::vector<SceneObject*>{out.root} : out.roots, out.asset, checking->problems);
    return out;
}

// `path` is what gets opened; `file` is only the name used in error messages. An unreadable file
// comes back as a Built with one error and nothing built.
ContentLoader::Built ContentLoader::LoadFile(const std::filesystem::path& path, std::string file) {
    std::string why;
    std::optional<std::string> text = Files::Read(path, why);
    if (!text) {
        Built out;
        out.errors.push_back({file, "", "cannot be read: " + why});
        return out;
    }
    return Build(Parse(*text, std::move(file)));
}

// Must run with the same World current as when the file was built. The pointers are cleared
// afterwards, so a second call does nothing, and the errors are left for the caller.
void ContentLoader::Discard(Built& built) {
    World& world = World::Current();
    if (built.root) world.DiscardDormant(*built.root);
    for (SceneObject* root : built.roots) world.DiscardDormant(*root);
    delete built.asset;
    built.root = nullptr;
    built.roots.clear();
    built.asset = nullptr;
}

}  // namespace engine
