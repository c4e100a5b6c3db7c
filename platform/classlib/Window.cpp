// Window objects: binding by subclassing, the handle map, creation through a thread-local hook.
#include "Window.h"

#include <mutex>
#include <unordered_map>

#include "Module.h"

namespace classlib {

// Ties window handles to Window objects by putting BoundWindowProc in front of a window's own
// procedure and keeping that procedure in a map guarded by one mutex. Messages run from
// BoundWindowProc to the object's virtual WindowProc, on to its handlers, and through Default to
// the kept procedure. Create binds from inside the system's creation call through a thread hook,
// while Subclass binds a window that already exists. WM_NCDESTROY ends a binding, and
// OnFinalRelease comes last.
const wchar_t kDefaultWindowClass[] = L"AfxWnd90u";

namespace {

// A bound window: its object (null once the object left while others subclassed on top) and
// the procedure it had before.
struct Binding {
    Window* object;
    WNDPROC previous;
};

std::mutex& MapLock() {
    static std::mutex m;
    return m;
}
std::unordered_map<HWND, Binding>& Bindings() {
    static std::unordered_map<HWND, Binding> map;
    return map;
}

// Copies the entry out so that the lock is released before a caller runs a window procedure.
// Procedures send further messages that come back here, and the mutex cannot be taken twice by one
// thread.
bool FindBinding(HWND wnd, Binding* out) {
    std::lock_guard<std::mutex> lock(MapLock());
    auto it = Bindings().find(wnd);
    if (it == Bindings().end()) return false;
    *out = it->second;
    return true;
}

// The object waiting for the next window created on this thread; null when none waits.
thread_local Window* t_pending = nullptr;

}  // namespace

bool RegisterDefaultWindowClass(HINSTANCE module) {
    if (!module) module = LibraryModule();
    WNDCLASSEXW wc = {sizeof(wc)};
    if (::GetClassInfoExW(module, kDefaultWindowClass, &wc)) return true;
    wc = {sizeof(wc)};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = module;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kDefaultWindowClass;
    // Another thread may register the class between the look-up and this call; that counts as
    // success.
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

Window::~Window() {
    if (hwnd_) {
        // Unbinding comes first, so the messages sent by DestroyWindow go to the earlier procedure
        // and not to an object whose derived part is already destroyed. OnFinalRelease is
        // therefore not called on this path.
        HWND wnd = Detach();
        if (::IsWindow(wnd)) ::DestroyWindow(wnd);
    }
}

Window* Window::FromHandle(HWND wnd) {
    Binding b;
    return FindBinding(wnd, &b) ? b.object : nullptr;
}

bool Window::Bind(HWND wnd) {
    if (!::IsWindow(wnd) || hwnd_) return false;
    // The map entry and the procedure change under one lock, so a message on another thread cannot
    // look the window up between the two steps.
    std::lock_guard<std::mutex> lock(MapLock());
    auto it = Bindings().find(wnd);
    if (it != Bindings().end()) {
        if (it->second.object) return false;
        it->second.object = this;  // our procedure is still in the window's chain
    } else {
        auto previous = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(wnd, GWLP_WNDPROC));
        Bindings()[wnd] = Binding{this, previous};
        ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BoundWindowProc));
    }
    hwnd_ = wnd;
    return true;
}

bool Window::Subclass(HWND wnd) { return Bind(wnd); }

HWND Window::Detach() {
    HWND wnd = hwnd_;
    if (!wnd) return nullptr;
    hwnd_ = nullptr;
    std::lock_guard<std::mutex> lock(MapLock());
    auto it = Bindings().find(wnd);
    if (it == Bindings().end()) return wnd;
    auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(wnd, GWLP_WNDPROC));
    // The old procedure goes back only while ours is outermost. If another subclass sits on top,
    // writing it back would cut that subclass out of the chain, and its saved pointer still leads
    // to BoundWindowProc, which needs the entry.
    if (current == &BoundWindowProc || !::IsWindow(wnd)) {
        if (::IsWindow(wnd)) ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.previous));
        Bindings().erase(it);
    } else {
        it->second.object = nullptr;  // someone subclassed on top: keep forwarding to the old procedure
    }
    return wnd;
}

