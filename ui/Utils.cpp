/*
 * Asks about pointer -1 first, then 0 only if needed.
 */
#include "ui/Utils.h"

#include "engine/ui/UiEvents.h"

bool Utils::IsPointerOverUI() {
    return engine::UiEventSystem::IsPointerOverUi(-1) || engine::UiEventSystem::IsPointerOverUi(0);
}
