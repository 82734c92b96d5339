// Device: screen metrics and the ratio-change event.

#include "tools/core/Device.h"

#include <cmath>
#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "tests/support/TestWorld.h"

namespace device_test {

using namespace engine;
using PellkinTools::Core::Helpers::Device;

class DeviceTest : public tolm::testing::TestWorld {
protected:
    DeviceTest() {
        m_token = Device::OnRatioChanged.Add([this] { ++m_changes; });
    }
    ~DeviceTest() override { Device::OnRatioChanged.Remove(m_token); }

    int m_changes = 0;
    Event<>::Token m_token = 0;
};

TEST_F(DeviceTest, RatioChangeIsRaisedOncePerChangeNotEveryFrame) {
    Make("Device").Add<Device>();
    EXPECT_FLOAT_EQ(Device::Ratio(), 540.0f / 960.0f);
    Frames(3);
    EXPECT_EQ(m_changes, 0);

    ScreenState::Of(World()).RequestResolution(960, 540, false);  // a rotation
    Frames(3);
    EXPECT_EQ(m_changes, 1);
    EXPECT_FLOAT_EQ(Device::Ratio(), 960.0f / 540.0f);

    ScreenState::Of(World()).RequestResolution(1920, 1080, false);  // a new size, the same ratio
    Frames(2);
    EXPECT_EQ(m_changes, 1);

    ScreenInfo minimised = ScreenState::Of(World()).Info();
    minimised.height = 0;  // no ratio at all: not a change, and never NaN
    ScreenState::Of(World()).Set(minimised);
    Frames(2);
    EXPECT_EQ(m_changes, 1);
    EXPECT_FLOAT_EQ(Device::Ratio(), 960.0f / 540.0f);
}

TEST_F(DeviceTest, MetricsFollowTheScreen) {
    // The default screen reports no dpi: 160 is assumed.
    EXPECT_FLOAT_EQ(Device::ResolutionDownScale(), 1.0f);
    EXPECT_FLOAT_EQ(Device::ResolutionDpi(), 160.0f);
    EXPECT_FLOAT_EQ(Device::DeviceDiagonal(), std::sqrt(540.0f * 540.0f + 960.0f * 960.0f));

    // Half the native width on a 320 dpi display.
    ScreenState::Of(World()).Set(ScreenInfo{540, 960, 320, 1080, 1920, false});
    EXPECT_FLOAT_EQ(Device::ResolutionDownScale(), 0.5f);
    EXPECT_FLOAT_EQ(Device::ResolutionDpi(), 160.0f);
    EXPECT_FLOAT_EQ(Device::PxPerCm(), 160.0f / 2.54f);
    EXPECT_FLOAT_EQ(Device::FixedTargetDpi(), 160.0f);
}

}  // namespace device_test
