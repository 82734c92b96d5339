/*
 * Initialize opens the event file early and tries again after a failure; ActivateApp does not
 * depend on it, since Append opens the file on demand.
 */
#include "engine/services/SocialService.h"

namespace engine::services {

SocialService::SocialService(World&) : m_file("social", std::string(kFile)) {}

SocialService& SocialService::Current() { return World::Current().Service<SocialService>(); }

void SocialService::Initialize(const std::function<void(bool)>& onDone) {
    if (!m_initialized) m_initialized = m_file.Open();
    if (onDone) onDone(m_initialized);
}

bool SocialService::ActivateApp() { return m_file.Append({{"event", "app_activation"}}); }

}  // namespace engine::services
