#include "tools/core/EventBus.h"

#include <string>

#include "engine/core/Log.h"

namespace PellkinTools::Core::DesignPatterns {

EventBus::EventBusHub& EventBus::Hub() {
    // Never destroyed: listeners in other statics may still reach it while
    // the process winds down.
    static EventBusHub* eventBusHub = new EventBusHub();
    return *eventBusHub;
}

Helpers::BaseEventBusAction& EventBus::EventBusHub::Bind(const ActionType& type) {
    if (auto it = eventBusActions.find(type.id); it != eventBusActions.end()) {
        engine::Log::Error("EventBusAction already registered for type " + type.fullName);
        return *it->second;
    }
    auto [it, inserted] = eventBusActions.emplace(type.id, type.create());
    (void)inserted;
    return *it->second;
}

}  // namespace PellkinTools::Core::DesignPatterns
