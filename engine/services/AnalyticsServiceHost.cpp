/*
 * Syncs the analytics record at quit, using FindService and doing nothing when the World has no
 * such service.
 */
#include "engine/services/AnalyticsServiceHost.h"

#include "engine/core/World.h"
#include "engine/services/AnalyticsService.h"

namespace engine::services {

TOLM_REFLECT(AnalyticsServiceHost, "engine.services.AnalyticsServiceHost") {}

void AnalyticsServiceHost::OnQuit() {
    if (auto* service = World::Current().FindService<AnalyticsService>()) service->Sync();
}

}  // namespace engine::services
