// Window objects on real windows: creation, dispatch, subclassing, lookup and release.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Module.h"
#include "Window.h"

using classlib::Window;

namespace {

// RecordingWindow answers kPing with twice its wParam, so a reply of 42 to 21 proves that a
// message went through the object. The tests bind such objects to real windows by Create or
// Subclass, send messages and then compare the counters with the window's state. Release is
// followed closely: destroying a bound window counts once in released, while Detach gives the
// window up without counting.
constexpr UINT kPing = WM_APP + 1;

class RecordingWindow : public Window {
public:
    std::vector<UINT> seen;
    int created = 0;
    int destroyed = 0;
    int released = 0;
    UINT lastCommand = 0;
    UINT_PTR lastTimer = 0;
    SIZE lastSize = {};
    bool failCreate = false;
    bool swallowClose = false;

protected:
    // Messages are recorded before they are handled. Everything but kPing goes on to the base
    // class, which calls the On... handlers below; without that call the counters would stay at 0.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        seen.push_back(msg);
        if (msg == kPing) return static_cast<LRESULT>(wParam * 2);
        return Window::WindowProc(msg, wParam, lParam);
    }
    int OnCreate(const CREATESTRUCTW*) override {
        ++created;
        // A result of -1 from WM_CREATE makes the system destroy the window and fail the creation.
        return failCreate ? -1 : 0;
    }
    void OnDestroy() override { ++destroyed; }
    void OnSize(UINT, int w, int h) override { lastSize = {w, h}; }
    bool OnCommand(UINT id, UINT, HWND) override {
        lastCommand = id;
        return true;
    }
    bool OnTimer(UINT_PTR id) override {
        lastTimer = id;
        return true;
    }
    // True means handled and keeps the window; false lets default processing destroy it.
    bool OnClose() override { return swallowClose; }
    void OnFinalRelease() override { ++released; }
};

bool Seen(const RecordingWindow& w, UINT msg) {
    for (UINT m : w.seen)
        if (m == msg) return true;
    return false;
}

TEST(ClassLibWindow, DefaultClassCarriesTheFrameWindowName) {
    EXPECT_STREQ(L"AfxWnd90u", classlib::kDefaultWindowClass);
    RecordingWindow w;
    ASSERT_TRUE(w.Create(0, nullptr, L"default", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr));
    wchar_t name[64] = {};
    ::GetClassNameW(w.Handle(), name, 64);
    EXPECT_STREQ(classlib::kDefaultWindowClass, name);
    // The window belongs to the module that holds the library, which need not be the program's own
    // when the library sits in a DLL.
    EXPECT_EQ(classlib::LibraryModule(),
              reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(w.Handle(), GWLP_HINSTANCE)));
}

TEST(ClassLibWindow, CreationMessagesReachTheObjectAndLookupFindsIt) {
    RecordingWindow w;
    ASSERT_TRUE(w.Create(0, nullptr, L"t", WS_OVERLAPPEDWINDOW, 0, 0, 120, 90, nullptr));
    EXPECT_TRUE(Seen(w, WM_NCCREATE));  // bound before the first creation message
    EXPECT_EQ(1, w.created);
    EXPECT_EQ(&w, Window::FromHandle(w.Handle()));
    // A window without an object, here one owned by the system, gives null just as a null handle
    // does.
    EXPECT_EQ(nullptr, Window::FromHandle(::GetDesktopWindow()));
    EXPECT_EQ(nullptr, Window::FromHandle(nullptr));

    EXPECT_EQ(42, ::SendMessageW(w.Handle(), kPing, 21, 0));
    ::SendMessageW(w.Handle(), WM_COMMAND, MAKEWPARAM(77, 0), 0);
    EXPECT_EQ(77u, w.lastCommand);
    ::SendMessageW(w.Handle(), WM_TIMER, 5, 0);
    EXPECT_EQ(5u, w.lastTimer);
    ::MoveWindow(w.Handle(), 0, 0, 200, 150, FALSE);
    RECT rc;
    ::GetClientRect(w.Handle(), &rc);
    // WM_SIZE reports the client area, which is smaller than the 200 by 150 asked for because of
    // caption and borders.
    EXPECT_EQ(rc.right, w.lastSize.cx);
    EXPECT_EQ(rc.bottom, w.lastSize.cy);

    w.swallowClose = true;
    ::SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(w.Handle()));
    w.swallowClose = false;
    // The handle is copied first because the object clears its own when the window dies.
    HWND wnd = w.Handle();
    ::SendMessageW(wnd, WM_CLOSE, 0, 0);  // default processing destroys it
    EXPECT_FALSE(::IsWindow(wnd));
    EXPECT_EQ(1, w.destroyed);
    EXPECT_EQ(1, w.released);
    EXPECT_EQ(nullptr, w.Handle());
    EXPECT_EQ(nullptr, Window::FromHandle(wnd));
}

