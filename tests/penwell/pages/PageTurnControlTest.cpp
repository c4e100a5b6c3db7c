// The page window's turn handlers driven by posted mouse messages and real timers: drags that turn or keep the
// page, the left band, small moves, the hovered corner, window drags, lost capture and slowed drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageTurnControl.h"
#include "PageTurnWindows.h"

using namespace pageturn_test;

namespace {

// A book of pages for the turn: page i's snapshot is a solid colour of its own; a forward turn on
// the last page appends a page, as the page window's NextPage does.
class FakeBook : public PageTurnHost {
public:
    explicit FakeBook(int pages, int current) : current_(current), template_(SolidPicture(0xFFE0E0E0)) {
        for (int i = 0; i < pages; ++i) pages_.push_back(L"idt_page" + std::to_wstring(i));
    }
    std::wstring CurrentPageIdt() override { return pages_[current_]; }
    std::wstring GetNextPageIdt() override { return current_ + 1 < Pages() ? pages_[current_ + 1] : L""; }
    std::wstring GetPreviousPageIdt() override { return current_ > 0 ? pages_[current_ - 1] : L""; }
    std::unique_ptr<Gdiplus::Image> LoadPageShot(const std::wstring& idt) override {
        ++shotsLoaded;
        for (int i = 0; i < Pages(); ++i)
            if (pages_[i] == idt) return SolidPicture(PageColour(i));
        return nullptr;
    }
    Gdiplus::Image* TemplatePicture() override { return template_.get(); }
    void OnTurnDecided(TurnDirection direction) override {
        decisions.push_back(direction);
        if (direction == TurnDirection::Backward) {
            --current_;
        } else {
            if (current_ + 1 == Pages()) pages_.push_back(L"idt_page" + std::to_wstring(Pages()));
            ++current_;
        }
    }
    void TrackMouseLeave(HWND) override { ++leaveRequests; }  // the test posts WM_MOUSELEAVE itself

    static uint32_t PageColour(int i) { return 0xFF000000u | static_cast<uint32_t>(40 + 50 * i) << 16 | 0x40; }
    int Pages() const { return static_cast<int>(pages_.size()); }
    int Current() const { return current_; }

    std::vector<TurnDirection> decisions;
    int leaveRequests = 0;
    int shotsLoaded = 0;

private:
    std::vector<std::wstring> pages_;
    int current_;
    std::unique_ptr<Gdiplus::Bitmap> template_;
};

class PageTurnDrive : public ::testing::Test {
protected:
    void Start(int pages, int current) {
        ASSERT_TRUE(EnsureGdiplus());
        book_ = std::make_unique<FakeBook>(pages, current);
        control_ = std::make_unique<PageTurnControl>(page_.get(), book_.get());
        page_.SetHandler([this](UINT msg, WPARAM w, LPARAM l, LRESULT* result) { return Route(msg, w, l, result); });
        ASSERT_TRUE(control_->Init());
        control_->RebuildTurnPictures();
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));  // the drag follows the standard arrow only
    }

    bool Route(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
        const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        switch (msg) {
            case WM_LBUTTONDOWN: control_->OnLButtonDown(p); return true;
            case WM_MOUSEMOVE: control_->OnMouseMove(w, p); return true;
            case WM_LBUTTONUP:
                if (!control_->OnLButtonUp(p)) ++clicks_;
                return true;
            case WM_MOUSELEAVE: control_->OnMouseLeave(); return true;
            case WM_CAPTURECHANGED: control_->OnCaptureChanged(reinterpret_cast<HWND>(l)); return false;
            case WM_TIMER: return control_->OnTimer(w);
        }
        return false;
    }

    void Post(UINT msg, WPARAM keys, POINT p) {
        ::PostMessageW(page_.get(), msg, keys, MAKELPARAM(static_cast<short>(p.x), static_cast<short>(p.y)));
        PumpFor(0);
    }
    void Press(POINT p) { Post(WM_LBUTTONDOWN, MK_LBUTTON, p); }
    void Drag(POINT p) { Post(WM_MOUSEMOVE, MK_LBUTTON, p); }
    void Hover(POINT p) { Post(WM_MOUSEMOVE, 0, p); }
    void Release(POINT p) { Post(WM_LBUTTONUP, 0, p); }
    void DragThrough(std::initializer_list<POINT> points) {
        for (const POINT& p : points) Drag(p);
    }
    bool Shown() const { return control_->Turn().OverlayShown(); }
    bool WaitIdle(DWORD ms = 3000) {
        return PumpUntil([this] { return control_->TurnElapsed() == -1 && !Shown(); }, ms);
    }

    PageWindow page_;
    std::unique_ptr<FakeBook> book_;
    std::unique_ptr<PageTurnControl> control_;
    int clicks_ = 0;
};

