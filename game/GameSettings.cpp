#include "game/GameSettings.h"

TOLM_REFLECT(GameSettings, "GameSettings") { t.Field<&GameSettings::console>("console"); }
