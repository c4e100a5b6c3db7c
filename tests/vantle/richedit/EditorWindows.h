// Real editor windows for tests: a host window with the compositor, editors made by the creation hook,
// rendering into memory surfaces, message pumping, a recorder of sent messages and the shell seam.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "MessagePump.h"
#include "TestWindowClass.h"
#include "DocCheck.h"
#include "Module.h"
#include "Raii.h"
#include "RichEdit.h"
#include "ShellOpen.h"
#include "Surface.h"
#include "TSub.h"
#include "VantleApi.h"
#include "WhitePage.h"

namespace editortest {

// A host that paints its client area opaque white (or nothing), so that the editor has a page to sit on.
inline LRESULT CALLBACK HostProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == TM_PAINTTODC && lParam && ::GetPropW(wnd, L"white")) return PaintClientWhite(wnd, lParam);
    if (msg == WM_NCDESTROY) ::RemovePropW(wnd, L"white");
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

inline const wchar_t* HostClass() {
    return RegisterTestClass(L"EditorTestHost", HostProc, true);
}

// Premultiplied 0xAARRGGBB of a straight one.
inline DWORD Premultiplied(DWORD argb) {
    const DWORD a = argb >> 24;
    auto ch = [a](DWORD c) { return (c * a + 127) / 255; };
    return (a << 24) | (ch((argb >> 16) & 0xFF) << 16) | (ch((argb >> 8) & 0xFF) << 8) | ch(argb & 0xFF);
}


// A 32-bit premultiplied surface with a rendered window in it.
class Picture {
public:
    Picture(int w, int h) : w_(w), h_(h), dc_(TCreateColorHDC(nullptr, w, h, 0)) {}
    HDC dc() const { return dc_.get(); }
    int width() const { return w_; }
    int height() const { return h_; }
    // Premultiplied 0xAARRGGBB at (x, y) from the top-left.
    DWORD At(int x, int y) const {
        ::GdiFlush();
        int w = 0, h = 0;
        const BYTE* bits = SurfaceBits(dc_.get(), &w, &h);
        if (!bits || x < 0 || y < 0 || x >= w || y >= h) return 0xDEADBEEF;
        return *reinterpret_cast<const DWORD*>(bits + (static_cast<size_t>(h - 1 - y) * w + x) * 4);
    }
    // Pixels of the rectangle whose alpha is above 0.
    int Inked(RECT r) const {
        int n = 0;
        for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(h_, r.bottom); ++y)
            for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(w_, r.right); ++x) n += (At(x, y) >> 24) != 0;
        return n;
    }
    // Pixels of the rectangle whose alpha is exactly a.
    int CountAlpha(RECT r, BYTE a) const {
        int n = 0;
        for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(h_, r.bottom); ++y)
            for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(w_, r.right); ++x) n += (At(x, y) >> 24) == a;
        return n;
    }
    // Pixels of the rectangle within 2 of this premultiplied colour in every channel.
    int CountNear(RECT r, DWORD argb) const {
        int n = 0;
        for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(h_, r.bottom); ++y)
            for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(w_, r.right); ++x) {
                const DWORD p = At(x, y);
                bool within = true;
                for (int shift = 0; shift < 32; shift += 8)
                    within &= std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((argb >> shift) & 0xFF)) <= 2;
                n += within;
            }
        return n;
    }
    // Dark ink: pixels of the rectangle that are black and mostly opaque.
    int CountDark(RECT r) const {
        int n = 0;
        for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(h_, r.bottom); ++y)
            for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(w_, r.right); ++x) {
                const DWORD p = At(x, y);
                n += (p >> 24) >= 0x80 && (p & 0xFFFFFF) == 0;
            }
        return n;
    }
    // Pixels of the rectangle that are exactly this premultiplied colour.
    int Count(RECT r, DWORD argb) const {
        int n = 0;
        for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(h_, r.bottom); ++y)
            for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(w_, r.right); ++x) n += At(x, y) == argb;
        return n;
    }

private:
    int w_, h_;
    raii::SurfaceDc dc_;
};

