/*
 * Writes a recorded run as JSON, reads one back under strict checks, hashes a content directory,
 * and runs the session that hashes the world as frames pass. Load refuses the whole file at the
 * first thing wrong, so a session built from its result can rely on ordered, evenly spaced hashes.
 * The session's constructor restores the recorded settings, notes the current ones and then joins
 * the world. From then on AfterLateFrame adds hashes to the recording and, in a replay, compares
 * them with the expected ones. Recording and Verdict read what has gathered so far without
 * changing it.
 */
#include "engine/app/Replay.h"

#include <algorithm>
#include <climits>

#include "engine/content/Json.h"
#include "engine/core/Time.h"
#include "engine/storage/Files.h"
#include "engine/storage/StoredSettings.h"

namespace engine {
namespace {

// Thrown by the member readers and by Load's own checks, and caught at the bottom of Load, which
// turns it into the error text. The path is the place inside the JSON, such as
// /stateHashes/2/frame.
struct Problem {
    std::string path;
    std::string message;
};

// A missing member, one that is not a string and one that is not valid hex all end in the same
// Problem. Top-level members come with an empty path, so the place reads /contentHash.
std::uint64_t HashMember(const Json& doc, const char* name, const std::string& path) {
    std::uint64_t v = 0;
    auto it = doc.find(name);
    if (it == doc.end() || !it->is_string() || !ParseHashText(it->get<std::string>(), v))
        throw Problem{path + "/" + name, "expected 16 hex digits"};
    return v;
}

// A missing member and a value JsonInteger refuses both become one Problem. The caller picks the
// lower bound: 0 for the length of a run, 1 for a hashed frame.
std::int64_t FrameMember(const Json& doc, const char* name, const std::string& path, std::int64_t least) {
    auto it = doc.find(name);
    std::optional<std::int64_t> frame = it == doc.end() ? std::nullopt : JsonInteger(*it, least, kMaxFrame);
    if (!frame) throw Problem{path + "/" + name, "expected a whole number from " + std::to_string(least) + " to 10^12"};
    return *frame;
}

}  // namespace

// --- the file -----------------------------------------------------------------

std::string RecordedRun::ToJson() const {
    Json doc = Json::object();
    doc["kind"] = "replay";
    doc["seed"] = seed;
    Json s = Json::object();
    // A setting without a value is written as null rather than left out, so that a replay knows to
    // delete the key.
    for (const auto& [key, value] : settings) s[key] = value ? Json(*value) : Json(nullptr);
    doc["settings"] = std::move(s);
    doc["contentHash"] = HashText(contentHash);
    doc["frames"] = frames;
    Json checks = Json::array();
    for (const ReplayCheck& c : stateHashes) checks.push_back({{"frame", c.frame}, {"hash", HashText(c.hash)}});
    doc["stateHashes"] = std::move(checks);
    // The timeline gives its JSON as text; parsing it nests it as an object instead of one long
    // quoted string.
    doc["input"] = Json::parse(input.ToJson());
    // With the replace handler, a string that is not valid UTF-8 gets replacement characters; the
    // default handler would throw here.
    return doc.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<RecordedRun> RecordedRun::Load(const std::filesystem::path& path,
                                             const std::vector<ReplaySetting>& restorable, std::string* error) {
    // Returns an empty result so that each check can report and leave in one statement. The error
    // pointer may be null, and then the message is dropped.
    auto fail = [&](const std::string& where, const std::string& message) -> std::optional<RecordedRun> {
        if (error) *error = ContentError{path.string(), where, message}.Text();
        return std::nullopt;
    };
    std::string why;
    std::optional<std::string> text = Files::ReadText(path, &why);
    if (!text) return fail("", why);
    ContentErrors errors;
    std::optional<Json> parsed = ParseJson(*text, path.string(), errors);
    if (!parsed) return fail("", errors.front().message);
    Json doc = std::move(*parsed);
    if (!doc.is_object()) return fail("", "expected an object");
    auto kind = doc.find("kind");
    if (kind == doc.end() || *kind != "replay")
        return fail("/kind", "expected \"replay\" (a plain input timeline has no state hashes: play it with --input)");
    try {
        RecordedRun run;
        auto seed = doc.find("seed");
        // The parser marks only whole numbers without a sign as unsigned, so -1 and 7.0 are both
        // refused, while the full 64-bit range is kept.
        if (seed == doc.end() || !seed->is_number_unsigned())
            throw Problem{"/seed", "expected a whole number of 0 or more"};
        run.seed = seed->get<std::uint64_t>();
        auto settings = doc.find("settings");
        if (settings == doc.end() || !settings->is_object()) throw Problem{"/settings", "expected an object"};
        for (auto it = settings->begin(); it != settings->end(); ++it) {
            const std::string at = "/settings/" + it.key();
            auto rule = std::find_if(restorable.begin(), restorable.end(),
                                     [&](const ReplaySetting& s) { return s.key == it.key(); });
            // A key the app did not name fails the whole load, and the message lists the permitted
            // keys, joined by commas, or says "nothing" when there are none.
            if (rule == restorable.end()) {
                std::string known;
                for (const ReplaySetting& s : restorable) known += (known.empty() ? "" : ", ") + s.key;
                throw Problem{at, "a replay restores only " + (known.empty() ? std::string("nothing") : known)};
            }
            if (it->is_null()) {
                run.settings.emplace_back(it.key(), std::nullopt);
            } else if (std::optional<std::int64_t> v = JsonInteger(*it, rule->least, rule->most)) {
                // The cast to 32 bits loses nothing, because the rule's own bounds are 32-bit.
                run.settings.emplace_back(it.key(), static_cast<std::int32_t>(*v));
            } else {
                throw Problem{at, "expected a whole number from " + std::to_string(rule->least) + " to " +
                                          std::to_string(rule->most) + ", or null"};
            }
        }
        run.contentHash = HashMember(doc, "contentHash", "");
        run.frames = FrameMember(doc, "frames", "", 0);
        auto checks = doc.find("stateHashes");
        if (checks == doc.end() || !checks->is_array()) throw Problem{"/stateHashes", "expected a list"};
        for (std::size_t i = 0; i < checks->size(); ++i) {
            const Json& c = (*checks)[i];
            const std::string at = "/stateHashes/" + std::to_string(i);
            if (!c.is_object()) throw Problem{at, "expected an object"};
            // Braces evaluate their members from left to right, so a bad frame is reported before
            // a bad hash in the same entry.
            ReplayCheck check{FrameMember(c, "frame", at, 1), HashMember(c, "hash", at)};
            if (!run.stateHashes.empty() && check.frame <= run.stateHashes.back().frame)
                throw Problem{at + "/frame", "expected frames in increasing order"};
            // The place in the list fixes the frame: entry 0 must be at 60 and entry 2 at 180.
            // This is stricter than the order check above, which is there to give repeated or
            // backward frames their own message.
            const std::int64_t due = kCheckEvery * static_cast<std::int64_t>(i + 1);
            if (check.frame != due)
                throw Problem{at + "/frame", "expected " + std::to_string(due) + ": a recording hashes every " +
                                                     std::to_string(kCheckEvery) + " frames"};
            run.stateHashes.push_back(check);
        }
        // The hashes bound the length: a file cannot make a run longer than
        // what it recorded (every 60 frames cost it a state hash).
        const std::int64_t hashesDue = run.frames / kCheckEvery;
        if (hashesDue > static_cast<std::int64_t>(run.stateHashes.size()))
            throw Problem{"/frames", std::to_string(run.frames) + " frames need " + std::to_string(hashesDue) +
                                             " state hashes (one every " + std::to_string(kCheckEvery) +
                                             " frames), the file has " + std::to_string(run.stateHashes.size())};
        // The timeline parser gets the text of the whole replay, not just its input member. Its
        // message is handed on as it stands instead of going through fail.
        std::optional<Timeline> input = Timeline::Parse(*text, path.string(), &why);
        if (!input) {
            if (error) *error = why;
            return std::nullopt;
        }
        run.input = std::move(*input);
        return run;
    } catch (const Problem& p) {
        return fail(p.path, p.message);
    }
}

std::uint64_t ContentHash(const std::filesystem::path& dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return 0;
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    // The error-code forms keep the walk from throwing; an error while stepping ends the loop.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            files.emplace_back(it->path().lexically_relative(dir).generic_string(), it->path());
    // Directory order is unspecified, so without the sort equal content could hash differently on
    // two machines.
    std::sort(files.begin(), files.end());
    // FNV-1a over (length, path, length, bytes) per file.
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    };
    for (const auto& [name, file] : files) {
        // The length is widened to 64 bits so that the bytes mixed in do not depend on the width
        // of size_t. Mixing lengths first keeps a file "ab" holding "c" apart from a file "a"
        // holding "bc".
        std::uint64_t size = name.size();
        mix(&size, sizeof size);
        mix(name.data(), name.size());
        // A file that cannot be read (or is too large to be content) counts
        // as the reason why: a change of it still changes the hash.
        std::string why;
        const std::string body = Files::Read(file, why).value_or(why);
        size = body.size();
        mix(&size, sizeof size);
        mix(body.data(), body.size());
    }
    return h;
}

// --- the session --------------------------------------------------------------

ReplaySession::ReplaySession(World& world, StateHashOptions hashing, const std::vector<ReplaySetting>& settings,
                             std::optional<RecordedRun> expected, std::uint64_t seed, std::uint64_t contentHash)
    : m_world(world), m_hashing(std::move(hashing)), m_expected(std::move(expected)) {
    // Restoring must come before the reading loop below: in a replay the new recording then notes
    // the values the run really starts with, not those that were in the store before.
    StoredSettings& store = StoredSettings::Shared();
    if (m_expected)
        for (const auto& [key, value] : m_expected->settings) {
            if (value)
                store.SetInt(key, *value);
            else
                store.DeleteKey(key);
        }
    for (const ReplaySetting& setting : settings) {
        std::optional<StoredSettings::Entry> e = store.Find(setting.key);
        std::optional<std::int32_t> value;
        // A key that is absent, or stored as something other than an int, stays empty here and is
        // written as null.
        if (e && e->kind == SettingKind::Int) value = e->intValue;
        m_recording.settings.emplace_back(setting.key, value);
    }
    m_recording.seed = seed;
    m_recording.contentHash = contentHash;
    // Joining the world comes last, once the recording has its settings, seed and content hash.
    world.AddSystem(*this);
}

// The world refers to this session until it is removed, and m_world is a plain reference, so the
// world has to outlive the session.
ReplaySession::~ReplaySession() { m_world.RemoveSystem(*this); }

void ReplaySession::AfterLateFrame() {
    const std::int64_t frame = Time::FrameCount();
    if (frame % RecordedRun::kCheckEvery != 0) return;
    const std::uint64_t hash = StateHash(m_world, m_hashing);
    // The hash is recorded before any comparison, so a replay also builds a full recording of its
    // own, even after it has drifted.
    m_recording.stateHashes.push_back({frame, hash});
    if (!m_expected || m_drift) return;
    // m_next moves only forward through the recorded hashes, which works because their frames
    // increase. Recorded frames that have already passed are skipped without being counted as
    // checked.
    const std::vector<ReplayCheck>& expected = m_expected->stateHashes;
    while (m_next < expected.size() && expected[m_next].frame < frame) ++m_next;
    if (m_next == expected.size() || expected[m_next].frame != frame) return;
    ++m_checked;
    // Only the first difference is kept: once m_drift is set, the early return above ends all
    // further comparing.
    if (expected[m_next].hash != hash) m_drift = ReplayCheck{frame, hash};
    ++m_next;
}

// Works on a copy, so it can be called at any point and the session can go on recording
// afterwards.
RecordedRun ReplaySession::Recording(std::int64_t frames, const Timeline& input) const {
    RecordedRun run = m_recording;
    run.frames = frames;
    run.input = input;
    return run;
}

// The tests run from the most telling to the least: a differing hash, then a run that ended early,
// then hashes that were not reached. Only a run that passes all three has matched.
std::pair<std::string, bool> ReplaySession::Verdict(std::int64_t frames, bool limited) const {
    if (!m_expected) return {};
    if (m_drift) {
        // m_drift holds the hash that was found, so the recorded one is looked up by frame. It is
        // there, since a drift is set only at a frame the recording lists.
        std::uint64_t recorded = 0;
        for (const ReplayCheck& c : m_expected->stateHashes)
            if (c.frame == m_drift->frame) recorded = c.hash;
        return {"Replay drifted at frame " + std::to_string(m_drift->frame) + ": state hash " +
                        HashText(m_drift->hash) + ", recorded " + HashText(recorded),
                false};
    }
    // A run cut short by something other than its frame limit left the path.
    if (frames < m_expected->frames && !limited)
        return {"Replay drifted: the run ended after " + std::to_string(frames) + " frames, the recording ran " +
                        std::to_string(m_expected->frames),
                false};
    // Only hashes up to the last frame played are owed. A 300-frame recording stopped by a limit
    // at frame 150 owes two, for frames 60 and 120, and can still match.
    std::size_t due = 0;
    for (const ReplayCheck& c : m_expected->stateHashes)
        if (c.frame <= frames) ++due;
    if (m_checked < due)
        return {"Replay drifted: " + std::to_string(m_checked) + " of " + std::to_string(due) +
                        " state hashes were reached",
                false};
    return {"Replay matched: " + std::to_string(m_checked) + " state hash" + (m_checked == 1 ? "" : "es") + " over " +
                    std::to_string(frames) + " frames",
            true};
}

}  // namespace engine
