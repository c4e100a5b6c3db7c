// Stand-ins for the page window in page-turn tests: a real pop-up window, patterned page pictures and a message pump.
#pragma once
#include <windows.h>
#include <windowsx.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "GdiplusUtils.h"
#include "PageTurn.h"
#include "Pixels.h"
#include "Raii.h"
#include "TestWindowClass.h"

namespace pageturn_test {

constexpr int kW = 400, kH = 300;
constexpr POINT kWindowAt{120, 90};

// A picture whose every pixel tells where it lies: the base colour's red and blue, green = x / 2,
// and blue raised by y / 4 when `rows` is set. Opaque.
inline uint32_t PatternColour(uint32_t base, int x, int y, bool rows) {
    const uint32_t green = static_cast<uint32_t>(x / 2) & 0xFF;
    uint32_t blue = base & 0xFF;
    if (rows) blue = (blue + static_cast<uint32_t>(y / 4)) & 0xFF;
    return 0xFF000000u | (base & 0xFF0000u) | green << 8 | blue;
}

inline std::unique_ptr<Gdiplus::Bitmap> PatternPicture(uint32_t base, bool rows, int w = kW, int h = kH) {
    EnsureGdiplus();
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
    Gdiplus::BitmapData data{};
    Gdiplus::Rect all(0, 0, w, h);
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return bitmap;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
        for (int x = 0; x < w; ++x) row[x] = PatternColour(base, x, y, rows);
    }
    bitmap->UnlockBits(&data);
    return bitmap;
}

inline std::unique_ptr<Gdiplus::Bitmap> SolidPicture(uint32_t argb, int w = kW, int h = kH) {
    EnsureGdiplus();
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(bitmap.get());
    graphics.Clear(Gdiplus::Color(argb));
    return bitmap;
}

// Colours of the three pictures: the page being turned, the one beneath, the leaf's back.
constexpr uint32_t kCurrentBase = 0xFFC00000, kNextBase = 0xFF000080, kBack = 0xFF20E020;

// The page window's stand-in: a hidden pop-up of the page's size whose messages go to `handler`.
class PageWindow {
public:
    using Handler = std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)>;

    explicit PageWindow(int w = kW, int h = kH) {
        wnd_.reset(::CreateWindowExW(0, RegisterTestClass(L"PageTurnTestPage", Proc, true), L"page", WS_POPUP,
                                     kWindowAt.x, kWindowAt.y, w, h, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                                     nullptr));
        ::SetWindowLongPtrW(wnd_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    HWND get() const { return wnd_.get(); }
    void SetHandler(Handler handler) { handler_ = std::move(handler); }

private:
    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<PageWindow*>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
        LRESULT result = 0;
        if (self && self->handler_ && self->handler_(msg, w, l, &result)) return result;
        return ::DefWindowProcW(wnd, msg, w, l);
    }

    raii::Window wnd_;
    Handler handler_;
};

// A CPageTurn set up for a page window with a patterned current page (red), a patterned next page
// (dark blue, rows too) and a plain green back.
inline void GivePictures(CPageTurn* turn) {
    turn->SetCurrentPicture(PatternPicture(kCurrentBase, false));
    turn->SetNextPicture(PatternPicture(kNextBase, true));
    turn->SetBackPicture(SolidPicture(kBack));
}

// The frame's pixel at a page point.
inline uint32_t FramePixel(const CPageTurn& turn, int x, int y) {
    return PixelAt(turn.Surface(), turn.PageLeft() + x, turn.PageTop() + y);
}

// Pumps messages until `done` holds or the time is up; whether it held.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD until = ::GetTickCount() + timeoutMs;
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            if (done()) return true;
        }
        if (done()) return true;
        const LONG left = static_cast<LONG>(until - ::GetTickCount());
        if (left <= 0) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<LONG>(left, 20)), QS_ALLINPUT);
    }
}

inline void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

inline DWORD GdiObjects() { return ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS); }

// Committed private memory of the process (Wine reports no PrivateUsage): the sum of its regions.
inline SIZE_T PrivateBytes() {
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION info{};
    for (BYTE* at = nullptr; ::VirtualQuery(at, &info, sizeof(info)) == sizeof(info);) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
        BYTE* next = static_cast<BYTE*>(info.BaseAddress) + info.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return total;
}

}  // namespace pageturn_test
