// The subclassing core on real windows: pass order, consuming, detaching during a pass, lifetime, attaching.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "PaintHooks.h"
#include "Surface.h"
#include "VantleApi.h"
#include "WindowUtils.h"
#include "Raii.h"
#include "TSub.h"
#include "TSubHdc.h"

namespace {

// A message from the application's private range, which the system does not send by itself. Log
// entries for it therefore come only from a test's own SendMessageW.
const UINT kProbeMsg = WM_APP + 17;
// Shared by the window procedure and all probes, so one list shows the order between pre-filters,
// procedure and post-dispatches.
std::vector<std::string> g_log;
// Counts Probe objects only; other objects in a chain, such as the compositor, do not show up
// here.
int g_live = 0;
int g_procCalls = 0;
int g_procMoves = 0;
LRESULT g_procPaintAnswer = 0;

// Stands at the end of the chain. It answers the probe message with 7, while a consuming Probe
// answers 42, so the result alone tells who replied.
LRESULT CALLBACK CoreTestProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kProbeMsg) {
        ++g_procCalls;
        g_log.push_back("proc");
        return 7;
    }
    // Only counted, then still passed to DefWindowProcW, so a missing count means that the chain
    // kept the message back.
    if (msg == WM_MOVE) ++g_procMoves;
    // Answers without drawing anything, so drawing entries in the log come from the chain.
    if (msg == TM_PAINTTODC) return g_procPaintAnswer;
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

const wchar_t* CoreTestClass() {
    static bool done = false;
    if (!done) {
        WNDCLASSEXW wc = {sizeof(wc)};
        wc.lpfnWndProc = CoreTestProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"CoreTestWnd";
        ::RegisterClassExW(&wc);
        done = true;
    }
    return L"CoreTestWnd";
}

// The caller owns the window. Most tests hand it to raii::Window; those that destroy it themselves
// keep the plain handle.
HWND MakeWindow(DWORD style = WS_POPUP | WS_VISIBLE) {
    return ::CreateWindowExW(0, CoreTestClass(), L"", style, 10, 10, 200, 100, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
}

// A test object that records what reaches it.
class Probe : public TSub {
public:
    Probe(UINT type, std::string name) : name_(std::move(name)) {
        // Set before Attach, because the chain is ordered by this value and takes just one object
        // for each.
        typeId = type;
        ++g_live;
    }
    ~Probe() override { --g_live; }

    // A nonzero return consumes the message, with *result as the reply. Only the probe message is
    // handled here; the rest goes to TSub so that its own filtering still works.
    BOOL PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (msg == kProbeMsg) {
            g_log.push_back("pre:" + name_);
            if (consume) {
                *result = 42;
                return 1;
            }
            return 0;
        }
        return TSub::PreFilter(msg, wParam, lParam, result);
    }
    void PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (msg == kProbeMsg) {
            g_log.push_back("post:" + name_);
            if (destroyWindow) {
                ::DestroyWindow(hwnd);  // deletes this object with the window's chain
                // This object is deleted by now, so reading victim below would touch freed memory.
                return;
            }
            // Detaching deletes the victim. It is the last use of a member here, since the victim
            // may be this object.
            if (victim) Detach(hwnd, victim);  // may be this object itself
            return;
        }
        TSub::PostDispatch(msg, wParam, lParam, result);
    }
    void OnNcDestroy() override {
        // With the flag set the base is not called, so the object stays in the chain and the
        // window's destruction has to remove it.
        if (!stayAtNcDestroy) TSub::OnNcDestroy();
    }
    // This and the handlers below record their decoded arguments and do not call the base, so the
    // log shows exactly what the dispatch handed over.
    void OnMouseWheel(UINT keys, int distance, int x, int y) override {
        Note("wheel", {static_cast<int>(keys), distance, x, y});
    }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override {
        Note("keydown", {static_cast<int>(key), static_cast<int>(repeat), static_cast<int>(flags)});
    }
    void OnSize(UINT type, int width, int height) override { Note("size", {static_cast<int>(type), width, height}); }
    void OnMove(int x, int y) override { Note("move", {x, y}); }
    void OnHScroll(UINT code, UINT pos, HWND) override {
        Note("hscroll", {static_cast<int>(code), static_cast<int>(pos)});
    }
    void DrawNonClient(RECT, TPaintContext*) override { g_log.push_back("drawnc"); }
    void DrawClient(RECT, TPaintContext*) override { g_log.push_back("drawc"); }

    bool consume = false;
    bool stayAtNcDestroy = false;
    bool destroyWindow = false;
    TSub* victim = nullptr;

