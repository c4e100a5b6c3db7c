// The avatar editor: turns, zooms and drags a picture under a fixed square and stores the square as the login picture.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>

#include "CDlg.h"
#include "Raii.h"

// The square's place in a turned picture of w x h pixels. The scale makes the shorter side fill the square
// and grows with the slider towards the picture's own pixel size; the offsets (the square's corner in the
// scaled picture) are clamped to the picture and written back.
struct AvatarSquare {
    double scale = 1.0;
    RECT source = {};  // in picture pixels; empty when the picture has no pixels
};
AvatarSquare ComputeAvatarSquare(int crop, int width, int height, bool hasSlider, int position, int rangeMin,
                                 int rangeMax, int* offsetX, int* offsetY);

class CDlgLoginImageSet : public CDlg {
public:
    static constexpr UINT IDD = 156;
    static constexpr int kZoomOut = 111, kSlider = 1009, kZoomIn = 1000, kTurnLeft = 1045, kTurnRight = 1046;
    static constexpr int kChoose = 1004;
    static constexpr int kCrop = 400;

    // startPath: the picture the login shows ("" when none).
    CDlgLoginImageSet(HWND owner, const std::wstring& startPath);
    ~CDlgLoginImageSet() override;

    // After OK: the stored 400 x 400 PNG; otherwise the picture being edited.
    const std::wstring& GetResultPath() const { return path_; }
    int Angle() const { return angle_; }
    POINT Offset() const { return {offsetX_, offsetY_}; }
    int SliderPosition() const;

    int PaintWindowPart(int left, int top, int right, int bottom, HDC* target) override;
    int PaintClientPart(int left, int top, int right, int bottom, HDC* target) override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

private:
    struct TurnedCache;
    HWND Item(int id) const { return ::GetDlgItem(Handle(), id); }
    // The picture of the path, turned by the angle; null when it cannot be loaded. Kept for the next call.
    Gdiplus::Bitmap* TurnedPicture();
    // The turned picture at a scale below 1, kept until the scale or the picture changes; null on failure.
    Gdiplus::Bitmap* ScaledPicture(Gdiplus::Bitmap& picture, double scale);
    AvatarSquare Square(Gdiplus::Bitmap& picture);
    void Turn(int step);
    void Zoom(int step);
    void SliderMoved();
    void ChoosePicture();
    void RepaintSquare();
    bool StoreSquare(Gdiplus::Bitmap& picture, const RECT& source);

    std::wstring path_;
    POINT last_ = {};
    int offsetX_ = 0, offsetY_ = 0;
    int angle_ = 0;
    int lastPosition_ = 0;
    raii::Icon hoverCursor_;
    raii::Icon dragCursor_;
    std::unique_ptr<TurnedCache> cache_;
};
