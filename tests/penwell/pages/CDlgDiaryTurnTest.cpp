// The page turn on the real page window over a real book: posted mouse messages drag a corner, the
// frame clock is the test's own, and every page change ends the edit of the box being written first.
#include <windowsx.h>

#include "PageWindowFixture.h"

using namespace pagetest;

namespace {

class PageTurnWindowTest : public PageWindowTest {
protected:
    CDlgDiary& OpenTurnable() {
        CDlgDiary& page = Open();
        EXPECT_TRUE(page.Turn());
        // Drawing takes no time by this clock: every frame of the turn is drawn, none skipped.
        page.Turn()->SetTickSource([this] { return ticks_; });
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));  // a drag follows the standard arrow only
        return page;
    }
    SIZE PageSize() const {
        RECT r{};
        ::GetClientRect(Page(), &r);
        return SIZE{r.right, r.bottom};
    }
    void Post(UINT msg, WPARAM keys, POINT p) {
        ::PostMessageW(Page(), msg, keys, MAKELPARAM(static_cast<short>(p.x), static_cast<short>(p.y)));
        Pump();
    }
    // The bottom-right corner taken and carried far over the left edge, then let go there.
    void TurnForward() {
        const SIZE s = PageSize();
        Post(WM_LBUTTONDOWN, MK_LBUTTON, {s.cx - 5, s.cy - 5});
        for (const POINT p : {POINT{s.cx - 100, s.cy - 40}, POINT{s.cx / 4, s.cy - 80}, POINT{-s.cx / 2, s.cy - 100},
                              POINT{-s.cx + 20, s.cy - 110}})
            Post(WM_MOUSEMOVE, MK_LBUTTON, p);
        Post(WM_LBUTTONUP, 0, {-s.cx + 10, s.cy - 110});
    }
    bool WaitTurnEnd(CDlgDiary& page, DWORD ms = 4000) {
        const DWORD until = ::GetTickCount() + ms;
        while (page.Turn()->TurnElapsed() != -1 || page.Turn()->Turn().OverlayShown()) {
            if (static_cast<LONG>(until - ::GetTickCount()) <= 0) return false;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            Pump();
        }
        return true;
    }
    DWORD ticks_ = 1000;
};

// A corner drag and release turns to the next page; on the last page it appends a new one. The
// overlay plays the turn over the new page and hides after it.
TEST_F(PageTurnWindowTest, ACornerDragAndReleaseTurnsToTheNextPage) {
    AddPage(L"idt_page_1", L"2026-01-01 10:00:00");
    AddPage(L"idt_page_2", L"2026-01-02 10:00:00");
    ASSERT_TRUE(SysConfSet(book_, db::key::kCurPageIdt, L"idt_page_1", nullptr));
    CDlgDiary& page = OpenTurnable();
    ASSERT_EQ(L"idt_page_1", page.CurrentPage());

    TurnForward();
    EXPECT_EQ(L"idt_page_2", page.CurrentPage());
    EXPECT_EQ(L"idt_page_2", SysConfGet(book_, db::key::kCurPageIdt, nullptr));
    EXPECT_TRUE(page.Turn()->Animating());
    EXPECT_TRUE(page.Turn()->Turn().OverlayShown());
    ASSERT_TRUE(WaitTurnEnd(page));
    EXPECT_GE(page.Turn()->AnimationFrames(), 15) << "no frame skipped by the test's clock";
    EXPECT_EQ(2u, page.PageList().size());

    TurnForward();  // the last page: a new one
    ASSERT_EQ(3u, page.PageList().size());
    EXPECT_EQ(page.PageList()[2], page.CurrentPage());
    EXPECT_EQ(3, Count(L"select count(*) from T_PageS"));
    ASSERT_TRUE(WaitTurnEnd(page));
}

// A press and a release at one point, and a short pull of the corner, keep the page.
TEST_F(PageTurnWindowTest, PressAndReleaseInPlaceOrAShortPullKeepThePage) {
    AddPage(L"idt_page_1", L"2026-01-01 10:00:00");
    AddPage(L"idt_page_2", L"2026-01-02 10:00:00");
    ASSERT_TRUE(SysConfSet(book_, db::key::kCurPageIdt, L"idt_page_1", nullptr));
    CDlgDiary& page = OpenTurnable();
    const SIZE s = PageSize();
    Post(WM_LBUTTONDOWN, MK_LBUTTON, {s.cx - 5, s.cy - 5});
    Post(WM_LBUTTONUP, 0, {s.cx - 5, s.cy - 5});
    EXPECT_EQ(-1, page.Turn()->TurnElapsed());
    EXPECT_EQ(L"idt_page_1", page.CurrentPage());

    Post(WM_LBUTTONDOWN, MK_LBUTTON, {s.cx - 5, s.cy - 5});
    Post(WM_MOUSEMOVE, MK_LBUTTON, {s.cx - 60, s.cy - 30});
    Post(WM_LBUTTONUP, 0, {s.cx - 60, s.cy - 30});
    EXPECT_EQ(L"idt_page_1", page.CurrentPage());
    ASSERT_TRUE(WaitTurnEnd(page));
    EXPECT_EQ(L"idt_page_1", page.CurrentPage());
    EXPECT_TRUE(page.TextBoxes().empty()) << "no click took the release";
}

