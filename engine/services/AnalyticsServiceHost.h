#pragma once
// AnalyticsServiceHost: the analytics service's own component, on a
// persistent object the publisher layer makes at start-up. Events reach
// the kernel as they are sent; at quit the host syncs the record to the
// disk, so that a power cut after a clean quit loses none of it.

#include "engine/core/Component.h"

namespace engine::services {

class AnalyticsServiceHost : public Component {
    TOLM_CLASS(AnalyticsServiceHost, Component)
protected:
    void OnQuit() override;
};

}  // namespace engine::services
