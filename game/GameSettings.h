#pragma once
// GameSettings: the game's own settings asset, "GameSettings" at the content
// root, read once when the game starts (GameBoot). A content root without
// the file takes the defaults.

#include "engine/core/DataAsset.h"

class GameSettings : public engine::DataAsset {
    TOLM_CLASS(GameSettings, engine::DataAsset)
public:
    // Whether the developer's tweak console (the window on the main scene,
    // its opener, key and tap) is in the game; a release sets it false. The
    // executable's --no-console leaves it out as well.
    bool console = true;
    // Samples per pixel of the drawn frames: 4 smooths the edges, 1 turns
    // multisampling off (a slow GPU). The executable's --msaa overrides it.
    int multisample = 4;
};
