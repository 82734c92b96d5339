#pragma once
// LevelSequenceByLoopAndStep: long runs of levels described by loops, steps
// and pools.
//
// A Loop covers the indices from its m_levelMin up to the next loop's and
// cycles through its steps: index i uses step (i − m_levelMin) rem
// NumberOfStep. A Step is a pool of records handed out in a shuffled order
// that changes on every pass through the pool: pass = i / m, and the record
// is position i rem m of the pool shuffled with the seed m_seed + pass.
// Within a pass every record comes once; position 0 is always the pool's
// first record.
//
// GetLevel takes the last loop (in list order) whose m_levelMin ≤ i. An
// index below every loop is raised by whole multiples of the first loop's
// step count until it reaches that loop's m_levelMin, and answered (and
// cached) as the raised index. With no loops at all the answer is
// m_defaultlevel. Answers for loop indices are cached per index for as long
// as the asset lives; a clone starts with an empty cache.
//
// The shuffle is our own fixed algorithm over the runtime's seeded
// generator (engine/math/Random.h: xoshiro128** seeded through splitmix64),
// never a standard-library distribution, so the same stored level index
// gives the same record on every build. The seed is taken as the 64-bit
// two's-complement pattern of m_seed + pass. A test pins the orders it
// gives; changing them would move players to other levels.

#include <cstdint>
#include <map>
#include <vector>

#include "tools/levels/LevelSequence.h"

namespace PellkinTools::LevelManager {

class LevelSequenceByLoopAndStep : public LevelSequence {
    TOLM_CLASS(LevelSequenceByLoopAndStep, LevelSequence)
public:
    struct Step {
        TOLM_RECORD(Step)
        // Position i rem m of the pool shuffled for pass i / m; none (and an
        // error) for an empty pool or a negative index.
        LevelData* GetLevel(int _index, int _seed) const;

    private:
        std::vector<engine::Ref<LevelData>> m_levels;
    };

    struct Loop {
        TOLM_RECORD(Loop)
        int LevelMin() const { return m_levelMin; }
        int NumberOfStep() const { return static_cast<int>(m_steps.size()); }
        // Step (i − m_levelMin) rem NumberOfStep, asked with the global
        // index i; none (and an error) without steps or for i below the loop.
        LevelData* GetLevel(int _index, int _seed) const;

    private:
        int m_levelMin = 0;
        std::vector<Step> m_steps;
    };

    LevelData* GetLevel(int _index) override;

    // What the cache holds: the answers by index, and the last answer taken
    // through it.
    const std::map<int, engine::Ref<LevelData>>& CachedLevels() const { return m_cachedLevels; }
    LevelData* CachedLevel() const { return m_cachedLevel.Get(); }

private:
    // A new list: the first element, then the others picked by one drawn
    // value a: p = a rem (what is left), move source[p] to the result.
    template <class T>
    static std::vector<T> ShuffleOrdered(const std::vector<T>& _list, std::int64_t _seed);

    engine::Ref<LevelData> m_defaultlevel;
    int m_seed = 0;
    std::vector<Loop> m_loops;
    std::map<int, engine::Ref<LevelData>> m_cachedLevels;  // run time only
    engine::Ref<LevelData> m_cachedLevel;                  // run time only: the last answer
};

}  // namespace PellkinTools::LevelManager
