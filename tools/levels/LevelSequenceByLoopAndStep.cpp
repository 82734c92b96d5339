/*
 * Finds a level record in three stages: the sequence chooses a loop, the loop a step, and the step
 * a position in its shuffled pool. Index and seed are passed down together and each shuffle is
 * rebuilt from them, so no order has to be stored. Answers found through a loop go into a map that
 * later lookups consult first.
 */
#include "tools/levels/LevelSequenceByLoopAndStep.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/math/Random.h"

namespace PellkinTools::LevelManager {

// Works on a copy, so the caller's pool keeps its order. The single draw is reused with a
// shrinking divisor: for A, B, C, D and a = 7 the picks are A, then 7 % 3 = 1 for C, 7 % 2 = 1 for
// D, and B last.
template <class T>
std::vector<T> LevelSequenceByLoopAndStep::ShuffleOrdered(const std::vector<T>& _list, std::int64_t _seed) {
    std::vector<T> source = _list;
    std::vector<T> result;
    result.reserve(source.size());
    if (source.empty()) return result;
    engine::RandomGenerator generator(static_cast<std::uint64_t>(_seed));
    // One draw, kept to 31 bits, so every remainder below fits an int.
    std::uint32_t a = generator.NextU32() >> 1;
    std::size_t p = 0;
    for (;;) {
        result.push_back(std::move(source[p]));
        source.erase(source.begin() + static_cast<std::ptrdiff_t>(p));
        if (source.empty()) break;
        p = a % source.size();
    }
    return result;
}

LevelData* LevelSequenceByLoopAndStep::Step::GetLevel(int _index, int _seed) const {
    int m = static_cast<int>(m_levels.size());
    if (m == 0 || _index < 0) {
        engine::Log::Error("LevelSequenceByLoopAndStep: a step has no level record for index " +
                           std::to_string(_index) + (m == 0 ? " (its pool is empty)" : ""));
        return nullptr;
    }
    // With a pool of 4, index 9 is pass 2, position 1. The seed sum is taken in 64 bits, so a
    // large seed cannot overflow an int.
    int pass = _index / m;
    std::vector<engine::Ref<LevelData>> order = ShuffleOrdered(m_levels, std::int64_t(_seed) + pass);
    return order[_index % m].Get();
}

LevelData* LevelSequenceByLoopAndStep::Loop::GetLevel(int _index, int _seed) const {
    if (m_steps.empty() || _index < m_levelMin) {
        engine::Log::Error("LevelSequenceByLoopAndStep: the loop from " + std::to_string(m_levelMin) +
                           " has no step for index " + std::to_string(_index) +
                           (m_steps.empty() ? " (it has no steps)" : ""));
        return nullptr;
    }
    // For a loop starting at 10 with 3 steps, index 14 goes to step 4 % 3 = 1, which is still
    // asked for 14.
    return m_steps[(_index - m_levelMin) % NumberOfStep()].GetLevel(_index, _seed);
}

LevelData* LevelSequenceByLoopAndStep::GetLevel(int _index) {
    // A stored null counts as an answer too, so an index that found no record is not worked out
    // again.
    if (auto cached = m_cachedLevels.find(_index); cached != m_cachedLevels.end()) {
        m_cachedLevel = cached->second;
        return m_cachedLevel.Get();
    }
    // Backwards, so the last matching loop wins: with minimums 0 and 20, index 25 stops at 20.
    for (auto loop = m_loops.rbegin(); loop != m_loops.rend(); ++loop) {
        if (loop->LevelMin() <= _index) {
            engine::Ref<LevelData> answer = loop->GetLevel(_index, m_seed);
            m_cachedLevels.emplace(_index, answer);
            m_cachedLevel = answer;
            return answer.Get();
        }
    }
    if (m_loops.empty()) return m_defaultlevel.Get();

    // Below every loop: the first loop answers for the index raised by whole
    // cycles of its steps, so the step rotation stays in phase.
    const Loop& first = m_loops.front();
    int steps = first.NumberOfStep();
    if (steps == 0) {
        engine::Log::Error("LevelSequenceByLoopAndStep '" + std::string(Name()) + "': the first loop has no steps");
        return nullptr;
    }
    std::int64_t raised = _index;
    // Rounds the gap up to whole cycles: start 5, 3 steps and index -2 give a gap of 7, so 9 is
    // added and index 7 lands on step 2.
    if (raised < first.LevelMin()) raised += (first.LevelMin() - raised + steps - 1) / steps * steps;
    int index = static_cast<int>(raised);
    engine::Ref<LevelData> answer = first.GetLevel(index, m_seed);
    m_cachedLevels.emplace(index, answer);  // keeps an entry already there
    return answer.Get();
}

TOLM_REFLECT_RECORD(LevelSequenceByLoopAndStep::Step, "PellkinTools.LevelManager.LevelSequenceByLoopAndStep.Step") {
    r.Field<&LevelSequenceByLoopAndStep::Step::m_levels>("m_levels", engine::kSerializedField);
}

TOLM_REFLECT_RECORD(LevelSequenceByLoopAndStep::Loop, "PellkinTools.LevelManager.LevelSequenceByLoopAndStep.Loop") {
    r.Field<&LevelSequenceByLoopAndStep::Loop::m_levelMin>("m_levelMin", engine::kSerializedField);
    r.Field<&LevelSequenceByLoopAndStep::Loop::m_steps>("m_steps", engine::kSerializedField);
}

// The two cache members are not listed here, so they are not serialized.
TOLM_REFLECT(LevelSequenceByLoopAndStep, "PellkinTools.LevelManager.LevelSequenceByLoopAndStep") {
    t.Field<&LevelSequenceByLoopAndStep::m_defaultlevel>("m_defaultlevel", engine::kSerializedField);
    t.Field<&LevelSequenceByLoopAndStep::m_seed>("m_seed", engine::kSerializedField);
    t.Field<&LevelSequenceByLoopAndStep::m_loops>("m_loops", engine::kSerializedField);
}

}  // namespace PellkinTools::LevelManager
