// The banner's background strip as the game ships it, drawn by the OpenGL
// backend offscreen and read back: a full-width band along the bottom of
// the screen, in the colour a banner asked for, and nothing while hidden.

#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "publisher/AdvertisementManager.h"
#include "publisher/PellkinSDK.h"
#include "publisher/SDKSetup.h"
#include "tests/support/RenderFixture.h"

namespace publisher_gl_test {

using namespace engine;
using render_test::Near;
using render_test::PixelAt;

class BannerGlTest : public render_test::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        UseContent(std::filesystem::path(TOLM_SOURCE_DIR) / "content");
        LogCapture quiet;
        Pellkin::VorloSDK::SDKSetup::SetupSDK();
    }
    Bitmap DrawUi() {
        Draw();
        UiDrawList list;
        UiSystem::Of(World()).BuildDrawList(list);
        m_gl->DrawUi(list);
        return m_gl->ReadPixels();
    }
};

TEST_F(BannerGlTest, TheStripRunsAlongTheBottomInItsColourOnlyWhileDisplayed) {
    if (!m_gl) GTEST_SKIP() << s_error;
    auto* ads = Pellkin::VorloSDK::PellkinSDK::Advertisement();
    ASSERT_NE(ads, nullptr);
    ASSERT_NE(ads->BannerBackroundImage(), nullptr);
    ads->BannerBackroundImage()->color = Color::green;

    Bitmap hidden = DrawUi();
    EXPECT_TRUE(Near(PixelAt(hidden, kSize / 2, 1), Color::black));

    ads->BannerDisplayed(true);
    Bitmap shown = DrawUi();
    for (int x : {1, kSize / 2, kSize - 2}) EXPECT_TRUE(Near(PixelAt(shown, x, 1), Color::green)) << x;
    EXPECT_TRUE(Near(PixelAt(shown, kSize / 2, kSize - 2), Color::black)) << "a strip, not the whole screen";
}

}  // namespace publisher_gl_test