// Records the messages of interest that are sent to one window (a hook sees them before any procedure).
class SentMessages {
public:
    struct Sent {
        UINT msg;
        WPARAM wParam;
        RECT rect;  // TM_INVALIDATE and TM_PAINT: the rectangle sent
    };
    SentMessages(HWND wnd, std::vector<UINT> msgs) : msgs_(std::move(msgs)) {
        Current() = this;
        wnd_ = wnd;
        hook_ = ::SetWindowsHookExW(WH_CALLWNDPROC, Hook, nullptr, ::GetCurrentThreadId());
    }
    ~SentMessages() {
        if (hook_) ::UnhookWindowsHookEx(hook_);
        Current() = nullptr;
    }
    SentMessages(const SentMessages&) = delete;
    SentMessages& operator=(const SentMessages&) = delete;
    std::vector<Sent> seen;
    int Count(UINT msg) const {
        int n = 0;
        for (const Sent& s : seen) n += s.msg == msg;
        return n;
    }

private:
    static SentMessages*& Current() {
        static SentMessages* current = nullptr;
        return current;
    }
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        SentMessages* self = Current();
        if (code == HC_ACTION && self) {
            const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
            if (cwp->hwnd == self->wnd_)
                for (UINT m : self->msgs_)
                    if (m == cwp->message) {
                        Sent s = {cwp->message, cwp->wParam, {}};
                        if ((m == TM_INVALIDATE || m == TM_PAINT) && cwp->lParam)
                            s.rect = *reinterpret_cast<const RECT*>(cwp->lParam);
                        self->seen.push_back(s);
                    }
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HWND wnd_ = nullptr;
    std::vector<UINT> msgs_;
    HHOOK hook_ = nullptr;
};

// What the editor handed to the shell while a scope lasted; nothing is started.
class ShellCalls {
public:
    ShellCalls() {
        Calls().clear();
        previous_ = SetShellOpener(Record);
    }
    ~ShellCalls() { SetShellOpener(previous_); }
    ShellCalls(const ShellCalls&) = delete;
    ShellCalls& operator=(const ShellCalls&) = delete;
    static std::vector<std::wstring>& Calls() {
        static std::vector<std::wstring> calls;
        return calls;
    }

private:
    static void Record(const wchar_t* verb, const wchar_t* target) {
        Calls().push_back(std::wstring(verb) + L" " + target);
    }
    ShellOpener previous_;
};

// Key state for GetKeyState: Ctrl held or not.
inline void HoldCtrl(bool held) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = held ? 0x80 : 0;
    ::SetKeyboardState(keys);
}

// A host window with the compositor and editors of the class "TRichEdit", made by the creation hook.
class EditorTest : public testing::Test {
protected:
    void SetUp() override {
        LeaveFirstGroup();
        BindRichEditSkin();
        ASSERT_TRUE(TRichEdit::RegisterWindowClass());
        ASSERT_TRUE(TSubApp(nullptr));
    }
    void TearDown() override {
        HoldCtrl(false);
        host_.reset();
        ExitSubclassing();
    }
    // The host: hidden unless the screen or real input is needed (a shown top-level window costs about
    // two seconds to take down here). Keyboard focus works in a hidden host too.
    HWND Host(bool visible = false, RECT r = {0, 0, 480, 360}, bool white = false) {
        if (!host_) {
            host_.reset(::CreateWindowExW(visible ? WS_EX_TOPMOST : 0, HostClass(), L"host", WS_POPUP, r.left, r.top,
                                          r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr));
            if (white) ::SetPropW(host_.get(), L"white", reinterpret_cast<HANDLE>(1));
            TSubWndAddType(host_.get(), SUB_HDC);
            if (visible) {
                ::ShowWindow(host_.get(), SW_SHOW);
                ::SetForegroundWindow(host_.get());
            }
        }
        return host_.get();
    }
    // An editor child of the host, in the host's client coordinates.
    TRichEdit* Editor(RECT r = {10, 10, 310, 210}, DWORD style = WS_BORDER) {
        HWND wnd = ::CreateWindowExW(0, L"TRichEdit", L"", WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                     r.right - r.left, r.bottom - r.top, Host(), nullptr, classlib::LibraryModule(),
                                     nullptr);
        return wnd ? TRichEdit::FromHandle(wnd) : nullptr;
    }
    // The editor's whole window (frame, client area and the resize frame) on a transparent surface.
    static Picture Render(TRichEdit* e) {
        RECT w;
        ::GetWindowRect(e->hwnd, &w);
        Picture p(w.right - w.left, w.bottom - w.top);
        TPaintHDC(e->hwnd, p.dc(), RECT{}, 0);
        return p;
    }
    // Offset of the client area's origin inside the rendered window.
    static POINT ClientOrigin(TRichEdit* e) {
        RECT w;
        ::GetWindowRect(e->hwnd, &w);
        POINT o = {0, 0};
        ::ClientToScreen(e->hwnd, &o);
        return POINT{o.x - w.left, o.y - w.top};
    }
    static void Type(TRichEdit* e, const std::wstring& text) {
        for (wchar_t ch : text) ::SendMessageW(e->hwnd, WM_CHAR, ch == L'|' ? 13 : ch, 1);
    }
    static void Key(TRichEdit* e, UINT vk, bool ctrl = false) {
        HoldCtrl(ctrl);
        ::SendMessageW(e->hwnd, WM_KEYDOWN, vk, 1);
        ::SendMessageW(e->hwnd, WM_KEYUP, vk, 0xC0000001);
        HoldCtrl(false);
    }
    static void Click(TRichEdit* e, int x, int y, UINT keys = 0) {
        ::SendMessageW(e->hwnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y));
        ::SendMessageW(e->hwnd, WM_LBUTTONUP, keys, MAKELPARAM(x, y));
    }
    raii::Window host_;
};

}  // namespace editortest
