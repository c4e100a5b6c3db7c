// Import patching of the scroll-bar functions: seen by our own calls, by comctl32's and by modules loaded
// later, undone by Remove.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "ImportPatch.h"
#include "ProgramDir.h"

namespace {

using GetScrollPosFn = int(WINAPI*)(HWND, int);
using SetScrollInfoFn = int(WINAPI*)(HWND, int, LPCSCROLLINFO, BOOL);

// Replacement functions have no context argument, so the patches they need are globals, as is the
// one window they answer for. Install redirects import slots in the modules already loaded and
// starts a watch on the loader functions so that later modules are redirected too; Remove puts the
// slots back. The tests tell the two apart by position: the real bars start at 7, while the
// replacement gives 4242 plus the bar number. The last test uses the same mechanism on a live list
// view.
intercept::ImportPatch g_getPos;
intercept::ImportPatch g_setInfo;
HWND g_target = nullptr;
int g_setInfoCalls = 0;

int WINAPI FakeGetScrollPos(HWND wnd, int bar) {
    if (wnd == g_target) return 4242 + bar;
    // The call must go through Original(): a plain GetScrollPos here would use this program's
    // patched slot and come straight back into this function.
    return reinterpret_cast<GetScrollPosFn>(g_getPos.Original())(wnd, bar);
}

int WINAPI FakeSetScrollInfo(HWND wnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    if (wnd == g_target) {
        ++g_setInfoCalls;
        // The real function isn't called, so the bar keeps its old position; a later test relies
        // on this.
        return 0;
    }
    return reinterpret_cast<SetScrollInfoFn>(g_setInfo.Original())(wnd, bar, info, redraw);
}

// Each call in its own out-of-line function, so that no import pointer is reused across a patch.
__attribute__((noinline, noipa)) int OwnGetScrollPos(HWND wnd, int bar) { return ::GetScrollPos(wnd, bar); }
// SetScrollPos is not patched. It returns the position before the change, which lets a test read
// the real bar while GetScrollPos is replaced.
__attribute__((noinline, noipa)) int OwnSetScrollPos(HWND wnd, int bar, int pos) { return ::SetScrollPos(wnd, bar, pos, FALSE); }

// comctl32 forwards its flat scroll-bar call to user32's GetScrollPos through its own import table.
__attribute__((noinline, noipa)) int Comctl32GetScrollPos(HWND wnd, int bar) {
    // Needs comctl32 to be loaded, which SetUp sees to; -1 can't be confused with a position used
    // here.
    HMODULE comctl = ::GetModuleHandleW(L"comctl32.dll");
    auto fn = reinterpret_cast<GetScrollPosFn>(
        reinterpret_cast<void*>(::GetProcAddress(comctl, "FlatSB_GetScrollPos")));
    return fn ? fn(wnd, bar) : -1;
}

// Each test gets two windows with equal vertical bars, one the replacement answers for and one
// that has to reach the system.
class ImportPatchTest : public testing::Test {
protected:
    void SetUp() override {
        ::LoadLibraryW(L"comctl32.dll");
        g_target = ::CreateWindowExW(0, L"Static", L"", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 0, 0, 200, 200,
                                     nullptr, nullptr, nullptr, nullptr);
        other_ = ::CreateWindowExW(0, L"Static", L"", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, 0, 200, 200, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_TRUE(g_target && other_);
        // The bar runs from 0 to 100 and stands at 7.
        SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_POS, 0, 100, 0, 7, 0};
        ::SetScrollInfo(g_target, SB_VERT, &si, FALSE);
        ::SetScrollInfo(other_, SB_VERT, &si, FALSE);
        g_setInfoCalls = 0;
    }
    void TearDown() override {
        // Patches change the whole process, so they are taken out here even when a test stopped
        // early. Tests that removed theirs already call Remove a second time, which therefore has
        // to be harmless.
        g_getPos.Remove();
        g_setInfo.Remove();
        ::DestroyWindow(g_target);
        ::DestroyWindow(other_);
        g_target = nullptr;
    }
    HWND other_ = nullptr;
};

TEST_F(ImportPatchTest, ReplacementAnswersOwnAndComctl32CallsUntilRemoved) {
    // The unpatched answers are checked first, so that a later change can only come from the
    // patch.
    ASSERT_EQ(7, OwnGetScrollPos(g_target, SB_VERT));
    ASSERT_EQ(7, Comctl32GetScrollPos(g_target, SB_VERT));

    ASSERT_TRUE(g_getPos.Install("user32.dll", "GetScrollPos", reinterpret_cast<void*>(&FakeGetScrollPos)));
    EXPECT_GE(g_getPos.PatchedSlots(), 2u);  // at least this program and comctl32
    EXPECT_EQ(4242 + SB_VERT, OwnGetScrollPos(g_target, SB_VERT));
    // SB_HORZ is 0, so this gives 4242, where the vertical bar gives 4243: the bar argument
    // arrives unchanged.
    EXPECT_EQ(4242 + SB_HORZ, Comctl32GetScrollPos(g_target, SB_HORZ));
    // Other windows reach the system's function through the saved original.
    EXPECT_EQ(7, OwnGetScrollPos(other_, SB_VERT));
    EXPECT_EQ(7, Comctl32GetScrollPos(other_, SB_VERT));

    g_getPos.Remove();
    EXPECT_FALSE(g_getPos.Installed());
    EXPECT_EQ(7, OwnGetScrollPos(g_target, SB_VERT));
    EXPECT_EQ(7, Comctl32GetScrollPos(g_target, SB_VERT));
}

TEST_F(ImportPatchTest, SecondInstallIsRefusedAndUnknownFunctionsFail) {
    ASSERT_TRUE(g_getPos.Install("user32.dll", "GetScrollPos", reinterpret_cast<void*>(&FakeGetScrollPos)));
    // The refusal must keep the first patch and its saved original. Taking the slots' present
    // content as the original would make the replacement call itself.
    EXPECT_FALSE(g_getPos.Install("user32.dll", "GetScrollPos", reinterpret_cast<void*>(&FakeGetScrollPos)));
    EXPECT_EQ(4242 + SB_VERT, OwnGetScrollPos(g_target, SB_VERT));

    intercept::ImportPatch missing;
    // A missing function and a missing module both fail and leave the object uninstalled.
    EXPECT_FALSE(missing.Install("user32.dll", "NoSuchFunctionAnywhere", reinterpret_cast<void*>(&FakeGetScrollPos)));
    EXPECT_FALSE(missing.Install("nosuchmodule.dll", "GetScrollPos", reinterpret_cast<void*>(&FakeGetScrollPos)));
    EXPECT_FALSE(missing.Installed());
}

TEST_F(ImportPatchTest, TwoPatchesAreIndependent) {
    ASSERT_TRUE(g_getPos.Install("user32.dll", "GetScrollPos", reinterpret_cast<void*>(&FakeGetScrollPos)));
    ASSERT_TRUE(g_setInfo.Install("user32.dll", "SetScrollInfo", reinterpret_cast<void*>(&FakeSetScrollInfo)));

    SCROLLINFO si = {sizeof(si), SIF_POS, 0, 0, 0, 50, 0};
    // The replacement's 0 comes back and not 50, the position the real function returns for the
    // other window.
    EXPECT_EQ(0, ::SetScrollInfo(g_target, SB_VERT, &si, FALSE));
    EXPECT_EQ(1, g_setInfoCalls);
    EXPECT_EQ(50, ::SetScrollInfo(other_, SB_VERT, &si, FALSE));

    g_setInfo.Remove();
    EXPECT_EQ(4242 + SB_VERT, OwnGetScrollPos(g_target, SB_VERT));  // still patched
    // A previous position of 7 shows that the 50 never reached the real bar.
    EXPECT_EQ(7, OwnSetScrollPos(g_target, SB_VERT, 20));          // the real bar kept its position
    g_getPos.Remove();
    // The 20 was set while the patch stood and shows only now that the real function is called
    // again.
    EXPECT_EQ(20, OwnGetScrollPos(g_target, SB_VERT));
}

// A module loaded after the patch was installed, through each of the loader functions, and its removal.
using CallerGetPosFn = int (*)(HWND, int);
using CallerImportFn = void* (*)();

// The helper DLL is expected next to the test program; it imports the scroll-bar functions itself
// and exports wrappers around them.
std::wstring CallerPath() { return ProgramDirFile(L"ScrollCaller.dll"); }

enum class Loader { A, W, ExA, ExW };

// Through this module's import slots, out of line so that a slot is read at the call.
__attribute__((noinline, noipa)) HMODULE LoadThrough(Loader how, const std::wstring& path) {
    const std::string narrow(path.begin(), path.end());  // the build folder's name is plain ASCII
    switch (how) {
    case Loader::A: return ::LoadLibraryA(narrow.c_str());
    case Loader::W: return ::LoadLibraryW(path.c_str());
    case Loader::ExA: return ::LoadLibraryExA(narrow.c_str(), nullptr, 0);
    case Loader::ExW: return ::LoadLibraryExW(path.c_str(), nullptr, 0);
    }
    return nullptr;
}
// The address comes from this program's import slot, so the module that holds it tells whether the
// slot is patched: the system's before, this program while loads are watched.
__attribute__((noinline, noipa)) void* ImportedLoadLibraryW() { return reinterpret_cast<void*>(&::LoadLibraryW); }

// The reference count is left alone. A counted lookup would keep ScrollCaller.dll loaded after
// FreeLibrary, and the next round would not get a fresh module. An address outside any module
// gives null.
HMODULE ModuleOf(const void* address) {
    HMODULE m = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCWSTR>(address), &m);
    return m;
}