// A corner carried well past the left edge and let go: the page turns forward at once, the overlay
// plays the rest of the turn and hides after the duration. On the last page a new page is appended.
TEST_F(PageTurnDrive, CornerDragAndReleaseTurnsToTheNextPage) {
    const struct {
        int pages, current, pagesAfter;
    } cases[] = {{3, 0, 3}, {3, 2, 4}};
    for (const auto& c : cases) {
        Start(c.pages, c.current);
        Press({395, 295});
        EXPECT_TRUE(control_->Dragging());
        DragThrough({{300, 260}, {100, 220}, {-150, 200}, {-350, 190}});
        EXPECT_TRUE(Shown());
        const DWORD released = ::GetTickCount();
        Release({-360, 190});
        ASSERT_EQ(1u, book_->decisions.size());
        EXPECT_EQ(TurnDirection::Forward, book_->decisions[0]);
        EXPECT_EQ(c.current + 1, book_->Current());
        EXPECT_EQ(c.pagesAfter, book_->Pages());
        EXPECT_TRUE(control_->Animating());
        EXPECT_TRUE(Shown());
        ASSERT_TRUE(WaitIdle());
        EXPECT_GE(::GetTickCount() - released, 800u);  // the animation's second, less timer slack
        EXPECT_GE(control_->AnimationFrames(), 8);
    }
}

// A small pull of the corner let go: the leaf falls back, the page stays.
TEST_F(PageTurnDrive, ShortDragFallsBackAndKeepsThePage) {
    Start(3, 1);
    Press({395, 295});
    DragThrough({{360, 270}, {300, 250}});
    Release({300, 250});
    EXPECT_TRUE(book_->decisions.empty());
    EXPECT_EQ(1, book_->Current());
    ASSERT_TRUE(WaitIdle());
}

// On the last page the picture beneath is the template alone; a snapshot stored for the current
// page replaces its picture.
TEST_F(PageTurnDrive, PicturesOfTheLastPageAndAFreshSnapshot) {
    Start(2, 1);
    Gdiplus::Color c;
    control_->Turn().NextPicture()->GetPixel(100, 100, &c);
    EXPECT_EQ(0xFFE0E0E0u, c.GetValue());
    control_->Turn().CurrentPicture()->GetPixel(100, 100, &c);
    EXPECT_EQ(FakeBook::PageColour(1), c.GetValue());
    control_->Turn().BackPicture()->GetPixel(100, 100, &c);
    EXPECT_EQ(0xFFE0E0E0u, c.GetValue());
    auto shot = SolidPicture(0xFF123456, 50, 50);
    control_->UpdateCurrentPicture(shot.get());
    control_->Turn().CurrentPicture()->GetPixel(10, 10, &c);
    EXPECT_EQ(0xFF123456u, c.GetValue());
    control_->Turn().CurrentPicture()->GetPixel(100, 100, &c);
    EXPECT_EQ(0xFFE0E0E0u, c.GetValue());
}

TEST_F(PageTurnDrive, PressAndReleaseAtOnePointChangesNothing) {
    Start(3, 1);
    Press({395, 295});
    Release({395, 295});
    EXPECT_EQ(-1, control_->TurnElapsed());
    EXPECT_FALSE(Shown());
    PumpFor(200);
    EXPECT_EQ(0, control_->AnimationFrames());
    EXPECT_TRUE(book_->decisions.empty());
    EXPECT_EQ(0, clicks_);  // the drag took the release: no item click

    // Away and back to the press point: the overlay that the drag showed goes.
    Press({395, 295});
    DragThrough({{200, 200}, {395, 295}});
    EXPECT_TRUE(Shown());
    Release({395, 295});
    EXPECT_FALSE(Shown());
    EXPECT_EQ(-1, control_->TurnElapsed());
    EXPECT_EQ(0, control_->AnimationFrames());
    EXPECT_TRUE(book_->decisions.empty());
}

