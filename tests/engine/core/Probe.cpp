/*
 * Keeps one process-wide journal of probe callbacks, with rules that say where to act or throw.
 * The lifecycle overrides go through Hit, which journals a "Name:Callback" key, runs the actions
 * filed under that key and then throws if a rule names it. The filters split the same keys at the
 * first colon.
 */
#include "tests/engine/core/Probe.h"

#include <stdexcept>

namespace probe_test {
namespace {

struct Board {
    Journal calls;
    std::set<std::string, std::less<>> throwAt;
    std::multimap<std::string, std::function<void(Probe&)>, std::less<>> actions;
};

// Built on first use, so it does not depend on the order of static initialisation.
Board& TheBoard() {
    static Board board;
    return board;
}

std::string Key(std::string_view name, std::string_view callback) {
    return std::string(name) + ":" + std::string(callback);
}

// With no colon, find gives npos, npos + 1 wraps to 0 and the whole entry comes back.
std::string_view CallbackOf(std::string_view entry) { return entry.substr(entry.find(':') + 1); }

}  // namespace

const Journal& AllCalls() { return TheBoard().calls; }

Journal Calls(std::initializer_list<std::string_view> callbacks) {
    Journal out;
    for (const std::string& entry : TheBoard().calls)
        for (std::string_view cb : callbacks)
            if (CallbackOf(entry) == cb) out.push_back(entry);
    return out;
}

Journal CallsOf(std::initializer_list<std::string_view> names) {
    Journal out;
    for (const std::string& entry : TheBoard().calls)
        for (std::string_view name : names)
            if (std::string_view(entry).substr(0, entry.find(':')) == name) out.push_back(entry);
    return out;
}

void ClearCalls() { TheBoard().calls.clear(); }

void ThrowIn(std::string_view name, std::string_view callback) { TheBoard().throwAt.insert(Key(name, callback)); }

void At(std::string_view key, std::function<void(Probe&)> action) {
    TheBoard().actions.emplace(std::string(key), std::move(action));
}

void ResetProbes() {
    Board& b = TheBoard();
    b.calls.clear();
    b.throwAt.clear();
    b.actions.clear();
}

void Probe::Record(std::string_view what) { TheBoard().calls.push_back(Key(Label(), what)); }

// The key is fixed before the actions run, so an action that changes the label does not affect the
// throw check. That check comes last, so an action can still add a throw rule for the very call it
// runs in.
void Probe::Hit(const char* callback) {
    Board& b = TheBoard();
    std::string key = Key(Label(), callback);
    b.calls.push_back(key);
    // Copies: an action may add or drop actions.
    std::vector<std::function<void(Probe&)>> run;
    for (auto [it, end] = b.actions.equal_range(key); it != end; ++it) run.push_back(it->second);
    for (auto& action : run) action(*this);
    if (b.throwAt.contains(key)) throw std::runtime_error("probe threw in " + key);
}

TOLM_REFLECT(Probe, "test.probe.Probe") {}

}  // namespace probe_test
