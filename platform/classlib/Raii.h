// Owners for Win32 handles, GDI objects, device contexts and COM pointers, so that no path leaks one.
#pragma once
#include <windows.h>
#include <unknwn.h>
#include <objbase.h>
#include <utility>

namespace raii {

// Generic owner of a handle-like value with a closing function and an invalid value.
template <typename T, typename Traits>
class Owner {
public:
    Owner() noexcept : value_(Traits::Invalid()) {}
    explicit Owner(T value) noexcept : value_(value) {}
    ~Owner() { reset(); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    Owner(Owner&& other) noexcept : value_(other.release()) {}
    Owner& operator=(Owner&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    T get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return value_ != Traits::Invalid(); }
    T release() noexcept { T v = value_; value_ = Traits::Invalid(); return v; }
    void reset(T value = Traits::Invalid()) noexcept {
        if (value_ != Traits::Invalid()) Traits::Close(value_);
        value_ = value;
    }
private:
    T value_;
};

struct HandleTraits {  // kernel handles whose invalid value is null
    static HANDLE Invalid() { return nullptr; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};
struct FileTraits {  // file handles whose invalid value is INVALID_HANDLE_VALUE
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};
struct FindTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::FindClose(h); }
};
template <typename G>
struct GdiTraits {
    static G Invalid() { return nullptr; }
    static void Close(G g) { ::DeleteObject(g); }
};
struct MemDcTraits {  // device contexts made by CreateCompatibleDC
    static HDC Invalid() { return nullptr; }
    static void Close(HDC dc) { ::DeleteDC(dc); }
};
// A memory device context that owns the bitmap selected into it: closing deletes the
// device context, then the bitmap it held (a stock bitmap is left alone by DeleteObject).
struct SurfaceDcTraits {
    static HDC Invalid() { return nullptr; }
    static void Close(HDC dc) {
        HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
        ::DeleteDC(dc);
        if (bitmap) ::DeleteObject(bitmap);
    }
};
struct CoTaskMemTraits {  // memory from the COM task allocator, such as item id lists
    static void* Invalid() { return nullptr; }
    static void Close(void* p) { ::CoTaskMemFree(p); }
};
struct IconTraits {
    static HICON Invalid() { return nullptr; }
    static void Close(HICON i) { ::DestroyIcon(i); }
};
struct ModuleTraits {
    static HMODULE Invalid() { return nullptr; }
    static void Close(HMODULE m) { ::FreeLibrary(m); }
};
struct GlobalTraits {
    static HGLOBAL Invalid() { return nullptr; }
    static void Close(HGLOBAL g) { ::GlobalFree(g); }
};

struct EnhMetafileTraits {
    static HENHMETAFILE Invalid() { return nullptr; }
    static void Close(HENHMETAFILE m) { ::DeleteEnhMetaFile(m); }
};
struct MetafileTraits {  // Windows metafiles (the 16-bit format)
    static HMETAFILE Invalid() { return nullptr; }
    static void Close(HMETAFILE m) { ::DeleteMetaFile(m); }
};

struct WindowTraits {  // windows made by CreateWindowEx
    static HWND Invalid() { return nullptr; }
    static void Close(HWND w) { if (::IsWindow(w)) ::DestroyWindow(w); }
};

using Handle = Owner<HANDLE, HandleTraits>;
using File = Owner<HANDLE, FileTraits>;
using Find = Owner<HANDLE, FindTraits>;
using Bitmap = Owner<HBITMAP, GdiTraits<HBITMAP>>;
using Brush = Owner<HBRUSH, GdiTraits<HBRUSH>>;
using Pen = Owner<HPEN, GdiTraits<HPEN>>;
using Font = Owner<HFONT, GdiTraits<HFONT>>;
using Region = Owner<HRGN, GdiTraits<HRGN>>;
using MemDc = Owner<HDC, MemDcTraits>;
using SurfaceDc = Owner<HDC, SurfaceDcTraits>;
using CoTaskMem = Owner<void*, CoTaskMemTraits>;
using Window = Owner<HWND, WindowTraits>;
using Icon = Owner<HICON, IconTraits>;
using Module = Owner<HMODULE, ModuleTraits>;
using Global = Owner<HGLOBAL, GlobalTraits>;
using EnhMetafile = Owner<HENHMETAFILE, EnhMetafileTraits>;
using Metafile = Owner<HMETAFILE, MetafileTraits>;

// A window's device context from GetDC, released to its window.
class WindowDc {
public:
    explicit WindowDc(HWND wnd) noexcept : wnd_(wnd), dc_(::GetDC(wnd)) {}
    ~WindowDc() { if (dc_) ::ReleaseDC(wnd_, dc_); }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }
private:
    HWND wnd_;
    HDC dc_;
};

// A window's whole-window device context from GetWindowDC (frame included), released to its window.
class WindowFrameDc {
public:
    explicit WindowFrameDc(HWND wnd) noexcept : wnd_(wnd), dc_(::GetWindowDC(wnd)) {}
    ~WindowFrameDc() { if (dc_) ::ReleaseDC(wnd_, dc_); }
    WindowFrameDc(const WindowFrameDc&) = delete;
    WindowFrameDc& operator=(const WindowFrameDc&) = delete;
    HDC get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }
private:
    HWND wnd_;
    HDC dc_;
};

// Selects a GDI object into a device context and puts the previous one back.
class Select {
public:
    Select(HDC dc, HGDIOBJ obj) noexcept : dc_(dc), old_(::SelectObject(dc, obj)) {}
    ~Select() { if (old_ && old_ != HGDI_ERROR) ::SelectObject(dc_, old_); }
    Select(const Select&) = delete;
    Select& operator=(const Select&) = delete;
private:
    HDC dc_;
    HGDIOBJ old_;
};

// Global memory lock held for a scope.
class GlobalLock {
public:
    explicit GlobalLock(HGLOBAL g) noexcept : g_(g), p_(g ? ::GlobalLock(g) : nullptr) {}
    ~GlobalLock() { if (p_) ::GlobalUnlock(g_); }
    GlobalLock(const GlobalLock&) = delete;
    GlobalLock& operator=(const GlobalLock&) = delete;
    void* get() const noexcept { return p_; }
private:
    HGLOBAL g_;
    void* p_;
};

// Reference-counted COM pointer.
template <typename T>
class Com {
public:
    Com() noexcept = default;
    ~Com() { reset(); }
    Com(const Com& o) noexcept : p_(o.p_) { if (p_) p_->AddRef(); }
    Com& operator=(const Com& o) noexcept {
        if (o.p_) o.p_->AddRef();
        reset();
        p_ = o.p_;
        return *this;
    }
    Com(Com&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Com& operator=(Com&& o) noexcept { if (this != &o) { reset(); p_ = o.p_; o.p_ = nullptr; } return *this; }
    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    T** put() noexcept { reset(); return &p_; }
    void reset() noexcept { if (p_) { p_->Release(); p_ = nullptr; } }
    void attach(T* p) noexcept { reset(); p_ = p; }
private:
    T* p_ = nullptr;
};

// CoInitialize for a scope.
class ComInit {
public:
    ComInit() noexcept : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComInit() { if (SUCCEEDED(hr_)) ::CoUninitialize(); }
    ComInit(const ComInit&) = delete;
    ComInit& operator=(const ComInit&) = delete;
private:
    HRESULT hr_;
};

}  // namespace raii