private:
    // Joins the name and the values with colons: "wheel" with 4, -120, 30, 40 becomes
    // "wheel:4:-120:30:40".
    void Note(const char* what, std::initializer_list<int> args) {
        std::string s = what;
        for (int a : args) s += ":" + std::to_string(a);
        g_log.push_back(s);
    }
    std::string name_;
};

// The chain owns the probe once it is attached. The returned pointer is valid only until the probe
// is detached or its window is destroyed.
Probe* AttachProbe(HWND wnd, UINT type, const char* name) {
    auto* p = new Probe(type, name);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(p->Attach(wnd, TSubWndProc));
    return p;
}

// Clears the shared log and counters before each test. g_live is not reset, so tests that expect 0
// depend on earlier ones having released their windows.
class TSubCore : public testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_procCalls = g_procMoves = 0;
        g_procPaintAnswer = 0;
    }
};

TEST_F(TSubCore, ConsumingPreFilterKeepsMessageFromProcedureAndPostDispatch) {
    raii::Window wnd(MakeWindow());
    Probe* low = AttachProbe(wnd.get(), 1, "low");
    Probe* high = AttachProbe(wnd.get(), 16, "high");
    high->consume = true;
    // The reply is the one high wrote; low ran afterwards and returned 0 without changing it.
    EXPECT_EQ(::SendMessageW(wnd.get(), kProbeMsg, 0, 0), 42);
    EXPECT_EQ(g_procCalls, 0);
    // Every pre-filter runs even after one consumed; no post-dispatch.
    EXPECT_EQ(g_log, (std::vector<std::string>{"pre:high", "pre:low"}));
    high->consume = false;
    // The same with the roles swapped: consuming also works from the last object in the pass.
    low->consume = true;
    g_log.clear();
    EXPECT_EQ(::SendMessageW(wnd.get(), kProbeMsg, 0, 0), 42);
    EXPECT_EQ(g_procCalls, 0);
}

// Attached in the order 16, 256, 1, yet both passes run 256, 16, 1. The post-dispatch pass goes in
// the same direction as the pre-filter pass, not in reverse.
TEST_F(TSubCore, PassesRunFromHighestTypeIdAndChainStaysSorted) {
    raii::Window wnd(MakeWindow());
    AttachProbe(wnd.get(), 16, "b16");
    AttachProbe(wnd.get(), 256, "c256");
    AttachProbe(wnd.get(), 1, "a1");
    EXPECT_EQ(::SendMessageW(wnd.get(), kProbeMsg, 0, 0), 7);
    EXPECT_EQ(g_log, (std::vector<std::string>{"pre:c256", "pre:b16", "pre:a1", "proc", "post:c256", "post:b16",
                                               "post:a1"}));
}

