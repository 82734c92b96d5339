/*
 * Turns the physics settings JSON into a PhysicsSettings value, starting from the defaults and
 * overwriting what the file gives. FromContent locates the file and logs what went wrong, Load
 * reads and parses it, and FromJson checks the members one by one. Problems go into a shared error
 * list and checking carries on, so one run can report several. A single problem is still enough to
 * drop the whole result, which is why half-written values on the way there do no harm.
 */
#include "engine/physics/PhysicsSettings.h"

#include <cmath>
#include <set>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace engine {
namespace {

std::string Expected(const char* what, const Json& got) {
    return std::string("expected ") + what + ", got " + DescribeJson(got);
}

// Holds references only, so it must not outlive the file name and error list given to FromJson.
struct Reader {
    const std::string& file;
    ContentErrors& errors;
    void Error(const std::string& path, std::string message) { errors.push_back({file, path, std::move(message)}); }
};

// A layer given by name (of this file's "layers", or already known) or by number.
std::optional<int> ReadLayer(const Json& json, const std::array<std::string, 32>& names, const std::string& path,
                             Reader& r) {
    // An integer outside 0..31, such as 40, falls through to the error at the bottom, as do 2.5
    // and true. A string is settled inside its own branch.
    if (json.is_number_integer()) {
        auto v = json.get<std::int64_t>();
        if (v >= 0 && v < 32) return static_cast<int>(v);
    } else if (json.is_string()) {
        auto name = json.get<std::string>();
        // Unnamed layers are stored as empty strings, so without the empty check "" would match
        // the first unnamed layer instead of being reported.
        for (int i = 0; i < 32; ++i)
            if (!name.empty() && names[static_cast<std::size_t>(i)] == name) return i;
        r.Error(path, "no layer is named \"" + name + "\"");
        return std::nullopt;
    }
    r.Error(path, Expected("a layer name or a number 0..31", json));
    return std::nullopt;
}

}  // namespace

