// The picture item windows as the page uses them: painting, opacity, frame and a missing file.
#include "PageWindowFixture.h"

#include "Pixels.h"
#include "ThemeColors.h"

using namespace pagetest;

namespace {

// Has picture items paint themselves into a memory surface through the paint request message and
// reads single pixels back. The items come from the page's own AddPicture, with a small red file
// as the chosen one. A new picture is active and framed; moving the focus away ends both, which
// the first test needs before it can measure opacity without the frame.
class ItemWindowsTest : public PageWindowTest {};

TEST_F(ItemWindowsTest, APicturePaintsItsImageAtItsOpacityAndAFrameWhileActive) {
    CDlgDiary& page = Open();
    ChoosePng(L"red.png", 4, 4, 0xFFFF0000);
    page.AddPicture(40, 40);
    ASSERT_EQ(1u, page.Pictures().size());
    CWndImage* picture = page.Pictures()[0].get();
    HWND wnd = picture->Handle();
    auto render = [&](uint32_t* centre, uint32_t* corner) {
        // Each call paints on a new surface, so the second picture is not blended over the first.
        VantleDc surface(TCreateColorHDC(nullptr, 64, 64, 0));
        TPaintRequest request = {RECT{0, 0, 64, 64}, surface.get(), 0, 0};
        EXPECT_EQ(2, ::SendMessageW(wnd, TM_PAINTTODC, 0, reinterpret_cast<LPARAM>(&request)));
        *centre = PixelAt(surface.get(), 32, 32);
        *corner = PixelAt(surface.get(), 0, 0);
    };
    uint32_t centre = 0, corner = 0;
    ASSERT_TRUE(::IsWindowEnabled(wnd)) << "a new picture is the active one";
    render(&centre, &corner);
    EXPECT_EQ(0xFFFF0000u, centre);
    EXPECT_EQ(g_AppColor | 0xFF000000u, corner) << "the frame in the theme colour";
    ::SetFocus(Elsewhere());
    EXPECT_FALSE(::IsWindowEnabled(wnd)) << "losing the focus ends the activity";
    picture->SetOpacity(50);
    render(&centre, &corner);
    // Half of 255 is 127.5, cut to 127. Red is 127 as well because the surface holds colours
    // multiplied by their alpha.
    EXPECT_EQ(127u, Alpha(centre));
    EXPECT_EQ(127u, Red(centre));
    EXPECT_EQ(127u, Red(corner)) << "no frame once inactive";
}

TEST_F(ItemWindowsTest, APictureWhoseFileIsGoneShowsMagenta) {
    CDlgDiary& page = Open();
    const std::wstring png = ChoosePng(L"red.png", 4, 4, 0xFFFF0000);
    page.AddPicture(40, 40);
    ASSERT_EQ(1u, page.Pictures().size());
    CWndImage* picture = page.Pictures()[0].get();
    ::DeleteFileW(picture->ImagePath().c_str());
    ::MoveWindow(picture->Handle(), 40, 40, 50, 50, FALSE);  // a size change rebuilds the surface
    VantleDc surface(TCreateColorHDC(nullptr, 50, 50, 0));
    TPaintRequest request = {RECT{0, 0, 50, 50}, surface.get(), 0, 0};
    ::SendMessageW(picture->Handle(), TM_PAINTTODC, 0, reinterpret_cast<LPARAM>(&request));
    // The middle of the resized 50 x 50 window is opaque magenta.
    EXPECT_EQ(0xFFFF00FFu, PixelAt(surface.get(), 25, 25));
}

}  // namespace