TEST_F(TSubCore, ObjectLeavingItsChainDuringAPassDoesNotBreakThePass) {
    struct Case {
        const char* name;
        // Both indexes refer to probes below, where 0 is a (type 1), 1 is b (type 2) and 2 is c
        // (type 4). The pass runs c, b, a, so "later" means a lower index.
        int killer;  // index of the object whose post-dispatch detaches
        int victim;  // index of the object it detaches
        std::vector<std::string> log;
    };
    // When c detaches a, the turn of a has not come yet and its entry is missing. When a detaches
    // c, c has already run and all three entries appear.
    const Case cases[] = {
        {"itself", 1, 1, {"post:c", "post:b", "post:a"}},
        {"a later one", 2, 0, {"post:c", "post:b"}},
        {"an earlier one", 0, 2, {"post:c", "post:b", "post:a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        raii::Window wnd(MakeWindow());
        Probe* probes[] = {AttachProbe(wnd.get(), 1, "a"), AttachProbe(wnd.get(), 2, "b"),
                           AttachProbe(wnd.get(), 4, "c")};
        probes[c.killer]->victim = probes[c.victim];
        // Taken after the three probes exist, so the expected difference is just the detached one.
        const int liveBefore = g_live;
        ::SendMessageW(wnd.get(), kProbeMsg, 0, 0);
        std::vector<std::string> posts;
        // Only post-dispatch entries are compared; the pre-filters and the procedure ran before
        // anything was detached.
        for (const std::string& s : g_log)
            if (s.rfind("post:", 0) == 0) posts.push_back(s);
        EXPECT_EQ(posts, c.log);
        EXPECT_EQ(g_live, liveBefore - 1);
        EXPECT_EQ(ChainSize(wnd.get()), 2u);
        // The chain still works on the next message.
        EXPECT_EQ(::SendMessageW(wnd.get(), kProbeMsg, 0, 0), 7);
    }
}

// The middle object destroys the window in its post-dispatch. c has already run and a has not, so
// the log ends at post:b although a was in the chain when the pass began.
TEST_F(TSubCore, WindowDestroyedDuringAPassEndsThePassSafely) {
    // A plain handle, since the window is gone before the test ends.
    HWND wnd = MakeWindow();
    AttachProbe(wnd, 1, "a");
    AttachProbe(wnd, 2, "b")->destroyWindow = true;
    AttachProbe(wnd, 4, "c");
    ::SendMessageW(wnd, kProbeMsg, 0, 0);
    EXPECT_FALSE(::IsWindow(wnd));
    EXPECT_EQ(g_live, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"pre:c", "pre:b", "pre:a", "proc", "post:c", "post:b"}));
}

TEST_F(TSubCore, OneObjectPerTypeId) {
    raii::Window wnd(MakeWindow());
    AttachProbe(wnd.get(), 16, "first");
    auto* second = new Probe(16, "second");
    EXPECT_FALSE(second->Attach(wnd.get(), TSubWndProc));
    // A failed Attach does not take ownership, so the caller still has to delete the object.
    delete second;
    EXPECT_EQ(ChainSize(wnd.get()), 1u);
    auto* stray = new Probe(32, "stray");
    // Attaching to a handle that is expected to name no window must fail in the same way, leaving
    // the object with the caller.
    EXPECT_FALSE(stray->Attach(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7ff0)), TSubWndProc));
    delete stray;
}

TEST_F(TSubCore, WindowDestructionDeletesEveryObjectAndDropsTheChain) {
    HWND wnd = MakeWindow();
    AttachProbe(wnd, 1, "a");
    AttachProbe(wnd, 8, "b")->stayAtNcDestroy = true;  // does not leave by itself
    AttachProbe(wnd, 64, "c");
    // Adds a fourth object that is not a Probe, hence a chain of 4 beside 3 live probes.
    TSubWndAddType(wnd, SUB_HDC);
    EXPECT_EQ(g_live, 3);
    EXPECT_EQ(ChainSize(wnd), 4u);
    ::DestroyWindow(wnd);
    EXPECT_EQ(g_live, 0);
    // These lookups are made with the handle of a destroyed window and must report an empty chain,
    // not a leftover one.
    EXPECT_EQ(ChainSize(wnd), 0u);
    EXPECT_EQ(FindSub(wnd, SUB_HDC), nullptr);
    EXPECT_EQ(LastAttachedSub(wnd), nullptr);
}

TEST_F(TSubCore, LastObjectLeavingGivesTheWindowItsProcedureBack) {
    raii::Window wnd(MakeWindow());
    // Read before the first object is attached, because attaching puts TSubWndProc in its place.
    auto original = ::GetWindowLongPtrW(wnd.get(), GWLP_WNDPROC);
    Probe* p = AttachProbe(wnd.get(), 1, "a");
    EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(wnd.get(), GWLP_WNDPROC)), TSubWndProc);
    EXPECT_EQ(LastAttachedSub(wnd.get()), p);
    // Deletes p as well; the pointer must not be used afterwards.
    Detach(wnd.get(), p);
    EXPECT_EQ(::GetWindowLongPtrW(wnd.get(), GWLP_WNDPROC), original);
    EXPECT_EQ(LastAttachedSub(wnd.get()), nullptr);
    // The reply 7 shows that the restored procedure really receives messages again.
    EXPECT_EQ(::SendMessageW(wnd.get(), kProbeMsg, 0, 0), 7);
    // Attached anew, it is subclassed anew.
    AttachProbe(wnd.get(), 1, "again");
    g_log.clear();
    ::SendMessageW(wnd.get(), kProbeMsg, 0, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"pre:again", "proc", "post:again"}));
}

