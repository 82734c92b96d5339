// AppVersion over runs: each run is a World over the same data directory.

#include "tools/core/AppVersion.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Version.h"
#include "engine/storage/StoredSettings.h"
#include "tests/support/TestWorld.h"

namespace app_version_test {

using namespace engine;
using PellkinTools::Core::Helpers::AppVersion;

using Update = std::pair<std::string, std::string>;

class AppVersionTest : public tolm::testing::TestWorld {
protected:
    AppVersionTest() : m_version(ApplicationVersion()) {}
    ~AppVersionTest() override { ApplicationVersion(m_version); }

    // A new run: a fresh World whose AppVersion checks the stored version.
    // Returns what WhenUpdated reports once the check is done.
    std::vector<Update> Run() {
        RebuildWorld();
        Make("AppVersion").Add<AppVersion>();
        std::vector<Update> updates;
        AppVersion::WhenUpdated([&](const std::string& a, const std::string& b) { updates.emplace_back(a, b); });
        return updates;
    }

    std::string m_version;
};

TEST_F(AppVersionTest, FirstRunReportsAnUpdateFromNothingAndTheNextRunNone) {
    const std::string current = ApplicationVersion();
    EXPECT_EQ(Run(), (std::vector<Update>{{"0.0.0", current}}));
    EXPECT_TRUE(AppVersion::HasBeenUpdated());
    EXPECT_EQ(StoredSettings::Shared().GetString("AppVersion"), current);

    EXPECT_EQ(Run(), std::vector<Update>{});
    EXPECT_FALSE(AppVersion::HasBeenUpdated());
    EXPECT_EQ(AppVersion::PreviousVersion(), current);

    ApplicationVersion("9.9.9");
    EXPECT_EQ(Run(), (std::vector<Update>{{current, "9.9.9"}}));
    EXPECT_EQ(StoredSettings::Shared().GetString("AppVersion"), "9.9.9");
}

TEST_F(AppVersionTest, CallbacksGivenBeforeTheCheckRunAtTheCheck) {
    if (AppVersion::IsInitialized()) GTEST_SKIP() << "needs a process in which no AppVersion was made yet";
    std::vector<Update> early;
    AppVersion::WhenUpdated([&](const std::string& a, const std::string& b) { early.emplace_back(a, b); });
    AppVersion::WhenUpdated([](const std::string&, const std::string&) { throw std::runtime_error("listener"); });
    AppVersion::WhenUpdated([&](const std::string& a, const std::string& b) { early.emplace_back(a, b); });
    EXPECT_TRUE(early.empty());
    LogCapture log;
    Make("AppVersion").Add<AppVersion>();
    // A throwing listener is logged; the others still hear and the version is stored.
    EXPECT_EQ(early, (std::vector<Update>{{"0.0.0", ApplicationVersion()}, {"0.0.0", ApplicationVersion()}}));
    EXPECT_EQ(log.CountOf(LogKind::Exception, "listener"), 1);
    EXPECT_EQ(StoredSettings::Shared().GetString("AppVersion"), ApplicationVersion());
}

}  // namespace app_version_test