template <typename Fn>
Fn Export(HMODULE m, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(m, name)));
}

TEST_F(ImportPatchTest, ModulesLoadedLaterGetThePatchThroughEveryLoaderFunctionUntilRemoved) {
    const std::wstring path = CallerPath();
    const HMODULE self = ::GetModuleHandleW(nullptr);
    // This must hold before Install, or the check after it would prove nothing.
    ASSERT_NE(ModuleOf(ImportedLoadLibraryW()), self);
    EXPECT_FALSE(intercept::WatchingLoads());
    ASSERT_TRUE(g_getPos.Install("user32.dll", "GetScrollPos", reinterpret_cast<void*>(&FakeGetScrollPos)));
    EXPECT_TRUE(intercept::WatchingLoads());
    EXPECT_EQ(ModuleOf(ImportedLoadLibraryW()), self);  // the loader functions are watched

    const struct {
        const char* name;
        Loader how;
    } loaders[] = {{"LoadLibraryA", Loader::A}, {"LoadLibraryW", Loader::W}, {"LoadLibraryExA", Loader::ExA},
                   {"LoadLibraryExW", Loader::ExW}};
    for (const auto& l : loaders) {
        SCOPED_TRACE(l.name);
        // A DLL that is still loaded would only get a higher count and keep its old slots, so the
        // load would not test the watch.
        ASSERT_EQ(::GetModuleHandleW(L"ScrollCaller.dll"), nullptr);  // loaded afresh each time
        HMODULE dll = LoadThrough(l.how, path);
        ASSERT_TRUE(dll);
        auto get = Export<CallerGetPosFn>(dll, "CallerGetScrollPos");
        ASSERT_TRUE(get);
        // The DLL calls through its own import table, which did not exist when the patch was
        // installed.
        EXPECT_EQ(get(g_target, SB_VERT), 4242 + SB_VERT);
        EXPECT_EQ(get(other_, SB_VERT), 7);  // others reach the system through the saved original
        ASSERT_TRUE(::FreeLibrary(dll));
    }

    // A module loaded while the patch stands gets the system's function back at the removal, and so do the
    // loader functions; a module loaded afterwards is left as the loader made it.
    HMODULE dll = LoadThrough(Loader::W, path);
    ASSERT_TRUE(dll);
    auto get = Export<CallerGetPosFn>(dll, "CallerGetScrollPos");
    auto imported = Export<CallerImportFn>(dll, "CallerImportedGetScrollPos");
    ASSERT_TRUE(get && imported);
    // The DLL's slot holds the replacement, whose address lies in this program.
    EXPECT_EQ(ModuleOf(imported()), self);
    // The DLL stays loaded across the removal, so slots patched after Install have to be restored
    // as well as those patched by it.
    g_getPos.Remove();
    EXPECT_FALSE(intercept::WatchingLoads());
    EXPECT_EQ(get(g_target, SB_VERT), 7);
    EXPECT_EQ(ModuleOf(imported()), ::GetModuleHandleW(L"user32.dll"));
    EXPECT_NE(ModuleOf(ImportedLoadLibraryW()), self);
    ASSERT_TRUE(::FreeLibrary(dll));
    // The fresh copy has a new import table, and with the watch gone nothing redirects it.
    dll = LoadThrough(Loader::W, path);
    ASSERT_TRUE(dll);
    EXPECT_EQ(Export<CallerGetPosFn>(dll, "CallerGetScrollPos")(g_target, SB_VERT), 7);
    ::FreeLibrary(dll);
}

