// The image file a picture item shows: still or animated, with the frame timer of its owner window.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TImage {
public:
    TImage();
    virtual ~TImage();
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    // Takes the owner of the frame timer and, when it differs from the current one, a new file: its
    // frames are read and the animation starts over.
    void SetFile(HWND owner, const std::wstring& path);
    // Draws the image (the current frame of an animated one) stretched into the box; FALSE without a
    // file or when it does not load. An animated image advances when its frame's time is up and
    // starts the owner's frame timer for the rest of the frame's time.
    BOOL Draw(HDC dc, int left, int top, int right, int bottom);
    const std::wstring& GetPath() const { return path_; }
    // Drops the file, the kept image and the frame timer; the id leaves the set of frame timers.
    void Clear();

    UINT_PTR TimerId() const { return timerId_; }
    int FrameCount() const { return frameCount_; }
    int CurrentFrame() const { return currentFrame_; }
    // Start time of each frame in ms.
    const std::vector<int>& FrameTimes() const { return frameTimes_; }
    int CurrentDuration() const { return currentDuration_; }
    // Whether a timer id belongs to a picture's frames.
    static bool IsFrameTimer(UINT_PTR id);

    // The clock of the animation (GetTickCount unless replaced).
    void SetTickSource(std::function<DWORD()> ticks) { ticks_ = std::move(ticks); }

private:
    void ReadFrames();
    void StartFrameTimer(DWORD wait);

    std::wstring path_;
    int currentFrame_ = 0;
    int frameCount_ = 0;
    std::vector<int> frameTimes_;
    std::unique_ptr<Gdiplus::Image> kept_;
    DWORD lastAdvance_ = 0;
    int currentDuration_ = 0;
    HWND owner_ = nullptr;
    UINT_PTR timerId_;
    std::function<DWORD()> ticks_;
};