// The left band takes the previous page back over the current one; on the first page it does nothing.
TEST_F(PageTurnWindowTest, TheLeftBandTurnsBackButNotOnTheFirstPage) {
    AddPage(L"idt_page_1", L"2026-01-01 10:00:00");
    AddPage(L"idt_page_2", L"2026-01-02 10:00:00");
    CDlgDiary& page = OpenTurnable();
    ASSERT_EQ(L"idt_page_2", page.CurrentPage());
    const SIZE s = PageSize();
    Post(WM_LBUTTONDOWN, MK_LBUTTON, {20, s.cy / 2});
    EXPECT_EQ(TurnDirection::Backward, page.Turn()->Direction());
    Post(WM_MOUSEMOVE, MK_LBUTTON, {40, s.cy / 2});
    Post(WM_MOUSEMOVE, MK_LBUTTON, {70, s.cy / 2});
    Post(WM_LBUTTONUP, 0, {70, s.cy / 2});
    EXPECT_EQ(L"idt_page_1", page.CurrentPage());
    ASSERT_TRUE(WaitTurnEnd(page));

    Post(WM_LBUTTONDOWN, MK_LBUTTON, {20, s.cy / 2});
    EXPECT_EQ(-1, page.Turn()->TurnElapsed());
    Post(WM_MOUSEMOVE, MK_LBUTTON, {70, s.cy / 2});
    Post(WM_LBUTTONUP, 0, {70, s.cy / 2});
    EXPECT_EQ(L"idt_page_1", page.CurrentPage());
}

// The text being written when the page turns is ended first and stays with the page it was written on.
TEST_F(PageTurnWindowTest, TheBoxBeingWrittenIsSavedWithItsPageBeforeTheTurn) {
    AddPage(L"idt_page_1", L"2026-01-01 10:00:00");
    AddPage(L"idt_page_2", L"2026-01-02 10:00:00");
    ASSERT_TRUE(SysConfSet(book_, db::key::kCurPageIdt, L"idt_page_1", nullptr));
    CDlgDiary& page = OpenTurnable();
    page.NewTextBox(200, 150);
    ASSERT_EQ(1u, page.TextBoxes().size());
    const std::wstring box = page.TextBoxes()[0]->GetIdt();
    Type(page.TextBoxes()[0]->Handle(), L"turned");
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    TurnForward();
    EXPECT_EQ(L"idt_page_2", page.CurrentPage());
    EXPECT_TRUE(page.TextBoxes().empty());
    EXPECT_EQ(L"idt_page_1", Value(L"select IdtPage from T_RichEditS where Idt = ?", {box}));
    EXPECT_EQ(L"turned", Value(L"select Text from T_RichEditS where Idt = ?", {box}));
    ASSERT_TRUE(WaitTurnEnd(page));
    // And it comes back with its page.
    page.PreviousPage();
    ASSERT_EQ(1u, page.TextBoxes().size());
    EXPECT_EQ(box, page.TextBoxes()[0]->GetIdt());
}

// The turn pictures follow the page: after a turn the current picture is the new page's snapshot.
TEST_F(PageTurnWindowTest, TheTurnPicturesFollowThePageAndItsSnapshot) {
    AddPage(L"idt_page_1", L"2026-01-01 10:00:00");
    ASSERT_TRUE(SysConfSet(book_, db::key::kCurPageIdt, L"idt_page_1", nullptr));
    CDlgDiary& page = OpenTurnable();
    ChoosePng(L"red.png", 16, 16, 0xFFFF0000);
    page.AddPicture(100, 100);  // stores a snapshot, which becomes the current picture
    Gdiplus::Color c;
    ASSERT_TRUE(page.Turn()->Turn().CurrentPicture());
    page.Turn()->Turn().CurrentPicture()->GetPixel(132, 132, &c);
    EXPECT_EQ(0xFFFF0000u, c.GetValue());
    TurnForward();
    ASSERT_TRUE(WaitTurnEnd(page));
    ASSERT_EQ(2u, page.PageList().size());
    page.Turn()->Turn().CurrentPicture()->GetPixel(132, 132, &c);
    EXPECT_NE(0xFFFF0000u, c.GetValue()) << "the new page has no picture";
    page.Turn()->Turn().NextPicture()->GetPixel(132, 132, &c);
    EXPECT_NE(0xFFFF0000u, c.GetValue());
}

}  // namespace
