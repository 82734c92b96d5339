#pragma once
// Level sequences: data assets that map a level index (0-based) to a level
// record. Every division and remainder here truncates towards zero.
//
//   LevelSequenceByLoop        the list once, then its tail from
//                              m_resetIndex on, for ever: with n = 10 and
//                              reset 3, indices 0..9 give records 0..9, 10
//                              gives 3, 16 gives 9, 17 gives 3 again
//   LevelSequenceByLoopAndHub  the same, and the hub record for every
//                              negative index
//   LevelSequenceByLoopAndStep (LevelSequenceByLoopAndStep.h) index ranges
//                              cycling through steps, each drawing from a
//                              pool in a seeded shuffled order
//
// Misauthored sequences (an empty list, a reset index outside 0..n−1, a
// negative index without a hub) log an error and answer none.

#include <vector>

#include "tools/levels/LevelData.h"

namespace PellkinTools::LevelManager {

class LevelSequence : public engine::DataAsset {
    TOLM_CLASS(LevelSequence, engine::DataAsset)
public:
    // The record asset for level index _index (never a copy), or none.
    virtual LevelData* GetLevel(int _index) = 0;
};

class LevelSequenceByLoop : public LevelSequence {
    TOLM_CLASS(LevelSequenceByLoop, LevelSequence)
public:
    LevelData* GetLevel(int _index) override;
    int NbLevels() const { return static_cast<int>(m_levelsData.size()); }

protected:
    int MaxIndex() const { return NbLevels() - 1; }

private:
    std::vector<engine::Ref<LevelData>> m_levelsData;
    int m_resetIndex = 0;
};

class LevelSequenceByLoopAndHub : public LevelSequence {
    TOLM_CLASS(LevelSequenceByLoopAndHub, LevelSequence)
public:
    LevelData* GetLevel(int _index) override;
    int NbLevels() const { return static_cast<int>(m_levelsData.size()); }

protected:
    int MaxIndex() const { return NbLevels() - 1; }

private:
    engine::Ref<LevelData> m_hubData;
    std::vector<engine::Ref<LevelData>> m_levelsData;
    int m_resetIndex = 0;
};

}  // namespace PellkinTools::LevelManager
