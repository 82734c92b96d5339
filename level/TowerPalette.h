#pragma once
// TowerPalette: the colours of a chunk by the level being played, so the
// tower changes as it rises. Levels come in ranges of `levelsPerPalette`
// (1–4, 5–8, ... with 4), and each range takes the next palette of
// `palettes`, round again after the last. On its first frame it gives every
// renderer under its object that draws `shaft`, `backWall` or `door` its own
// copy of that material in the palette's colour; other renderers keep
// theirs. The level is the game controller's; without one, level 1.
//
// Render only: nothing a run's outcome depends on changes. Main thread only.

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"

class TowerPalette : public engine::Component {
    TOLM_CLASS(TowerPalette, engine::Component)
public:
    // The colours of one range of levels.
    struct Colours {
        TOLM_RECORD(Colours)
        engine::Color shaft = engine::Color::white;
        engine::Color backWall = engine::Color::white;
        engine::Color door = engine::Color::white;
    };

    // Levels that share a palette (at least 1).
    int levelsPerPalette = 4;
    std::vector<Colours> palettes;
    // The materials the colours replace.
    engine::Ref<engine::Material> shaft;
    engine::Ref<engine::Material> backWall;
    engine::Ref<engine::Material> door;

    // Which of `count` palettes level `level` (1-based; below 1 counts as 1)
    // takes, with `levelsPerPalette` levels to a palette (below 1 counts as
    // 1); -1 when there are none.
    static int PaletteFor(int level, int levelsPerPalette, int count);

protected:
    void OnFirstFrame() override;
};
