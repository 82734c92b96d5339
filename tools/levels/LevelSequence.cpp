/*
 * Turns a level index into a stored record by walking a list once and then repeating its tail.
 * Both sequence kinds hand their list and reset index to one shared function, which logs and
 * returns null for input it cannot serve; the hub kind takes negative indices for itself first. A
 * lookup changes no state.
 */
#include "tools/levels/LevelSequence.h"

#include <string>

#include "engine/core/Log.h"

namespace PellkinTools::LevelManager {
namespace {

// The loop rule shared by both loop kinds: the list once, then its tail from
// resetIndex on.
LevelData* LoopedLevel(const LevelSequence& sequence, const std::vector<engine::Ref<LevelData>>& levels, int resetIndex,
                       int index) {
    auto fail = [&](const std::string& why) -> LevelData* {
        engine::Log::Error(std::string(sequence.GetType().Name()) + " '" + std::string(sequence.Name()) + "': " + why);
        return nullptr;
    };
    int n = static_cast<int>(levels.size());
    if (n == 0) return fail("no level records");
    if (index < 0) return fail("no level record for index " + std::to_string(index));
    if (index < n) return levels[index].Get();
    // Tested only past the first run through the list; it also keeps the divisor below at 1 or
    // more.
    if (resetIndex < 0 || resetIndex >= n)
        return fail("m_resetIndex " + std::to_string(resetIndex) + " is outside 0.." + std::to_string(n - 1));
    // With 5 records and reset 2, index 9 gives 2 + (9 - 5) % 3 = 3.
    return levels[resetIndex + (index - n) % (n - resetIndex)].Get();
}

}  // namespace

LevelData* LevelSequenceByLoop::GetLevel(int _index) { return LoopedLevel(*this, m_levelsData, m_resetIndex, _index); }

LevelData* LevelSequenceByLoopAndHub::GetLevel(int _index) {
    // This test must come first, because LoopedLevel treats a negative index as an error.
    if (_index < 0) return m_hubData.Get();
    return LoopedLevel(*this, m_levelsData, m_resetIndex, _index);
}

TOLM_REFLECT(LevelSequence, "PellkinTools.LevelManager.LevelSequence") {}

TOLM_REFLECT(LevelSequenceByLoop, "PellkinTools.LevelManager.LevelSequenceByLoop") {
    t.Field<&LevelSequenceByLoop::m_levelsData>("m_levelsData", engine::kSerializedField);
    t.Field<&LevelSequenceByLoop::m_resetIndex>("m_resetIndex", engine::kSerializedField);
}

TOLM_REFLECT(LevelSequenceByLoopAndHub, "PellkinTools.LevelManager.LevelSequenceByLoopAndHub") {
    t.Field<&LevelSequenceByLoopAndHub::m_hubData>("m_hubData", engine::kSerializedField);
    t.Field<&LevelSequenceByLoopAndHub::m_levelsData>("m_levelsData", engine::kSerializedField);
    t.Field<&LevelSequenceByLoopAndHub::m_resetIndex>("m_resetIndex", engine::kSerializedField);
}

}  // namespace PellkinTools::LevelManager
