/*
 * Recolours once, on the component's first frame: the current level picks an index through
 * PaletteFor, and renderers are then matched by the material they draw. A later change of level
 * recolours nothing here.
 */
#include "level/TowerPalette.h"

#include "engine/content/FieldCheck.h"
#include "engine/render/Renderer.h"
#include "game/GameController.h"

TOLM_REFLECT_RECORD(TowerPalette::Colours, "TowerPalette.Colours") {
    r.Field<&TowerPalette::Colours::shaft>("shaft");
    r.Field<&TowerPalette::Colours::backWall>("backWall");
    r.Field<&TowerPalette::Colours::door>("door");
}

TOLM_REFLECT(TowerPalette, "TowerPalette") {
    t.Field<&TowerPalette::levelsPerPalette>("levelsPerPalette").Tag(engine::MustBeWithin(1, 1e9));
    t.Field<&TowerPalette::palettes>("palettes");
    t.Field<&TowerPalette::shaft>("shaft");
    t.Field<&TowerPalette::backWall>("backWall");
    t.Field<&TowerPalette::door>("door");
}

// Integer division groups the levels and the remainder wraps the groups. With 4 levels to a
// palette and 3 palettes, level 9 gives 8 / 4 = 2, and level 13 gives 12 / 4 = 3, which wraps to
// 0.
int TowerPalette::PaletteFor(int level, int levelsPerPalette, int count) {
    if (count <= 0) return -1;
    const int range = (level > 1 ? level - 1 : 0) / (levelsPerPalette > 1 ? levelsPerPalette : 1);
    return range % count;
}

void TowerPalette::OnFirstFrame() {
    const GameController* game = GameController::Instance();
    const int index = PaletteFor(game ? game->level.Value() : 1, levelsPerPalette, static_cast<int>(palettes.size()));
    if (index < 0) return;
    const Colours& colours = palettes[static_cast<std::size_t>(index)];
    for (engine::Renderer* r : Host().GetAllInChildren<engine::Renderer>()) {
        const engine::Material* given = r->material.Get();
        // Without this check a renderer with no material would match a reference left empty, as
        // both are null.
        if (!given) continue;
        if (given == shaft.Get())
            r->OwnMaterial().color = colours.shaft;
        else if (given == backWall.Get())
            r->OwnMaterial().color = colours.backWall;
        else if (given == door.Get())
            r->OwnMaterial().color = colours.door;
    }
}