TEST_F(ImportPatchTest, EveryPatchReachesALaterModuleAndTheLoaderStaysWatchedUntilTheLast) {
    ASSERT_TRUE(g_getPos.Install("user32.dll", "GetScrollPos", reinterpret_cast<void*>(&FakeGetScrollPos)));
    ASSERT_TRUE(g_setInfo.Install("user32.dll", "SetScrollInfo", reinterpret_cast<void*>(&FakeSetScrollInfo)));
    // One of two patches goes, so the watch must stay for the other; the patch is then installed
    // again to show that a removed object can be reused.
    g_getPos.Remove();
    EXPECT_TRUE(intercept::WatchingLoads());
    ASSERT_TRUE(g_getPos.Install("user32.dll", "GetScrollPos", reinterpret_cast<void*>(&FakeGetScrollPos)));
    HMODULE dll = LoadThrough(Loader::ExW, CallerPath());
    ASSERT_TRUE(dll);
    using SetInfoFn = int (*)(HWND, int, const SCROLLINFO*);
    SCROLLINFO si = {sizeof(si), SIF_POS, 0, 0, 0, 50, 0};
    EXPECT_EQ(Export<SetInfoFn>(dll, "CallerSetScrollInfo")(g_target, SB_VERT, &si), 0);
    // The count shows that the call from the DLL reached the replacement and did not merely return
    // 0.
    EXPECT_EQ(g_setInfoCalls, 1);
    EXPECT_EQ(Export<CallerGetPosFn>(dll, "CallerGetScrollPos")(g_target, SB_VERT), 4242 + SB_VERT);
    g_setInfo.Remove();
    // The order of removal is now the reverse of the first one, and again the patch that is left
    // keeps the watch alive.
    EXPECT_TRUE(intercept::WatchingLoads());
    g_getPos.Remove();
    EXPECT_FALSE(intercept::WatchingLoads());
    // The DLL is still loaded, so its slot must have been restored by the last removal.
    EXPECT_EQ(Export<CallerGetPosFn>(dll, "CallerGetScrollPos")(g_target, SB_VERT), 7);
    ::FreeLibrary(dll);
}

}  // namespace

