// Pictures of the book list with three covers and of the new-book dialog, rendered through the compositor with
// the skin running: checked for their texts and covers, and written as PNG files into "shots\" of the program
// folder for looking at.
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>

#include "BookTestSupport.h"
#include "CDlgBase.h"
#include "CDlgDiaryS.h"
#include "CDlgGuide.h"
#include "DbNames.h"
#include "GdiplusUtils.h"
#include "Pixels.h"
#include "ProgramDir.h"
#include "Raii.h"
#include "TSub.h"
#include "VantleApi.h"
#include "VantleDc.h"

namespace {

bool SavePng(HDC surface, const std::wstring& name) {
    int w = 0, h = 0;
    BYTE* bits = SurfaceBits(surface, &w, &h);
    CLSID png;
    if (!bits || !EnsureGdiplus() || GetEncoderClsid(L"image/png", &png) < 0) return false;
    const std::wstring folder = ProgramDir() + L"shots\\";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    Gdiplus::Bitmap flipped(w, h, -w * 4, PixelFormat32bppPARGB, bits + static_cast<size_t>(h - 1) * w * 4);
    return flipped.Save((folder + name).c_str(), &png, nullptr) == Gdiplus::Ok;
}

// The window as the compositor paints it, over white so that the picture reads like the screen.
VantleDc Render(HWND wnd) {
    RECT r;
    ::GetWindowRect(wnd, &r);
    VantleDc surface(TCreateColorHDC(nullptr, r.right - r.left, r.bottom - r.top, 0xFFFFFFFF));
    RECT client;
    ::GetClientRect(wnd, &client);
    POINT origin = {0, 0};
    ::ClientToScreen(wnd, &origin);
    // The request's area is in client coordinates: from the window's corner.
    const RECT area = {r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    VantleDc layer(TCreateColorHDC(nullptr, r.right - r.left, r.bottom - r.top, 0));
    TPaintHDC(wnd, layer.get(), area, 0);
    TAlphaBlend2(surface.get(), 0, 0, r.right - r.left, r.bottom - r.top, layer.get(), 0, 0, 255);
    return surface;
}

bool Ink(uint32_t p) { return Red(p) < 0x50 && Green(p) < 0x50 && Blue(p) < 0x50; }

// Dark pixels of a rectangle given in screen coordinates, inside a picture of `wnd`.
int InkIn(HDC picture, HWND wnd, RECT screen) {
    RECT w;
    ::GetWindowRect(wnd, &w);
    int n = 0;
    for (int y = screen.top; y < screen.bottom; ++y)
        for (int x = screen.left; x < screen.right; ++x)
            if (Ink(PixelAt(picture, x - w.left, y - w.top))) ++n;
    return n;
}

class BookScreenshotTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TSubApp(nullptr)); }
    void TearDown() override {
        if (HWND wnd = CDlgBase::Current()) ::SendMessageW(wnd, WM_COMMAND, IDCANCEL, 0);
        PumpUntil([] { return CDlgBase::Current() == nullptr; });
        ExitSubclassing();
    }
    MsgBoxLog boxes_;
    BookFolder books_;
};

TEST_F(BookScreenshotTest, BookListWithThreeCovers) {
    const wchar_t* names[] = {L"二〇二五年", L"旅行日记", L"Work notes"};
    const wchar_t* templates[] = {L"idt_tmp_lined", L"idt_tmp_kraft", nullptr};
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(books_.MakeBook(names[i], L"pw").empty());
        if (!templates[i]) continue;  // the third shows the built-in cover
        const std::wstring file = books_.folders.root.File(std::to_wstring(i) + L".png");
        ASSERT_TRUE(ReadBlobField(GetSysDataDb(), db::col::kImagePageR, db::kTmpS, db::col::kIdt, templates[i], file));
        ASSERT_TRUE(WriteBlobField(GetUserDataDb(), db::col::kImagePageR, db::kTmpS, db::col::kIdt, names[i], file));
    }
    ASSERT_TRUE(SysConfSet(GetUserDataDb(), db::key::kBaseSel, L"Bt_Switch_Diary", nullptr));
    HWND wnd = OpenManagerWindow(nullptr);
    ASSERT_TRUE(wnd);
    auto* manager = dynamic_cast<CDlgBase*>(classlib::Window::FromHandle(wnd));
    auto* page = dynamic_cast<CDlgDiaryS*>(manager->ShownPage());
    ASSERT_TRUE(page);
    CViewImageS& grid = page->Grid();
    ASSERT_EQ(3, grid.GetItemCount());
    grid.SetItemSelected(1, true);
    PumpUntil([] { return false; }, 300);
    VantleDc picture = Render(wnd);
    EXPECT_TRUE(SavePng(picture.get(), L"book_list.png"));
    // Every tile shows its caption below its cover.
    RECT g;
    ::GetWindowRect(grid.Handle(), &g);
    for (int i = 0; i < 3; ++i) {
        const ViewItem* t = grid.GetItem(i);
        RECT caption = {g.left + t->x, g.top + t->y + t->cy - 18, g.left + t->x + t->cx, g.top + t->y + t->cy};
        EXPECT_GT(InkIn(picture.get(), wnd, caption), 20) << i;
    }
    // The frame's title in its caption strip.
    RECT frame;
    ::GetWindowRect(manager->Frame().Handle(), &frame);
    EXPECT_GT(InkIn(picture.get(), wnd, RECT{frame.left + 30, frame.top, frame.right - 30, frame.top + 24}), 20);
}

TEST_F(BookScreenshotTest, NewBookDialog) {
    CDlgGuide dialog(nullptr);
    ASSERT_TRUE(dialog.CreateModeless());
    HWND wnd = dialog.Handle();
    ::SetWindowTextW(::GetDlgItem(wnd, CDlgGuide::kNameEdit), L"我的日记本");
    dialog.Grid().SetItemSelected(0, true);
    ::SetWindowPos(wnd, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    PumpUntil([] { return false; }, 300);
    VantleDc picture = Render(wnd);
    EXPECT_TRUE(SavePng(picture.get(), L"new_book.png"));
    for (int id : {CDlgGuide::kNameStatic, CDlgGuide::kPasswordStatic, CDlgGuide::kTemplateStatic, CDlgGuide::kNameEdit}) {
        RECT r;
        ::GetWindowRect(::GetDlgItem(wnd, id), &r);
        EXPECT_GT(InkIn(picture.get(), wnd, r), 20) << id;
    }
    dialog.EndModal(IDCANCEL);
}

}  // namespace
