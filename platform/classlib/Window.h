// The class library's window: an object bound to a window handle, with a virtual window procedure.
#pragma once
#include <windows.h>

namespace classlib {

// Name of the default window class, registered in the module that links the class library.
// It is one of the names that the library's skinning treats as a plain frame window.
extern const wchar_t kDefaultWindowClass[];

// Registers kDefaultWindowClass in `module` (default: the class library's module); true when it exists.
bool RegisterDefaultWindowClass(HINSTANCE module = nullptr);

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() const { return hwnd_; }

    // The object bound to a window, or null when the window has none.
    static Window* FromHandle(HWND wnd);

    // Creates a window bound to this object from its first message on. A null class name takes the
    // default class; a null module the class library's module for the default class, else the
    // module that holds the calling code.
    bool Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y, int width,
                int height, HWND parent, HMENU menuOrId = nullptr, HINSTANCE module = nullptr);

    // Binds an existing window to this object: its procedure is replaced, and the old one becomes
    // the default processing. False when the window does not exist or already has an object.
    bool Subclass(HWND wnd);
    // Unbinds the object from its window; returns the window.
    HWND Detach();

    bool Destroy();

    // Calls the default processing of the window: the procedure that was in place before the
    // object was bound, else DefWindowProcW.
    LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    // Every message of the bound window passes here. The default dispatches to the handlers below.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // Handlers run after the default processing, except OnCommand, OnTimer and OnClose, which
    // replace it when they return true.
    virtual int OnCreate(const CREATESTRUCTW* cs) { return 0; }  // -1 fails the creation
    virtual void OnDestroy() {}
    virtual void OnSize(UINT type, int width, int height) {}
    virtual bool OnCommand(UINT id, UINT code, HWND control) { return false; }
    virtual bool OnTimer(UINT_PTR id) { return false; }
    virtual bool OnClose() { return false; }
    // Called once the window is gone and the object is unbound; heap objects may delete themselves here.
    virtual void OnFinalRelease() {}

private:
    friend class Dialog;
    friend LRESULT CALLBACK BoundWindowProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK CreationHook(int, WPARAM, LPARAM);
    bool Bind(HWND wnd);

    HWND hwnd_ = nullptr;
};

LRESULT CALLBACK BoundWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam);

// Installs, for one creation call of the calling thread, the hook that binds the next new window to `object`.
class CreationBinding {
public:
    explicit CreationBinding(Window* object);
    ~CreationBinding();
    CreationBinding(const CreationBinding&) = delete;
    CreationBinding& operator=(const CreationBinding&) = delete;

private:
    Window* previous_;
    HHOOK hook_;
};

}  // namespace classlib