std::optional<PhysicsSettings> PhysicsSettings::FromJson(const Json& json, const std::string& file,
                                                         ContentErrors& errors) {
    Reader r{file, errors};
    // The caller's list may already hold errors from elsewhere; only growth past this count makes
    // this call fail.
    const std::size_t before = errors.size();
    PhysicsSettings s;
    if (!json.is_object()) {
        r.Error("", Expected("an object", json));
        return std::nullopt;
    }
    for (const auto& [member, value] : json.items()) {
        const std::string path = JsonPointer("", member);
        if (member == "fixedStep") {
            // The type test comes first so that get<double> runs on numbers only. The lower bound
            // keeps the step above zero: it becomes the clock's fixedDelta, and
            // PhysicsWorld::SimulatePhysics does nothing for a step of zero or less.
            if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0.0001 ||
                value.get<double>() > 1) {
                r.Error(path, Expected("seconds from 0.0001 to 1", value));
                continue;
            }
            s.fixedStep = value.get<double>();
        } else if (member == "gravity") {
            bool ok = value.is_array() && value.size() == 3;
            // Stops at the first bad component: [0, "x", 0] writes x, fails on y and reports one
            // error for the whole array.
            for (std::size_t i = 0; ok && i < 3; ++i) {
                ok = value[i].is_number() && std::isfinite(value[i].get<double>()) &&
                     std::fabs(value[i].get<double>()) < 1e6;
                if (ok) s.gravity[static_cast<int>(i)] = value[i].get<float>();
            }
            if (!ok) r.Error(path, Expected("[x, y, z], finite numbers", value));
        } else if (member == "layers") {
            if (!value.is_object()) {
                r.Error(path, Expected("an object of layer names to numbers", value));
                continue;
            }
            // A given list replaces the default names rather than adding to them: {"Player": 8}
            // leaves layer 0 without the name "Default".
            s.layerNames.fill("");
            // Numbers already taken. Insertion comes after the range check, so {"A": 3, "B": 3}
            // reports whichever of the two is visited second.
            std::set<int> seen;
            for (const auto& [name, number] : value.items()) {
                const std::string at = JsonPointer(path, name);
                if (name.empty()) {
                    r.Error(at, "a layer name cannot be empty");
                } else if (!number.is_number_integer() || number.get<std::int64_t>() < 0 ||
                           number.get<std::int64_t>() > 31) {
                    r.Error(at, Expected("a layer number 0..31", number));
                } else if (!seen.insert(number.get<int>()).second) {
                    r.Error(at, "layer " + std::to_string(number.get<int>()) + " is named twice");
                } else {
                    s.layerNames[number.get<std::size_t>()] = name;
                }
            }
        } else if (member == "ignoredPairs") {
            // Read after "layers", wherever it stands, so names resolve.
        } else if (member == "solverIterations") {
            // Compared as 64-bit before narrowing to int, so a huge value is refused instead of
            // wrapping into the range.
            if (!value.is_number_integer() || value.get<std::int64_t>() < 1 || value.get<std::int64_t>() > 1000) {
                r.Error(path, Expected("a whole number from 1 to 1000", value));
                continue;
            }
            s.solverIterations = value.get<int>();
        } else if (member == "sleepLinearSpeed" || member == "sleepAngularSpeed") {
            if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0 ||
                value.get<double>() > 1e6) {
                r.Error(path, Expected(member == "sleepLinearSpeed" ? "metres a second, 0 or more"
                                                                    : "radians a second, 0 or more",
                                       value));
                continue;
            }
            (member == "sleepLinearSpeed" ? s.sleepLinearSpeed : s.sleepAngularSpeed) = value.get<float>();
        } else {
            // A misspelt member is an error, so it cannot pass silently as a default.
            r.Error(path, "unknown member (expected fixedStep, gravity, layers, ignoredPairs, solverIterations, "
                          "sleepLinearSpeed or sleepAngularSpeed)");
        }
    }
    // By now the layer names are final. Without a "layers" member only "Default" resolves by name,
    // while numbers work for every layer.
    if (json.contains("ignoredPairs")) {
        const Json& pairs = json["ignoredPairs"];
        const std::string path = "/ignoredPairs";
        if (!pairs.is_array()) {
            r.Error(path, Expected("a list of [layer, layer] pairs", pairs));
        } else {
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                const std::string at = JsonPointer(path, i);
                if (!pairs[i].is_array() || pairs[i].size() != 2) {
                    r.Error(at, Expected("[layer, layer]", pairs[i]));
                    continue;
                }
                // Both sides are read before either is tested, so a pair with two bad layers gets
                // two errors.
                auto a = ReadLayer(pairs[i][0], s.layerNames, JsonPointer(at, 0), r);
                auto b = ReadLayer(pairs[i][1], s.layerNames, JsonPointer(at, 1), r);
                if (!a || !b) continue;
                // Clearing both directions keeps the matrix symmetric: [8, 3] clears bit 3 of
                // collides[8] and bit 8 of collides[3]. A pair like [5, 5] stops a layer from
                // touching itself. ReadLayer returns only 0..31, which keeps the shift defined.
                s.collides[static_cast<std::size_t>(*a)] &= ~(1u << *b);
                s.collides[static_cast<std::size_t>(*b)] &= ~(1u << *a);
            }
        }
    }
    if (errors.size() != before) return std::nullopt;
    return s;
}

std::optional<PhysicsSettings> PhysicsSettings::Load(const std::filesystem::path& path, const std::string& file,
                                                     ContentErrors& errors, bool* missing) {
    if (missing) *missing = false;
    std::string why;
    std::optional<std::string> text = Files::Read(path, why);
    if (!text) {
        // Asked only after the read failed, to tell an absent file from an unreadable one. With an
        // error_code, exists returns false instead of throwing when the check itself fails, and
        // that counts as missing too.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            if (missing) *missing = true;
        } else {
            errors.push_back({file, "", "cannot be read: " + why});
        }
        return std::nullopt;
    }
    std::optional<Json> doc = ParseJson(*text, file, errors);
    if (!doc) return std::nullopt;
    return FromJson(*doc, file, errors);
}

// An absent file gives the defaults without a log line, since Load adds no error for it. A faulty
// file gives the defaults for everything: a good gravity beside a bad fixedStep is dropped as
// well.
PhysicsSettings PhysicsSettings::FromContent() {
    ContentErrors errors;
    std::optional<PhysicsSettings> s =
            Load(Resources::FileFor(kResourcePath), Resources::DisplayName(kResourcePath), errors);
    for (const ContentError& e : errors) Log::Error(e.Text());
    return s ? *s : PhysicsSettings();
}

}  // namespace engine