TEST_F(PageTurnDrive, MovesOfUpToFivePixelsNeverShowTheOverlay) {
    Start(3, 0);
    Press({395, 150});
    DragThrough({{391, 146}, {400, 155}, {390, 150}, {395, 145}});
    EXPECT_FALSE(Shown());
    Drag({389, 150});
    EXPECT_TRUE(Shown());
}

// A press in the left band takes the previous page, lying curled over the current one, at the right
// edge; let go with the leaf still opaque, it falls flat: the previous page is opened.
TEST_F(PageTurnDrive, LeftBandTurnsBack) {
    Start(3, 1);
    Press({20, 150});
    EXPECT_TRUE(control_->Dragging());
    EXPECT_EQ(TurnDirection::Backward, control_->Direction());
    EXPECT_EQ(kW - 10, control_->StartPoint().x);
    // The leaf is the previous page, beneath it lies the current page.
    Gdiplus::Color c;
    ASSERT_TRUE(control_->Turn().CurrentPicture());
    control_->Turn().CurrentPicture()->GetPixel(200, 150, &c);
    EXPECT_EQ(FakeBook::PageColour(0), c.GetValue());
    control_->Turn().NextPicture()->GetPixel(200, 150, &c);
    EXPECT_EQ(FakeBook::PageColour(1), c.GetValue());
    Drag({14, 150});  // leftwards: nothing drawn yet
    EXPECT_FALSE(Shown());
    DragThrough({{40, 150}, {60, 150}});
    EXPECT_TRUE(Shown());
    Release({60, 150});
    ASSERT_EQ(1u, book_->decisions.size());
    EXPECT_EQ(TurnDirection::Backward, book_->decisions[0]);
    EXPECT_EQ(0, book_->Current());
    ASSERT_TRUE(WaitIdle());
}

TEST_F(PageTurnDrive, LeftBandOnTheFirstPageStartsNothing) {
    Start(3, 0);
    RECT before{}, after{};
    ::GetWindowRect(page_.get(), &before);
    Press({20, 150});
    EXPECT_EQ(-1, control_->TurnElapsed());
    EXPECT_FALSE(control_->WindowDrag());
    DragThrough({{60, 160}, {120, 170}});
    EXPECT_FALSE(Shown());
    ::GetWindowRect(page_.get(), &after);
    EXPECT_TRUE(::EqualRect(&before, &after));
    Release({120, 170});
    EXPECT_TRUE(book_->decisions.empty());
    EXPECT_EQ(1, clicks_);  // no drag: the item click rule applies
}

TEST_F(PageTurnDrive, PressInTheInnerPageDragsTheWindow) {
    Start(3, 0);
    RECT before{}, after{};
    ::GetWindowRect(page_.get(), &before);
    Press({200, 150});
    EXPECT_TRUE(control_->WindowDrag());
    EXPECT_EQ(-1, control_->TurnElapsed());
    Drag({212, 157});
    ::GetWindowRect(page_.get(), &after);
    EXPECT_EQ(before.left + 12, after.left);
    EXPECT_EQ(before.top + 7, after.top);
    EXPECT_EQ(before.right - before.left, after.right - after.left);
    EXPECT_FALSE(Shown());
    Release({200, 150});  // the pointer, carried along, is at the same place of the window
    EXPECT_FALSE(control_->WindowDrag());
    EXPECT_TRUE(book_->decisions.empty());
    EXPECT_EQ(1, clicks_);
}

// A press while the turn still plays ends it at once and starts a new drag.
TEST_F(PageTurnDrive, PressDuringTheAnimationEndsItAtOnce) {
    Start(4, 0);
    Press({395, 295});
    DragThrough({{100, 220}, {-350, 190}});
    Release({-350, 190});
    ASSERT_TRUE(control_->Animating());
    Press({395, 200});
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(control_->Dragging());
    // The pictures follow the page now shown (page 1), its next page beneath.
    Gdiplus::Color c;
    control_->Turn().CurrentPicture()->GetPixel(100, 100, &c);
    EXPECT_EQ(FakeBook::PageColour(1), c.GetValue());
    control_->Turn().NextPicture()->GetPixel(100, 100, &c);
    EXPECT_EQ(FakeBook::PageColour(2), c.GetValue());
    PumpFor(200);
    EXPECT_FALSE(Shown());  // no stray frame of the ended turn
}

