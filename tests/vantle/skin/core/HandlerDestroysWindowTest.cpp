// Handlers that destroy their window synchronously: no object of the chain is touched after it was deleted.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "FreedWatch.h"
#include "TSub.h"
#include "TSubHdc.h"
#include "TWnd.h"

namespace {

// Each value names the one handler of Doomed that destroys the window. The other two handlers keep
// their base behaviour, so a different message arriving on the way does not end the window early.
enum class Trigger { ButtonUp, MouseMove, Size };

// Runs on over all cases without a reset, so the test compares it with the value it read just
// before firing.
int g_deleted = 0;

// An object whose handler for one trigger destroys its window.
template <class Base>
class Doomed : public Base {
public:
    explicit Doomed(Trigger t) : trigger_(t) {}
    ~Doomed() override { ++g_deleted; }
    void OnLButtonUp(UINT keys, int x, int y) override {
        // Returns at once: the object may already be deleted when Destroy comes back, so neither
        // trigger_ nor the base handler may be reached after it.
        if (trigger_ == Trigger::ButtonUp) return Destroy();
        Base::OnLButtonUp(keys, x, y);
    }
    void OnMouseMove(UINT keys, int x, int y) override {
        if (trigger_ == Trigger::MouseMove) return Destroy();
        Base::OnMouseMove(keys, x, y);
    }
    void OnSize(UINT type, int width, int height) override {
        if (trigger_ == Trigger::Size) return Destroy();
        Base::OnSize(type, width, height);
    }

private:
    // hwnd is read before the call, and nothing follows it that would need the object.
    void Destroy() { ::DestroyWindow(this->hwnd); }
    Trigger trigger_;
};

const wchar_t* TestClass() {
    static bool done = false;
    // A class name can be registered only once for a module, and this is called for each window,
    // so later calls just return the name.
    if (!done) {
        WNDCLASSEXW wc = {sizeof(wc)};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"DoomTestWnd";
        ::RegisterClassExW(&wc);
        done = true;
    }
    return L"DoomTestWnd";
}

struct Kind {
    const char* name;
    // Makes a new object on the heap for each case, because the chain deletes it together with its
    // window.
    std::function<TSub*(Trigger)> make;
};

struct Case {
    const char* name;
    Trigger trigger;
    std::function<void(HWND)> fire;
};

// Runs three kinds of object against three triggers, nine windows in all. Watched comes from
// FreedWatch.h, and its Touches count must not grow while the message is handled.
TEST(HandlerDestroysWindow, NoObjectIsTouchedAfterItsWindowWentInTheHandler) {
    const Kind kinds[] = {
        {"TSub", [](Trigger t) -> TSub* { return new Watched<Doomed<TSub>>(t); }},
        {"TSubHdc", [](Trigger t) -> TSub* { return new Watched<Doomed<TSubHdc>>(t); }},
        {"TWnd", [](Trigger t) -> TSub* { return new Watched<Doomed<TWnd>>(t); }},
    };
    // Each trigger is paired with the action that reaches its handler. The size case changes the
    // window from 200x120 to 150x90, since an unchanged size would bring no WM_SIZE.
    const Case cases[] = {
        {"button-up", Trigger::ButtonUp, [](HWND w) { ::SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(5, 5)); }},
        {"mouse-move", Trigger::MouseMove, [](HWND w) { ::SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(6, 7)); }},
        {"size", Trigger::Size,
         [](HWND w) { ::SetWindowPos(w, nullptr, 0, 0, 150, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); }},
    };
    for (const Kind& kind : kinds)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " " + c.name);
            HWND w = ::CreateWindowExW(0, TestClass(), L"", WS_POPUP | WS_CAPTION | WS_SYSMENU, 10, 10, 200, 120,
                                       nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
            ASSERT_TRUE(w);
            TSub* sub = kind.make(c.trigger);
            ASSERT_TRUE(sub->Attach(w, TSubWndProc));
            // Read after attaching, so that only what happens while the message is handled shows
            // up in the differences.
            const int deletedBefore = g_deleted, touchesBefore = freedwatch::Touches();
            c.fire(w);
            EXPECT_FALSE(::IsWindow(w));
            // Exactly one more: zero would mean a leaked object, two a double deletion. sub is not
            // used from here on, because it is expected to be gone.
            EXPECT_EQ(g_deleted, deletedBefore + 1);
            EXPECT_EQ(freedwatch::Touches(), touchesBefore);
            // Reached with a live window only when the handler did not destroy it; this keeps it
            // from staying around during the next case.
            if (::IsWindow(w)) ::DestroyWindow(w);
        }
}

}  // namespace
