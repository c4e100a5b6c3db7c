/*
 * Turns the page window's mouse and timer messages into a page curl, which turn_ draws. A press in
 * the margin loads the pictures and sets turnElapsed_ to 0, moves draw drag frames, and the
 * release starts a timed animation and tells the host if the page turns. With no button down, a
 * pointer over a right-hand corner runs a second, shorter timer that lifts the corner, and moving
 * off it hands the lifted position to the same turn animation. A press inside the margins drags
 * the window instead. The handlers choose what to do mainly by turnElapsed_.
 */
#include "PageTurnControl.h"

#include <algorithm>
#include <cstdlib>

#include "PagePicture.h"

namespace {

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

void PageTurnHost::TrackMouseLeave(HWND wnd) {
    // Windows drops the request once WM_MOUSELEAVE has been posted, so Hover asks again on each
    // move over a corner.
    TRACKMOUSEEVENT request{sizeof(request), TME_LEAVE, wnd, 0};
    ::TrackMouseEvent(&request);
}

// The host is kept as a plain pointer and not owned; it has to stay alive as long as handlers are
// called.
PageTurnControl::PageTurnControl(HWND pageWnd, PageTurnHost* host)
    : wnd_(pageWnd), host_(host), ticks_([] { return ::GetTickCount(); }) {}

PageTurnControl::~PageTurnControl() {
    // The window may be gone before this object, so its timers are killed only while the handle
    // still names a window.
    if (::IsWindow(wnd_)) {
        ::KillTimer(wnd_, kTurnTimer);
        ::KillTimer(wnd_, kFollowTimer);
    }
}

bool PageTurnControl::Init() { return turn_.Init(wnd_); }

// --- Pictures ---

void PageTurnControl::BuildCurrentPicture(const std::wstring& idt) {
    const std::wstring page = idt.empty() ? host_->CurrentPageIdt() : idt;
    const auto shot = page.empty() ? nullptr : host_->LoadPageShot(page);
    turn_.SetCurrentPicture(MakePagePicture(host_->TemplatePicture(), shot.get(), turn_.PageSize()));
}

void PageTurnControl::BuildNextPicture(const std::wstring& idt) {
    const std::wstring page = idt.empty() ? host_->GetNextPageIdt() : idt;
    const auto shot = page.empty() ? nullptr : host_->LoadPageShot(page);
    turn_.SetNextPicture(MakePagePicture(host_->TemplatePicture(), shot.get(), turn_.PageSize()));
}

void PageTurnControl::UpdateCurrentPicture(Gdiplus::Image* snapshot) {
    turn_.SetCurrentPicture(MakePagePicture(host_->TemplatePicture(), snapshot, turn_.PageSize()));
}

void PageTurnControl::RebuildTurnPictures() {
    BuildNextPicture();
    BuildCurrentPicture();
    turn_.SetBackPicture(CopyPicture(host_->TemplatePicture()));
}

// --- Zones ---

RECT PageTurnControl::Client() const {
    RECT r{};
    ::GetClientRect(wnd_, &r);
    return r;
}

bool PageTurnControl::InMarginBand(POINT p) const {
    const RECT client = Client();
    const RECT inner{client.left + kCornerMargin, client.top + kCornerMargin, client.right - kCornerMargin,
                     client.bottom - kCornerMargin};
    return ::PtInRect(&client, p) && !::PtInRect(&inner, p);
}

bool PageTurnControl::InLeftBand(POINT p) const {
    const RECT client = Client();
    return p.x >= client.left && p.x < client.left + kCornerMargin && p.y >= client.top && p.y < client.bottom;
}

std::optional<POINT> PageTurnControl::CornerAt(POINT p) const {
    const RECT client = Client();
    const LONG w = client.right - client.left, h = client.bottom - client.top;
    for (const LONG x : {w, -w})
        for (const LONG y : {LONG{0}, h}) {
            // In an 800 x 600 client the right-hand squares cover x from 740 to 799. Those for x =
            // -w cover -800 to -741, on the mirrored page left of the client.
            const LONG left = x > 0 ? w - kCornerMargin : -w, top = y == 0 ? 0 : h - kCornerMargin;
            if (p.x >= left && p.x < left + kCornerMargin && p.y >= top && p.y < top + kCornerMargin) return POINT{x, y};
        }
    return std::nullopt;
}

bool PageTurnControl::CursorIsArrow() const { return ::GetCursor() == ::LoadCursorW(nullptr, IDC_ARROW); }

// --- Press, move, release ---

void PageTurnControl::OnLButtonDown(POINT point) {
    press_ = point;
    start_ = point;
    current_ = point;  // a release without any move then turns nothing
    ::GetWindowRect(wnd_, &dragRect_);
    dragLast_ = point;
    ::ClientToScreen(wnd_, &dragLast_);
    windowDrag_ = false;

    const auto corner = CornerAt(point);
    // Pressing the corner that is already lifted drags from the exact corner. This has to be
    // compared before ClearFollow empties followCorner_.
    if (corner && followCorner_ && Same(*corner, *followCorner_)) start_ = *corner;

    ::SetCapture(wnd_);
    ::KillTimer(wnd_, kFollowTimer);
    ClearFollow();
    ::KillTimer(wnd_, kTurnTimer);
    // Has to run before the pictures for this press are built, because it may reload both pictures
    // for the current page.
    EndRunningAnimation();

    direction_ = TurnDirection::Forward;
    pressInLeftBand_ = InLeftBand(point);
    pressInMargin_ = InMarginBand(point);
    // The back picture depends only on the template, so it is copied once and kept until
    // RebuildTurnPictures replaces it.
    if (!turn_.BackPicture()) turn_.SetBackPicture(CopyPicture(host_->TemplatePicture()));
    if (pressInLeftBand_) {
        // Back to the previous page: it lies curled over the current one, taken at the right edge.
        const std::wstring previous = host_->GetPreviousPageIdt();
        if (previous.empty()) return;  // the first page: neither a turn nor a window drag
        BuildNextPicture(host_->CurrentPageIdt());
        BuildCurrentPicture(previous);
        start_ = POINT{turn_.PageSize().cx - 10, point.y};
        turnElapsed_ = 0;
        direction_ = TurnDirection::Backward;
    } else if (pressInMargin_) {
        BuildCurrentPicture();
        BuildNextPicture();
        turnElapsed_ = 0;
    } else {
        windowDrag_ = true;
    }
}

void PageTurnControl::EndRunningAnimation() {
    // A cut-off animation is parked at kTurnDuration: no longer animating, yet not -1. OnMouseMove
    // allows hovering in both states, and the next press changes the parked value to -1.
    if (turnElapsed_ > 0 && turnElapsed_ < kTurnDuration) {
        turnElapsed_ = kTurnDuration;
        turn_.HideOverlay();
        // As at the animation's own end: the pictures follow the page now shown.
        BuildCurrentPicture();
        BuildNextPicture();
    } else if (turnElapsed_ == kTurnDuration) {
        turnElapsed_ = -1;
    }
}

void PageTurnControl::OnMouseMove(WPARAM keys, POINT point) {
    const bool button = (keys & MK_LBUTTON) != 0;
    if (button && turnElapsed_ == 0 && CursorIsArrow()) {
        const bool still =
            std::abs(point.x - press_.x) <= kStillDistance && std::abs(point.y - press_.y) <= kStillDistance;
        // Once the overlay is up, small moves count too, so the fold follows the pointer back to
        // the press point.
        if (!still || turn_.OverlayShown()) {
            current_ = point;
            // The left band is part of the margin band. A drag from there shows nothing until the
            // pointer moves right of the press.
            if (pressInMargin_ && (!pressInLeftBand_ || point.x > press_.x || turn_.OverlayShown()))
                turn_.DrawDragFrame(start_, current_);
        }
    } else if (!button && (turnElapsed_ == -1 || turnElapsed_ == kTurnDuration)) {
        Hover(point);
    } else if (windowDrag_) {
        // Measured on the screen, because client coordinates shift with the window being dragged.
        POINT screen = point;
        ::ClientToScreen(wnd_, &screen);
        if (!Same(screen, dragLast_)) {
            ::OffsetRect(&dragRect_, screen.x - dragLast_.x, screen.y - dragLast_.y);
            ::MoveWindow(wnd_, dragRect_.left, dragRect_.top, dragRect_.right - dragRect_.left,
                         dragRect_.bottom - dragRect_.top, TRUE);
            dragLast_ = screen;
        }
    }
    // Stored last, so that Hover still sees the previous pointer position.
    lastPointer_ = point;
}

void PageTurnControl::Hover(POINT point) {
    const auto corner = CornerAt(point);
    const RECT client = Client();
    if (corner && ::PtInRect(&client, point)) {
        followCorner_ = corner;
        ::KillTimer(wnd_, kFollowTimer);
        // A lift still under way goes on from where it was drawn; a finished one from the last pointer.
        if (!followRunning_ && followOrigin_) followOrigin_ = lastPointer_;
        current_ = point;
        followElapsed_ = 0;
        followRunning_ = true;
        ::SetTimer(wnd_, kFollowTimer, kFrameStep, nullptr);
        host_->TrackMouseLeave(wnd_);
    } else if (followOrigin_) {
        // followOrigin_ is set only once a lift frame has been drawn. Without it there is nothing
        // to drop, and the branch below just stops the timer.
        DropBack();
    } else if (followCorner_) {
        ::KillTimer(wnd_, kFollowTimer);
        ClearFollow();
    }
}

void PageTurnControl::OnMouseLeave() {
    if (followOrigin_) DropBack();
    ::KillTimer(wnd_, kFollowTimer);
    ClearFollow();
}

void PageTurnControl::DropBack() {
    // Both points are copied before ClearFollow resets them; the animation then starts from where
    // the corner was last drawn.
    current_ = *followOrigin_;
    if (followCorner_) start_ = *followCorner_;
    ::KillTimer(wnd_, kFollowTimer);
    ClearFollow();
    StartTurnAnimation();
}

void PageTurnControl::ClearFollow() {
    followElapsed_ = 0;
    followRunning_ = false;
    followOrigin_.reset();
    followCorner_.reset();
}

bool PageTurnControl::OnLButtonUp(POINT point) {
    // ReleaseCapture sends WM_CAPTURECHANGED before it returns. Without this flag OnCaptureChanged
    // would cancel the drag that is being completed here.
    releasing_ = true;
    if (::GetCapture() == wnd_) ::ReleaseCapture();
    releasing_ = false;
    windowDrag_ = false;
    if (turnElapsed_ != 0) return false;
    if (Same(point, press_)) {
        turnElapsed_ = -1;
        turn_.HideOverlay();
        return true;
    }
    current_ = point;
    StartTurnAnimation();
    // Decided on the frame just drawn: a leaf that has faded is turned over.
    const BYTE opacity = turn_.Opacity();
    // The limit matches AnimateFrame, where a leaf above 234 falls back onto its corner. In a
    // backward turn the leaf carries the previous page, so falling back is what leaves that page
    // showing.
    if (direction_ == TurnDirection::Forward && opacity < 235) host_->OnTurnDecided(TurnDirection::Forward);
    else if (direction_ == TurnDirection::Backward && opacity >= 235) host_->OnTurnDecided(TurnDirection::Backward);
    return true;
}

void PageTurnControl::OnCaptureChanged(HWND newCapture) {
    if (releasing_ || newCapture == wnd_) return;
    windowDrag_ = false;
    if (turnElapsed_ == 0) {
        turnElapsed_ = -1;
        turn_.HideOverlay();
    }
}

// --- Animations ---

void PageTurnControl::StartTurnAnimation() {
    ::KillTimer(wnd_, kTurnTimer);
    // Starts at one step, not 0, since 0 means dragging.
    turnElapsed_ = kFrameStep;
    AnimationStep();
}

bool PageTurnControl::OnTimer(UINT_PTR id) {
    if (id == kTurnTimer) {
        if (turnElapsed_ <= 0) {  // a stray tick after the animation ended
            ::KillTimer(wnd_, kTurnTimer);
            return true;
        }
        turnElapsed_ = std::min(kTurnDuration, turnElapsed_ + kFrameStep);
        AnimationStep();
        return true;
    }
    if (id == kFollowTimer) {
        if (!followRunning_) {
            ::KillTimer(wnd_, kFollowTimer);
            return true;
        }
        followElapsed_ = std::min(kFollowDuration, followElapsed_ + kFrameStep);
        FollowStep();
        return true;
    }
    return false;
}

void PageTurnControl::AnimationStep() {
    const DWORD t0 = ticks_();
    turn_.AnimateFrame(turnElapsed_, kTurnDuration, start_, current_);
    const DWORD t1 = ticks_();
    ++animationFrames_;
    if (turnElapsed_ >= kTurnDuration) {
        ::KillTimer(wnd_, kTurnTimer);
        // Back to idle; the pictures are then reloaded because the host may have changed the page
        // during the animation.
        turnElapsed_ = -1;
        turn_.HideOverlay();
        BuildCurrentPicture();
        BuildNextPicture();
        return;
    }
    NextFrame(kTurnTimer, &turnElapsed_, kTurnDuration, t0, t1);
    turn_.Present();
}

void PageTurnControl::FollowStep() {
    const DWORD t0 = ticks_();
    // The drawn point becomes the next origin, so each frame covers elapsed / duration of the
    // distance still left. From 100 pixels away, 62 / 500 moves 12, then 124 / 500 of the
    // remaining 88 moves 21.
    followOrigin_ = turn_.FollowFrame(followElapsed_, kFollowDuration, followOrigin_, current_);
    const DWORD t1 = ticks_();
    if (followElapsed_ >= kFollowDuration) {
        ::KillTimer(wnd_, kFollowTimer);
        followOrigin_ = current_;
        followRunning_ = false;
    } else {
        NextFrame(kFollowTimer, &followElapsed_, kFollowDuration, t0, t1);
    }
    // The last frame too, so that the corner comes to rest at the pointer.
    turn_.Present();
}

void PageTurnControl::NextFrame(UINT_PTR timer, int* elapsed, int duration, DWORD t0, DWORD t1) {
    // The unsigned difference stays right when the tick count wraps round to 0.
    const long long spent = static_cast<long long>(static_cast<LONG>(t1 - t0));
    // A frame of exactly 62 ms skips nothing. One of 150 ms skips 149 / 62 = 2 steps: elapsed
    // grows by 124, the delay is 186 - 150 = 36 ms, and OnTimer adds the last 62.
    const long long skipped = std::max(0LL, (spent - 1) / kFrameStep);
    *elapsed = static_cast<int>(std::min<long long>(duration, *elapsed + kFrameStep * skipped));
    const long long delay = std::max(1LL, kFrameStep * (skipped + 1) - spent);
    ::SetTimer(wnd_, timer, static_cast<UINT>(delay), nullptr);
}