TEST_F(TSubCore, PostDispatchPassesMessageArgumentsToHandlers) {
    struct Case {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        const char* expected;
    };
    // Wheel distances and mouse positions are signed: -5 travels as the word 65531 and must arrive
    // as -5. Sizes are unsigned: 60000 has to stay 60000, where a signed reading would give -5536.
    // For the key, the low word 3 is the repeat count and the high word 0x1E arrives as 30.
    const Case cases[] = {
        {WM_MOUSEHWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-120)), MAKELPARAM(30, 40), "wheel:4:-120:30:40"},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), MAKELPARAM(static_cast<WORD>(-5), 7),
         "wheel:0:-240:-5:7"},
        {WM_KEYDOWN, 'A', MAKELPARAM(3, 0x1E), "keydown:65:3:30"},
        {WM_SIZE, SIZE_RESTORED, MAKELPARAM(60000, 50), "size:0:60000:50"},
        {WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 77), 0, "hscroll:5:77"},
    };
    raii::Window wnd(MakeWindow());
    AttachProbe(wnd.get(), 1, "a");
    for (const Case& c : cases) {
        g_log.clear();
        ::SendMessageW(wnd.get(), c.msg, c.wParam, c.lParam);
        // Guards back(), which is undefined on an empty vector.
        ASSERT_FALSE(g_log.empty());
        // Looks at the last entry only, so anything logged earlier during the same send does not
        // matter.
        EXPECT_EQ(g_log.back(), c.expected);
    }
}

// A pure move reaches the window's procedure once. When position and size change in one call,
// WM_MOVE is kept from the procedure.
TEST_F(TSubCore, MoveWithChangeOfSizeIsConsumed) {
    raii::Window wnd(MakeWindow());
    AttachProbe(wnd.get(), 1, "a");
    // Creating the window already sends a WM_MOVE, so the count starts afresh here.
    g_procMoves = 0;
    ::SetWindowPos(wnd.get(), nullptr, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(g_procMoves, 1);
    g_procMoves = 0;
    ::SetWindowPos(wnd.get(), nullptr, 5, 5, 120, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(g_procMoves, 0);
    EXPECT_EQ(::SendMessageW(wnd.get(), WM_MOVE, 0, 0), 0);  // same size as last seen: passes on
}

TEST_F(TSubCore, PaintAnswerOfTheWindowDecidesWhatTheChainPaints) {
    struct Case {
        LRESULT answer;
        std::vector<std::string> draws;
    };
    // Answer 1 leaves out the non-client drawing, 2 the client drawing and 3 both. Answer 4 also
    // stops both, so it is not enough to test the two low bits.
    const Case cases[] = {
        {0, {"drawnc", "drawc"}}, {1, {"drawc"}}, {2, {"drawnc"}}, {3, {}}, {4, {}},
    };
    // The border gives the window a non-client area beside its client area.
    raii::Window wnd(MakeWindow(WS_POPUP | WS_VISIBLE | WS_BORDER));
    AttachProbe(wnd.get(), 1, "a");
    RECT area = WindowRectInClient(wnd.get());
    // The area is in client coordinates and can start below zero because of the border, so the
    // surface size is taken from the differences.
    raii::SurfaceDc target(CreateSurfaceDC(nullptr, area.right - area.left, area.bottom - area.top));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        g_log.clear();
        g_procPaintAnswer = c.answer;
        // May live on the stack because SendMessageW returns only after the message has been
        // handled.
        TPaintRequest request = {area, target.get(), 0, 0};
        // The window's answer also goes back to the sender unchanged.
        EXPECT_EQ(::SendMessageW(wnd.get(), TM_PAINTTODC, 0, reinterpret_cast<LPARAM>(&request)), c.answer);
        EXPECT_EQ(g_log, c.draws);
    }
}

TEST_F(TSubCore, MouseStateFollowsTrackingHoverAndLeave) {
    struct Step {
        UINT msg;
        BOOL trackingClient, trackingNonClient, hovering, leftDown;
    };
    // The steps build on each other on one window, so their order matters. A hover ends client
    // tracking and the next move starts it again, while hovering stays set until WM_MOUSELEAVE.
    // That leave also clears non-client tracking, as the seventh step shows.
    const Step steps[] = {
        {WM_MOUSEMOVE, 1, 0, 0, 0},    {WM_MOUSEHOVER, 0, 0, 1, 0},   {WM_MOUSEMOVE, 1, 0, 1, 0},
        {WM_LBUTTONDOWN, 1, 0, 1, 1},  {WM_LBUTTONUP, 1, 0, 1, 0},    {WM_NCMOUSEMOVE, 1, 1, 1, 0},
        {WM_MOUSELEAVE, 0, 0, 0, 0},   {WM_NCMOUSEMOVE, 0, 1, 0, 0},  {WM_NCMOUSELEAVE, 0, 0, 0, 0},
    };
    raii::Window wnd(MakeWindow());
    Probe* p = AttachProbe(wnd.get(), 1, "a");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.msg);
        ::SendMessageW(wnd.get(), s.msg, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(p->trackingClient, s.trackingClient);
        EXPECT_EQ(p->trackingNonClient, s.trackingNonClient);
        EXPECT_EQ(p->hovering, s.hovering);
        EXPECT_EQ(p->leftDown, s.leftDown);
    }
}

