// The library's window base class.
#include "CWd.h"

#include <unordered_map>

#include "PaintHooks.h"
#include "Surface.h"
#include "VantleApi.h"
#include "WindowUtils.h"

namespace {

// Ties each window to its C++ object through a map keyed by handle. CreateEx passes the object as
// the creation parameter, StaticProc stores the pair at WM_NCCREATE, hands later messages to the
// virtual WindowProc and drops the pair at WM_NCDESTROY. Messages that arrive before the pair
// exists get default handling. The map is never freed, so it outlives static destructors.
std::unordered_map<HWND, CWd*>& Windows() {
    static auto* map = new std::unordered_map<HWND, CWd*>;
    return *map;
}

HINSTANCE LibraryModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&Windows), &module);
    return module;
}

}  // namespace

// The derived part is already gone here, so the messages of this destruction and PostNcDestroy
// reach only CWd's own versions.
CWd::~CWd() { DestroyWindow(); }

BOOL CWd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                   int width, int height, HWND parent) {
    if (m_hWnd) return FALSE;
    HINSTANCE module = LibraryModule();
    if (!TRegisterClass(className, module, StaticProc)) return FALSE;
    HWND wnd = ::CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, nullptr, module,
                                 this);
    // StaticProc sets m_hWnd during creation; it stays null when the class runs another window
    // procedure.
    return wnd != nullptr && m_hWnd == wnd;
}

BOOL CWd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

CWd* CWd::FromHandle(HWND wnd) {
    auto it = Windows().find(wnd);
    return it == Windows().end() ? nullptr : it->second;
}

LRESULT CALLBACK CWd::StaticProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWd* self = FromHandle(wnd);
    if (!self && msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        self = static_cast<CWd*>(cs->lpCreateParams);
        if (self) {
            self->m_hWnd = wnd;
            Windows()[wnd] = self;
        }
    }
    if (!self) return ::DefWindowProcW(wnd, msg, wParam, lParam);
    LRESULT result = self->WindowProc(msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        Windows().erase(wnd);
        self->m_hWnd = nullptr;
        // Must stay last: an override may delete the object, whose destructor then finds m_hWnd
        // null.
        self->PostNcDestroy();
    }
    return result;
}

LRESULT CWd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case TM_PAINTTODC:
        return OnPaintToDC(lParam);
    case TM_LAYEREDUPDATED:
        OnLayeredUpdated();
        return 0;
    default:
        return ::DefWindowProcW(m_hWnd, msg, wParam, lParam);
    }
}

LRESULT CWd::OnPaintToDC(LPARAM lParam) {
    if (!lParam) return 0;
    auto* request = reinterpret_cast<TPaintRequest*>(lParam);
    RECT window = {}, client = {}, met;
    ::GetWindowRect(m_hWnd, &window);
    TScreenToClient(m_hWnd, &window);
    ::GetClientRect(m_hWnd, &client);
    int answer = 0;
    // The window rectangle encloses the client one, so an area inside the client calls both
    // painters: with window (-8,-30)-(108,58) and client (0,0)-(100,50), area (0,0)-(10,10) meets
    // both, (-5,-20)-(0,0) only the first.
    if (::IntersectRect(&met, &window, &request->area)) answer |= PaintNonClientToDC(request->area, &request->hdc);
    if (::IntersectRect(&met, &client, &request->area)) answer |= PaintClientToDC(request->area, &request->hdc);
    return answer;
}
