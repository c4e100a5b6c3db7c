// The page window's turn state and its mouse and timer handlers: dragging, hovering and animating the page curl.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "PageTurn.h"

enum class TurnDirection { Forward, Backward };

// What the page window gives the page turn, and how it hears that a turn was decided.
class PageTurnHost {
public:
    virtual ~PageTurnHost() = default;
    // Page ids: the page shown, the one after it and the one before it (empty when there is none).
    virtual std::wstring CurrentPageIdt() = 0;
    virtual std::wstring GetNextPageIdt() = 0;
    virtual std::wstring GetPreviousPageIdt() = 0;
    // The stored snapshot of a page, or null.
    virtual std::unique_ptr<Gdiplus::Image> LoadPageShot(const std::wstring& idt) = 0;
    // The book's template picture (owned by the page window), or null.
    virtual Gdiplus::Image* TemplatePicture() = 0;
    // A released drag turned the page: forward opens the next page (a new one past the last),
    // backward makes the previous page the current one and opens it. The page window changes the
    // page through its step that ends the active edit first. The animation goes on over the new page.
    virtual void OnTurnDecided(TurnDirection direction) = 0;
    // Asks for WM_MOUSELEAVE when the pointer leaves the window (a corner is lifted).
    virtual void TrackMouseLeave(HWND wnd);
};

class PageTurnControl {
public:
    static constexpr UINT_PTR kTurnTimer = 7777;
    static constexpr UINT_PTR kFollowTimer = 7778;
    static constexpr int kCornerMargin = 60;
    static constexpr int kTurnDuration = 1000;
    static constexpr int kFollowDuration = 500;
    static constexpr int kFrameStep = 1000 / 16;  // 16 frames a second: 62 ms
    static constexpr int kStillDistance = 5;      // pointer moves this close to the press draw nothing

    PageTurnControl(HWND pageWnd, PageTurnHost* host);
    virtual ~PageTurnControl();
    PageTurnControl(const PageTurnControl&) = delete;
    PageTurnControl& operator=(const PageTurnControl&) = delete;

    // When the template is set and after the page window was presented at a new place or size.
    bool Init();

    // Pictures (empty id: the current page; for the next picture the page after it, or the
    // template alone when there is none).
    void BuildCurrentPicture(const std::wstring& idt = std::wstring());
    void BuildNextPicture(const std::wstring& idt = std::wstring());
    // The current picture from the template and a fresh snapshot of the page.
    void UpdateCurrentPicture(Gdiplus::Image* snapshot);
    // Next picture, current picture, then the back picture from the template.
    void RebuildTurnPictures();

    // Handlers, after the page window's default processing; points in client coordinates.
    void OnLButtonDown(POINT point);
    void OnMouseMove(WPARAM keys, POINT point);
    // False when no turn drag ran: the page window's click rule applies.
    bool OnLButtonUp(POINT point);
    void OnMouseLeave();
    // WM_CAPTURECHANGED: losing the mouse mid-drag ends the drag as a release at the press point.
    void OnCaptureChanged(HWND newCapture);
    // True for the turn's own timers.
    bool OnTimer(UINT_PTR id);

    // The clock of frame skipping (GetTickCount unless replaced).
    void SetTickSource(std::function<DWORD()> ticks) { ticks_ = std::move(ticks); }

    CPageTurn& Turn() { return turn_; }
    // -1 idle, 0 dragging, 1 to the duration while the turn animation runs.
    int TurnElapsed() const { return turnElapsed_; }
    bool Dragging() const { return turnElapsed_ == 0; }
    bool Animating() const { return turnElapsed_ > 0 && turnElapsed_ < kTurnDuration; }
    bool Following() const { return followRunning_; }
    int FollowElapsed() const { return followElapsed_; }
    std::optional<POINT> FollowCorner() const { return followCorner_; }
    std::optional<POINT> FollowOrigin() const { return followOrigin_; }
    TurnDirection Direction() const { return direction_; }
    bool WindowDrag() const { return windowDrag_; }
    POINT StartPoint() const { return start_; }
    POINT CurrentPoint() const { return current_; }
    int AnimationFrames() const { return animationFrames_; }

private:
    RECT Client() const;
    bool InMarginBand(POINT p) const;
    bool InLeftBand(POINT p) const;
    // The corner whose 60-pixel square holds the point.
    std::optional<POINT> CornerAt(POINT p) const;
    bool CursorIsArrow() const;

    void EndRunningAnimation();
    void Hover(POINT point);
    // The lifted corner drops back through a turn animation; the follow state is cleared.
    void DropBack();
    void ClearFollow();
    // A first frame at once, then the timer.
    void StartTurnAnimation();
    void AnimationStep();
    void FollowStep();
    // Restarts a frame timer after a frame drawn from t0 to t1, skipping the frames it overran.
    void NextFrame(UINT_PTR timer, int* elapsed, int duration, DWORD t0, DWORD t1);

    HWND wnd_;
    PageTurnHost* host_;
    CPageTurn turn_;
    std::function<DWORD()> ticks_;

    POINT press_{}, start_{}, current_{}, lastPointer_{};
    bool pressInMargin_ = false, pressInLeftBand_ = false;
    int turnElapsed_ = -1;
    int followElapsed_ = 0;
    bool followRunning_ = false;
    std::optional<POINT> followOrigin_, followCorner_;
    TurnDirection direction_ = TurnDirection::Forward;
    bool windowDrag_ = false;
    RECT dragRect_{};
    POINT dragLast_{};
    bool releasing_ = false;
    int animationFrames_ = 0;
};