namespace {

using GetScrollInfoFn = BOOL(WINAPI*)(HWND, int, LPSCROLLINFO);
// This patch is separate from the fixture's, so the test using it has to remove it itself.
intercept::ImportPatch g_getInfo;
HWND g_list = nullptr;

// Only the fields asked for in fMask are written, as the caller expects of the real function;
// range and page are left untouched. A null info goes on to the system even for the list.
BOOL WINAPI FakeGetScrollInfo(HWND wnd, int bar, LPSCROLLINFO info) {
    if (wnd == g_list && info) {
        if (info->fMask & SIF_POS) info->nPos = 3;
        if (info->fMask & SIF_TRACKPOS) info->nTrackPos = 3;
        return TRUE;
    }
    return reinterpret_cast<GetScrollInfoFn>(g_getInfo.Original())(wnd, bar, info);
}

// A list view in report view reads its top row from its own vertical scroll position.
TEST(ImportPatchControl, ListViewTopIndexFollowsThePatchedScrollInfo) {
    HMODULE comctl = ::LoadLibraryW(L"comctl32.dll");
    ASSERT_TRUE(comctl);
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    auto init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(::GetProcAddress(comctl, "InitCommonControlsEx")));
    ASSERT_TRUE(init);
    // The list view class must be registered before a window of it can be created.
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    init(&icc);
    g_list = ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT, 0, 0, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_TRUE(g_list);
    LVCOLUMNW col = {LVCF_WIDTH, 0, 100};
    ::SendMessageW(g_list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    // Fifty rows are far more than 100 pixels can show, so the list has something to scroll.
    for (int i = 0; i < 50; ++i) {
        LVITEMW item = {LVIF_TEXT, i};
        item.pszText = const_cast<wchar_t*>(L"row");
        ::SendMessageW(g_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Nothing has been scrolled, so the real top row is 0.
    EXPECT_EQ(0, ::SendMessageW(g_list, LVM_GETTOPINDEX, 0, 0));
    ASSERT_TRUE(g_getInfo.Install("user32.dll", "GetScrollInfo", reinterpret_cast<void*>(&FakeGetScrollInfo)));
    // The control asks for its position through comctl32's patched slot and reports row 3, though
    // neither list nor bar has moved.
    EXPECT_EQ(3, ::SendMessageW(g_list, LVM_GETTOPINDEX, 0, 0));
    g_getInfo.Remove();
    // Back at 0 without any scrolling, which shows that the 3 was never stored in the control.
    EXPECT_EQ(0, ::SendMessageW(g_list, LVM_GETTOPINDEX, 0, 0));
    ::DestroyWindow(g_list);
    g_list = nullptr;
}

}  // namespace