bool Window::Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, HINSTANCE module) {
    if (hwnd_) return false;
    if (!className) {
        if (!module) module = LibraryModule();
        if (!RegisterDefaultWindowClass(module)) return false;
        className = kDefaultWindowClass;
    } else if (!module) {
        // The return address must be read here, in the function the caller entered; one helper
        // deeper it would point into this library.
        module = ModuleOfAddress(__builtin_return_address(0));
    }
    HWND wnd;
    {
        CreationBinding binding(this);
        wnd = ::CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menuOrId, module,
                                nullptr);
    }
    if (!wnd && hwnd_) Detach();
    // A handle alone is not success: the hook must also have bound that same window to this
    // object.
    return wnd != nullptr && hwnd_ == wnd;
}

bool Window::Destroy() { return hwnd_ && ::DestroyWindow(hwnd_); }

LRESULT Window::Default(UINT msg, WPARAM wParam, LPARAM lParam) {
    Binding b;
    if (hwnd_ && FindBinding(hwnd_, &b) && b.previous) return ::CallWindowProcW(b.previous, hwnd_, msg, wParam, lParam);
    return ::DefWindowProcW(hwnd_, msg, wParam, lParam);
}

LRESULT Window::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            LRESULT r = Default(msg, wParam, lParam);
            // The earlier procedure can refuse the creation before OnCreate runs; a -1 from either
            // one makes the creation fail.
            if (r == -1) return -1;
            return OnCreate(reinterpret_cast<const CREATESTRUCTW*>(lParam)) == -1 ? -1 : r;
        }
        case WM_DESTROY:
            OnDestroy();
            return Default(msg, wParam, lParam);
        case WM_SIZE: {
            LRESULT r = Default(msg, wParam, lParam);
            OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
            return r;
        }
        case WM_COMMAND:
            if (OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam))) return 0;
            break;
        case WM_TIMER:
            if (OnTimer(wParam)) return 0;
            break;
        case WM_CLOSE:
            // When OnClose returns false the message goes on to the default processing, where
            // DefWindowProcW destroys the window.
            if (OnClose()) return 0;
            break;
        default:
            break;
    }
    return Default(msg, wParam, lParam);
}

LRESULT CALLBACK BoundWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Binding b;
    if (!FindBinding(wnd, &b)) return ::DefWindowProcW(wnd, msg, wParam, lParam);
    // The object has left but a later subclass still calls us, so messages pass straight to the
    // kept procedure until the window's last message removes the entry.
    if (!b.object) {
        LRESULT r = ::CallWindowProcW(b.previous, wnd, msg, wParam, lParam);
        if (msg == WM_NCDESTROY) {
            std::lock_guard<std::mutex> lock(MapLock());
            Bindings().erase(wnd);
        }
        return r;
    }
    Window* object = b.object;
    LRESULT r = object->WindowProc(msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        // Detach keeps the entry when another procedure is on top, so the entry is erased again
        // below; a later window may get the same handle value. OnFinalRelease must stay last
        // because it may delete the object, and only the local result is used after it.
        object->Detach();
        {
            std::lock_guard<std::mutex> lock(MapLock());
            Bindings().erase(wnd);
        }
        object->OnFinalRelease();
    }
    return r;
}

// The system calls this hook before the new window gets its first message, so binding here lets
// the object see creation messages too.
LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && t_pending) {
        Window* object = t_pending;
        // Cleared before binding, so that child windows created while this one handles its own
        // creation are not bound to the same object.
        t_pending = nullptr;
        object->Bind(reinterpret_cast<HWND>(wParam));
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

CreationBinding::CreationBinding(Window* object)
    : previous_(t_pending), hook_(::SetWindowsHookExW(WH_CBT, &CreationHook, nullptr, ::GetCurrentThreadId())) {
    t_pending = object;
}

// Restoring the earlier value also drops an object whose window was never created, so that a later
// window on this thread cannot pick it up. With nested creations the outer call gets back what it
// had.
CreationBinding::~CreationBinding() {
    if (hook_) ::UnhookWindowsHookEx(hook_);
    t_pending = previous_;
}

}  // namespace classlib