// A click gives a window the focus, and with it the activation of its root, unless that root never takes the
// activation: then the focus and the activation stay where they are.
TEST_F(TSubCore, AClickFocusesTheWindowUnlessItsRootNeverTakesTheActivation) {
    raii::Window other(MakeWindow());
    for (const bool noActivate : {false, true}) {
        SCOPED_TRACE(noActivate ? "no activation" : "activation");
        raii::Window root(::CreateWindowExW(noActivate ? WS_EX_NOACTIVATE : 0, CoreTestClass(), L"",
                                            WS_POPUP | WS_VISIBLE, 300, 10, 200, 100, nullptr, nullptr,
                                            ::GetModuleHandleW(nullptr), nullptr));
        // Not wrapped, since destroying root destroys its children too.
        HWND child = ::CreateWindowExW(0, CoreTestClass(), L"", WS_CHILD | WS_VISIBLE, 5, 5, 50, 30, root.get(),
                                       nullptr, ::GetModuleHandleW(nullptr), nullptr);
        // Only the child is subclassed. The button messages are sent directly and not made by real
        // input, so the system's own click activation plays no part.
        AttachProbe(child, 1, "child");
        ::SetActiveWindow(other.get());
        ::SetFocus(other.get());
        // Without this starting point, the expectation that the focus stays on other would prove
        // nothing.
        ASSERT_EQ(other.get(), ::GetFocus());
        ::SendMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::SendMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        // The child takes the focus, but the activation checked next belongs to its top-level
        // root.
        EXPECT_EQ(noActivate ? other.get() : child, ::GetFocus());
        EXPECT_EQ(noActivate ? other.get() : root.get(), ::GetActiveWindow());
    }
}

TEST_F(TSubCore, CreateMakesTheWindowAndAttaches) {
    auto* p = new Probe(1, "made");
    ASSERT_TRUE(p->Create(L"made", 0, WS_POPUP, 0, 0, 40, 30, nullptr, L"CoreCreatedWnd"));
    // Create leaves the new window in hwnd. The wrapper takes over the window, and the chain owns
    // p.
    raii::Window wnd(p->hwnd);
    EXPECT_EQ(FindSub(wnd.get(), 1), p);
    wchar_t name[32] = {};
    ::GetWindowTextW(wnd.get(), name, 32);
    EXPECT_STREQ(name, L"made");
    // Destroying the window deletes p, which the live count confirms before the next probe is
    // made.
    wnd.reset();
    EXPECT_EQ(g_live, 0);
    // May stand on the stack only because Create is expected to fail: an attached object would be
    // deleted by its chain.
    Probe orphan(2, "orphan");
    EXPECT_FALSE(orphan.Create(L"", 0, WS_CHILD, 0, 0, 10, 10, nullptr, L"CoreCreatedWnd"));  // child without parent
    EXPECT_EQ(orphan.hwnd, nullptr);
}

// ---- attaching by class name, creation hook and behaviour bits ----

TSub* NewSkinProbe() { return new Probe(SUB_SKIN, "skin"); }