TEST(ClassLibWindow, FailedCreationLeavesNothingBound) {
    RecordingWindow w;
    w.failCreate = true;
    EXPECT_FALSE(w.Create(0, nullptr, L"t", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr));
    EXPECT_EQ(nullptr, w.Handle());
    // The window already existed when OnCreate refused it, so its destruction releases the object
    // once, although Create reports failure.
    EXPECT_EQ(1, w.released);
}

TEST(ClassLibWindow, CreatesWindowsOfSystemClassesAndNestedChildren) {
    // The child is created while the parent's Create is still running, so two creations overlap
    // and each window must still be bound to its own object. Handle() has to be valid inside
    // OnCreate for this to work. For a child window the menu argument is its control id, here 9.
    struct Parent : RecordingWindow {
        RecordingWindow child;
        int OnCreate(const CREATESTRUCTW*) override {
            return child.Create(0, L"Button", L"b", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, Handle(),
                                reinterpret_cast<HMENU>(9))
                       ? 0
                       : -1;
        }
    } parent;
    ASSERT_TRUE(parent.Create(0, nullptr, L"p", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr));
    ASSERT_TRUE(parent.child.Handle());
    EXPECT_EQ(parent.Handle(), ::GetParent(parent.child.Handle()));
    EXPECT_EQ(&parent.child, Window::FromHandle(parent.child.Handle()));
    // The button's own procedure is the default processing: it still answers its messages.
    ::SendMessageW(parent.child.Handle(), BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(L"b", [&] {
        wchar_t t[8] = {};
        ::GetWindowTextW(parent.child.Handle(), t, 8);
        return std::wstring(t);
    }());
    // The system destroys child windows with their parent, so the child's object is released
    // without a call of its own.
    EXPECT_TRUE(::DestroyWindow(parent.Handle()));
    EXPECT_EQ(nullptr, parent.child.Handle());
    EXPECT_EQ(1, parent.child.released);
}

TEST(ClassLibWindow, SubclassesAnExistingWindowAndDetachRestoresIt) {
    HWND edit = ::CreateWindowExW(0, L"Edit", L"abc", WS_OVERLAPPEDWINDOW, 0, 0, 100, 30, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_TRUE(edit);
    // The procedure is saved before subclassing, so that Detach can be shown to put back exactly
    // this one.
    LONG_PTR original = ::GetWindowLongPtrW(edit, GWLP_WNDPROC);
    RecordingWindow w;
    ASSERT_TRUE(w.Subclass(edit));
    EXPECT_NE(original, ::GetWindowLongPtrW(edit, GWLP_WNDPROC));
    EXPECT_EQ(&w, Window::FromHandle(edit));
    RecordingWindow second;
    // A refused Subclass must leave the first object bound, which the ping below confirms.
    EXPECT_FALSE(second.Subclass(edit));  // one object per window
    EXPECT_FALSE(second.Subclass(nullptr));

    EXPECT_EQ(42, ::SendMessageW(edit, kPing, 21, 0));
    wchar_t text[8] = {};
    EXPECT_EQ(3, ::SendMessageW(edit, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(text)));  // the edit's own answer
    EXPECT_STREQ(L"abc", text);
    EXPECT_TRUE(Seen(w, WM_GETTEXT));

    EXPECT_EQ(edit, w.Detach());
    EXPECT_EQ(original, ::GetWindowLongPtrW(edit, GWLP_WNDPROC));
    EXPECT_EQ(nullptr, Window::FromHandle(edit));
    size_t before = w.seen.size();
    ::SendMessageW(edit, kPing, 1, 0);
    // After Detach the object sees no further message, even though the window lives on.
    EXPECT_EQ(before, w.seen.size());
    ::DestroyWindow(edit);
    // The window was no longer bound when it was destroyed, so there was nothing to release.
    EXPECT_EQ(0, w.released);
}

LRESULT CALLBACK OuterProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The procedure that was in place before OuterProc, to which each message is passed on.
WNDPROC g_outerPrevious = nullptr;
int g_outerCalls = 0;
LRESULT CALLBACK OuterProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ++g_outerCalls;
    return ::CallWindowProcW(g_outerPrevious, wnd, msg, wParam, lParam);
}

// OuterProc is on top when Detach runs and still holds a pointer to the procedure below it.
// Putting the original back at the top would cut OuterProc out, so the window must go on working
// through the whole chain: OuterProc is still called and the edit still answers with its 3
// characters.
TEST(ClassLibWindow, DetachUnderAnotherSubclassKeepsTheWindowWorking) {
    RecordingWindow w;
    ASSERT_TRUE(w.Create(0, L"Edit", L"xyz", WS_OVERLAPPEDWINDOW, 0, 0, 100, 30, nullptr));
    HWND wnd = w.Handle();
    g_outerPrevious = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OuterProc)));
    EXPECT_EQ(wnd, w.Detach());
    EXPECT_EQ(nullptr, Window::FromHandle(wnd));
    wchar_t text[8] = {};
    EXPECT_EQ(3, ::SendMessageW(wnd, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(text)));
    EXPECT_STREQ(L"xyz", text);
    EXPECT_GT(g_outerCalls, 0);
    // A new object can take the window again; it sits under the other subclass.
    RecordingWindow again;
    ASSERT_TRUE(again.Subclass(wnd));
    EXPECT_EQ(42, ::SendMessageW(wnd, kPing, 21, 0));
    ::DestroyWindow(wnd);
    EXPECT_EQ(1, again.released);
}

TEST(ClassLibWindow, DestructorDestroysTheWindow) {
    // Declared outside the block so that the handle can be tested after the object is gone.
    HWND wnd;
    {
        RecordingWindow w;
        ASSERT_TRUE(w.Create(0, nullptr, L"t", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr));
        wnd = w.Handle();
    }
    EXPECT_FALSE(::IsWindow(wnd));
}

// Kept out of line so that the call comes from a real function in this program.
__attribute__((noinline)) HINSTANCE CallerModuleFromHere() { return classlib::CallerModule(); }

TEST(ClassLibModule, CurrentModuleIsTheOneHoldingTheCaller) {
    EXPECT_EQ(::GetModuleHandleW(nullptr), CallerModuleFromHere());
    EXPECT_EQ(::GetModuleHandleW(nullptr), classlib::LibraryModule());  // linked statically into this program
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    // The address of an exported function lies inside its module, so the lookup must lead back to
    // user32.
    EXPECT_EQ(user32, classlib::ModuleOfAddress(reinterpret_cast<const void*>(::GetProcAddress(user32, "SendMessageW"))));
    EXPECT_EQ(nullptr, classlib::ModuleOfAddress(nullptr));
}

}  // namespace
