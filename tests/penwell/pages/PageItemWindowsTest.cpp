// The item windows as the page uses them: a box's end of editing around the tool bar's hooks, its
// frame resizing, its default font settings, and a picture's painting.
#include "PageWindowFixture.h"

#include "Pixels.h"
#include "ThemeColors.h"

using namespace pagetest;

namespace {

// A stand-in tool bar: counts what the boxes ask of it.
struct FakeBar {
    int shows = 0;
    int hides = 0;
    bool shown = false;
    HWND wnd = nullptr;
};
FakeBar& Bar() {
    static FakeBar bar;
    return bar;
}

class ItemWindowsTest : public PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        Bar() = FakeBar();
        bar_.reset(::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, -80, -80,
                                     8, 8, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
        Bar().wnd = bar_.get();
        RichEditToolBarHooks hooks;
        hooks.show = [](CWndRichEdit*) { ++Bar().shows, Bar().shown = true; };
        hooks.hide = [] { ++Bar().hides, Bar().shown = false; };
        hooks.isShown = [] { return Bar().shown; };
        hooks.ownsWindow = [](HWND w) { return w && w == Bar().wnd; };
        SetRichEditToolBarHooks(hooks);
    }
    void TearDown() override {
        PageWindowTest::TearDown();
        SetRichEditToolBarHooks(RichEditToolBarHooks());
        bar_.reset();
    }
    HWND NewBox(CDlgDiary& page, int x, int y) {
        page.NewTextBox(x, y);
        return page.TextBoxes().empty() ? nullptr : page.TextBoxes().back()->Handle();
    }
    raii::Window bar_;
};

TEST_F(ItemWindowsTest, FocusOnTheToolBarKeepsEditingUntilTheTimerFindsItGone) {
    CDlgDiary& page = Open();
    HWND box = NewBox(page, 100, 100);
    ASSERT_TRUE(box);
    Type(box, L"tool");
    ::SetFocus(Bar().wnd);
    EXPECT_TRUE(::IsWindowEnabled(box)) << "the tool bar's family keeps the box editing";
    ::SendMessageW(box, WM_TIMER, 3432, 0);
    EXPECT_TRUE(::IsWindowEnabled(box));
    ::SetFocus(Elsewhere());
    ::SendMessageW(box, WM_TIMER, 3432, 0);
    EXPECT_FALSE(::IsWindowEnabled(box));
    EXPECT_EQ(L"tool", Value(L"select Text from T_RichEditS where Idt = ?", {page.TextBoxes()[0]->GetIdt()}));
    EXPECT_GT(Bar().hides, 0);
}

TEST_F(ItemWindowsTest, TheToolBarShowsByTheSettingAndARightClickTogglesIt) {
    ASSERT_TRUE(SysConfSet(user_, db::key::kEnableShowRichEditTool, L"1", nullptr));
    CDlgDiary& page = Open();
    HWND box = NewBox(page, 100, 100);
    ASSERT_TRUE(box);
    EXPECT_EQ(1, Bar().shows);
    EXPECT_TRUE(Bar().shown);
    ::SendMessageW(box, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), MAKELPARAM(-1, -1));
    EXPECT_FALSE(Bar().shown);
    ::SendMessageW(box, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), MAKELPARAM(-1, -1));
    EXPECT_TRUE(Bar().shown);
    EXPECT_TRUE(::IsWindowEnabled(box)) << "a right click does not end editing";
    Type(box, L"x");
    page.NextPage(false);
    EXPECT_FALSE(Bar().shown) << "ending the edit before the page changes hides the tool bar";
}

TEST_F(ItemWindowsTest, ResizingABoxByItsFrameSwitchesAutomaticSizingOffButMovingDoesNot) {
    CDlgDiary& page = Open();
    HWND box = NewBox(page, 100, 100);
    ASSERT_TRUE(box);
    const std::wstring idt = page.TextBoxes()[0]->GetIdt();
    RECT r = {};
    TToParentRect(&r, box);
    ::SendMessageW(box, WM_ENTERSIZEMOVE, 0, 0);
    ::MoveWindow(box, r.left + 30, r.top + 10, r.right - r.left, r.bottom - r.top, FALSE);
    ::SendMessageW(box, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(L"1", Value(L"select AutoExternWH from T_RichEditS where Idt = ?", {idt}));
    ::SendMessageW(box, WM_ENTERSIZEMOVE, 0, 0);
    ::MoveWindow(box, r.left, r.top, 200, 120, FALSE);
    ::SendMessageW(box, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(L"0", Value(L"select AutoExternWH from T_RichEditS where Idt = ?", {idt}));
    EXPECT_FALSE(TRichEditIsAutoExternWH(box));
}

struct FontSizeCase {
    const wchar_t* stored;
    bool applied;
};
class DefaultFontSize : public ItemWindowsTest, public testing::WithParamInterface<FontSizeCase> {};

TEST_P(DefaultFontSize, OnlyAPositiveNumberIsApplied) {
    ASSERT_TRUE(SysConfSet(user_, db::key::kDefRichEditFontSize, GetParam().stored, nullptr));
    ASSERT_TRUE(SysConfSet(user_, db::key::kDefRichEditFont, L"  ", nullptr));
    CDlgDiary& page = Open();
    HWND box = NewBox(page, 100, 100);
    ASSERT_TRUE(box);
    if (GetParam().applied)
        EXPECT_EQ(18, TRichEditGetFontSize(box));
    else
        EXPECT_NE(18, TRichEditGetFontSize(box));
    EXPECT_GT(TRichEditGetFontSize(box), 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, DefaultFontSize,
                         testing::Values(FontSizeCase{L" 18 ", true}, FontSizeCase{L"0", false},
                                         FontSizeCase{L"-18", false}, FontSizeCase{L"big", false}));

TEST_F(ItemWindowsTest, APicturePaintsItsImageAtItsOpacityAndAFrameWhileActive) {
    CDlgDiary& page = Open();
    ChoosePng(L"red.png", 4, 4, 0xFFFF0000);
    page.AddPicture(40, 40);
    ASSERT_EQ(1u, page.Pictures().size());
    CWndImage* picture = page.Pictures()[0].get();
    HWND wnd = picture->Handle();
    auto render = [&](uint32_t* centre, uint32_t* corner) {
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
    EXPECT_EQ(0xFFFF00FFu, PixelAt(surface.get(), 25, 25));
}

}  // namespace