TEST_F(TSubCore, CreationHookSkinsWindowsOfRegisteredModulesOnly) {
    ASSERT_TRUE(BindSkin(L"Button", NewSkinProbe));
    ASSERT_TRUE(BindSkin(L"TView", NewSkinProbe));  // the dialog-type row
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"tview";  // matched whatever its case
    ASSERT_TRUE(::RegisterClassExW(&wc));
    // Once this has run, matching windows get their skin during creation, with no further call
    // from the test.
    ASSERT_TRUE(TSubApp(nullptr));

    struct Case {
        const wchar_t* cls;
        // Passed to CreateWindowExW as the instance. The two Button rows differ only in this
        // value: the executable's module is skinned, user32's is not.
        HINSTANCE module;
        bool skinned;
    };
    const Case cases[] = {
        {L"Button", ::GetModuleHandleW(nullptr), true},
        {L"Button", ::GetModuleHandleW(L"user32.dll"), false},
        {L"tview", ::GetModuleHandleW(nullptr), true},
        {L"CoreTestWnd", ::GetModuleHandleW(nullptr), false},  // class not in the table
    };
    // The last row names this class directly, so it has to be registered before the loop.
    CoreTestClass();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cls << " " << c.skinned);
        const int live = g_live;
        raii::Window wnd(::CreateWindowExW(0, c.cls, L"x", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, c.module, nullptr));
        ASSERT_TRUE(wnd);
        EXPECT_EQ(FindSub(wnd.get(), SUB_SKIN) != nullptr, c.skinned);
        // A skinned window gets the compositor along with its skin object, and an unskinned one
        // gets neither.
        EXPECT_EQ(FindSub(wnd.get(), SUB_HDC) != nullptr, c.skinned);
        // Grows by one although two objects are attached, because the compositor is not a Probe.
        EXPECT_EQ(g_live, live + (c.skinned ? 1 : 0));
        wnd.reset();
        EXPECT_EQ(g_live, live);
    }
    // The bindings and the hook would outlast this test and could skin windows of later ones, so
    // they are removed here.
    BindSkin(L"Button", nullptr);
    BindSkin(L"TView", nullptr);
    ExitSubclassing();
}

TEST_F(TSubCore, SkinningTwiceAddsNothing) {
    // Bound as "BUTTON", created as "button" and released as "Button": the spelling differs on
    // purpose, as case does not count.
    ASSERT_TRUE(BindSkin(L"BUTTON", NewSkinProbe));
    raii::Window wnd(::CreateWindowExW(0, L"button", L"x", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr));
    // The first call attaches the skin and the compositor and returns 1. The second finds them
    // there and returns 0, leaving 2 objects in the chain, one of them a Probe.
    EXPECT_EQ(TSubWnd(wnd.get()), 1);
    EXPECT_EQ(TSubWnd(wnd.get()), 0);
    EXPECT_EQ(ChainSize(wnd.get()), 2u);
    EXPECT_EQ(g_live, 1);
    EXPECT_EQ(TSubWnd(nullptr), 0);
    BindSkin(L"Button", nullptr);
}

TEST_F(TSubCore, AddTypeBit2AttachesOneCompositor) {
    raii::Window wnd(MakeWindow());
    EXPECT_EQ(TSubWndAddType(wnd.get(), SUB_HDC), 1);
    TSub* hdc = FindSub(wnd.get(), SUB_HDC);
    ASSERT_NE(hdc, nullptr);
    EXPECT_NE(dynamic_cast<TSubHdc*>(hdc), nullptr);
    // The compositor is already there, so the call still answers 1 but adds nothing; the extra bit
    // attaches no object either.
    EXPECT_EQ(TSubWndAddType(wnd.get(), SUB_HDC | 0x10000), 1);
    EXPECT_EQ(ChainSize(wnd.get()), 1u);
    EXPECT_EQ(FindSub(wnd.get(), SUB_HDC), hdc);
    // The compositor does not count as the window's last attached object; a plain object does.
    EXPECT_EQ(LastAttachedSub(wnd.get()), nullptr);
    // Bit 1 adds a plain object under SUB_SKIN while the existing compositor is kept, so the chain
    // grows from 1 to 2.
    EXPECT_EQ(TSubWndAddType(wnd.get(), 1 | SUB_HDC), 1);
    EXPECT_EQ(ChainSize(wnd.get()), 2u);
    EXPECT_EQ(LastAttachedSub(wnd.get()), FindSub(wnd.get(), SUB_SKIN));
}

}  // namespace
