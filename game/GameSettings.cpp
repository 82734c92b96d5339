/*
 * Registers the settings asset's fields for reflection, limiting multisample to 1..16.
 */
#include "game/GameSettings.h"

#include "engine/content/FieldCheck.h"

TOLM_REFLECT(GameSettings, "GameSettings") {
    t.Field<&GameSettings::console>("console");
    t.Field<&GameSettings::multisample>("multisample").Tag(engine::MustBeWithin(1, 16));
}
