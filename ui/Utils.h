#pragma once
// Utils: small queries the game asks of the UI.

class Utils {
public:
    // Whether the pointer is over a UI element that catches it: the mouse,
    // or else the first finger (touch 0). The game ignores a first press
    // that lands on UI. Cost: two lookups of the last routed frame.
    static bool IsPointerOverUI();
};
