#pragma once
// SDKSetup: starts the publisher layer before the first scene loads (a
// start-up hook). It makes three objects that survive scene loads:
//   "AttributionHost"  with the attribution adapter
//   "PellkinSDK"       with PellkinSDK, which sets up and initialises the
//                      whole layer while it is being added
//   "AnalyticsHost"    the analytics SDK's own host
// Running it again while "PellkinSDK" exists changes nothing. The layer's
// process-wide state (internal managers, trackers, the static access points)
// is forgotten when the last World ends (a teardown hook), so that a new
// World sets it up afresh.

namespace Pellkin::VorloSDK {

class SDKSetup {
public:
    static constexpr const char* MainObjectName = "PellkinSDK";
    static constexpr const char* AttributionHostName = "AttributionHost";
    static constexpr const char* AnalyticsHostName = "AnalyticsHost";

    static void SetupSDK();
};

}  // namespace Pellkin::VorloSDK