TEST_F(PageTurnDrive, LosingTheCaptureEndsTheDragAsAReleaseAtThePress) {
    Start(3, 0);
    Press({395, 295});
    EXPECT_EQ(page_.get(), ::GetCapture());
    DragThrough({{100, 220}, {-350, 190}});
    ASSERT_TRUE(Shown());
    PageWindow other;
    ::SetCapture(other.get());
    PumpFor(0);
    EXPECT_EQ(-1, control_->TurnElapsed());
    EXPECT_FALSE(Shown());
    ::ReleaseCapture();
    Release({-350, 190});
    EXPECT_TRUE(book_->decisions.empty());
    EXPECT_EQ(0, control_->AnimationFrames());
}

// Hovering a corner square lifts that corner towards the pointer; leaving the squares lets it drop
// back through a turn animation, without a page change.
TEST_F(PageTurnDrive, HoveredCornerLiftsAndDropsBack) {
    Start(3, 0);
    Hover({370, 25});
    ASSERT_TRUE(control_->Following());
    ASSERT_TRUE(control_->FollowCorner());
    EXPECT_EQ(kW, control_->FollowCorner()->x);
    EXPECT_EQ(0, control_->FollowCorner()->y);
    EXPECT_GE(book_->leaveRequests, 1);
    ASSERT_TRUE(PumpUntil([this] { return !control_->Following(); }, 2000));
    EXPECT_TRUE(Shown());
    ASSERT_TRUE(control_->FollowOrigin());
    EXPECT_EQ(370, control_->FollowOrigin()->x);
    EXPECT_EQ(25, control_->FollowOrigin()->y);
    // The lifted corner shows the next page (page 1, red 0x5A; page 0 is 0x28) beneath it, in the fold's shade.
    const uint32_t under = FramePixel(control_->Turn(), 398, 1);
    EXPECT_LE(Red(under), Red(FakeBook::PageColour(1))) << std::hex << under;
    EXPECT_GT(Red(under), 0x48u) << std::hex << under;

    Hover({200, 150});
    EXPECT_FALSE(control_->FollowOrigin());
    EXPECT_TRUE(control_->Animating());
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(book_->decisions.empty());
}

TEST_F(PageTurnDrive, LeavingTheWindowDropsTheLiftedCornerBack) {
    Start(3, 0);
    Hover({380, 280});
    ASSERT_TRUE(PumpUntil([this] { return !control_->Following(); }, 2000));
    EXPECT_EQ(kH, control_->FollowCorner()->y);
    EXPECT_TRUE(Shown());
    Post(WM_MOUSELEAVE, 0, {0, 0});
    EXPECT_FALSE(control_->FollowCorner());
    EXPECT_TRUE(control_->Animating());
    EXPECT_EQ(kW, control_->StartPoint().x);  // dropping back from the hovered corner
    EXPECT_EQ(kH, control_->StartPoint().y);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(book_->decisions.empty());
}

// A press in the hovered corner's square takes the corner itself.
TEST_F(PageTurnDrive, PressOnTheLiftedCornerTakesTheCorner) {
    Start(3, 0);
    Hover({370, 25});
    Press({372, 27});
    EXPECT_EQ(kW, control_->StartPoint().x);
    EXPECT_EQ(0, control_->StartPoint().y);
    EXPECT_FALSE(control_->Following());
    EXPECT_TRUE(control_->Dragging());
}

// Drawing slowed to 150 ms a frame (as the clock tells): frames are skipped and the turn still ends
// one second after the release, give or take a frame.
TEST_F(PageTurnDrive, SlowedDrawingSkipsFramesAndEndsOnTime) {
    Start(3, 0);
    // A clock of the test's own that moves only when read: every second reading is the one after
    // drawing, 150 ms later, so that the outcome does not depend on how loaded the machine is.
    DWORD now = ::GetTickCount();
    int reads = 0;
    control_->SetTickSource([&] {
        if (++reads % 2 == 0) now += 150;
        return now;
    });
    Press({395, 295});
    DragThrough({{100, 220}, {-350, 190}});
    const DWORD released = now;
    Release({-350, 190});
    ASSERT_TRUE(WaitIdle());
    const DWORD span = now - released;
    EXPECT_GE(span, 1000u - 62u);
    EXPECT_LE(span, 1000u + 3 * (150u + 62u)) << span;  // without skipping: 16 frames of 212 ms
    EXPECT_LE(control_->AnimationFrames(), 8);  // one frame in three
    EXPECT_GE(control_->AnimationFrames(), 5);
}

}  // namespace
