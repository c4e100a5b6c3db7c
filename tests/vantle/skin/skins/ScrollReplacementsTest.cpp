// The scroll-bar replacements: in force in every module while installed (modules loaded later too),
// answering as the system does for windows without a skin, and gone again after removal or when Vantle.dll
// is unloaded.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ProgramDir.h"
#include "Module.h"
#include "Raii.h"
#include "ScrollReplacements.h"
#include "TSub.h"
#include "TWnd.h"

namespace {

using GetPosFn = int(WINAPI*)(HWND, int);

// Each read of an import slot or call through it in its own out-of-line function that the
// compiler may not analyse across calls (it would reuse an earlier read of the slot).
__attribute__((noinline, noipa)) void* ImportedGetScrollPos() { return reinterpret_cast<void*>(&::GetScrollPos); }
// Taking the address of an imported function reads this module's import slot, so the result tells
// which module a call would reach at that moment.
__attribute__((noinline, noipa)) void* ImportedSetScrollInfo() { return reinterpret_cast<void*>(&::SetScrollInfo); }
__attribute__((noinline, noipa)) int OwnGetScrollPos(HWND w, int bar) { return ::GetScrollPos(w, bar); }
// Returns the position before the call, as SetScrollPos does; FALSE leaves the bar undrawn.
__attribute__((noinline, noipa)) int OwnSetScrollPos(HWND w, int bar, int pos) { return ::SetScrollPos(w, bar, pos, FALSE); }
__attribute__((noinline, noipa)) BOOL OwnGetScrollInfo(HWND w, int bar, SCROLLINFO* si) { return ::GetScrollInfo(w, bar, si); }
// Reaches the scroll functions through comctl32's imports instead of the test's own: for a window
// without flat scroll bars, FlatSB_GetScrollPos passes the call on to GetScrollPos. A missing
// export gives -1, which fails the comparison with 30 instead of calling a null pointer.
__attribute__((noinline, noipa)) int Comctl32GetScrollPos(HWND w, int bar) {
    auto fn = reinterpret_cast<GetPosFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"comctl32.dll"), "FlatSB_GetScrollPos")));
    return fn ? fn(w, bar) : -1;
}

HINSTANCE User32() { return ::GetModuleHandleW(L"user32.dll"); }

class ScrollReplacements : public testing::Test {
protected:
    // comctl32 is loaded first so that GetModuleHandleW finds it in Comctl32GetScrollPos and the
    // install meets it already in the process.
    void SetUp() override {
        ::LoadLibraryW(L"comctl32.dll");
        wnd_ = ::CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_TRUE(wnd_);
        // The system allows positions up to 100 - 10 + 1 = 91 here, so the 20, 30, 40 and 50 used
        // by the tests are kept as given.
        SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 30, 0};
        ::SetScrollInfo(wnd_, SB_VERT, &si, FALSE);
    }
    void TearDown() override {
        // Runs even when a test stopped early, so patched slots do not leak into the next test. It
        // also runs after a test that removed them itself, so a repeated removal must do no harm.
        RemoveScrollReplacements();
        ::DestroyWindow(wnd_);
    }
    // Moves the bar from 30 to 40 and back, so it can be called several times in one test. The two
    // set calls expect the previous positions, 30 and then 40.
    void ExpectSystemAnswers() {
        EXPECT_EQ(30, OwnGetScrollPos(wnd_, SB_VERT));
        EXPECT_EQ(30, Comctl32GetScrollPos(wnd_, SB_VERT));
        SCROLLINFO si = {sizeof(si), SIF_ALL};
        ASSERT_TRUE(OwnGetScrollInfo(wnd_, SB_VERT, &si));
        EXPECT_EQ(100, si.nMax);
        EXPECT_EQ(10u, si.nPage);
        EXPECT_EQ(30, OwnSetScrollPos(wnd_, SB_VERT, 40));
        EXPECT_EQ(40, OwnSetScrollPos(wnd_, SB_VERT, 30));
    }
    HWND wnd_ = nullptr;
};

TEST_F(ScrollReplacements, InstalledInEveryModuleAndPassingThroughForUnskinnedWindows) {
    // Checks the starting state: a slot already patched would make the later comparisons
    // meaningless.
    ASSERT_EQ(User32(), classlib::ModuleOfAddress(ImportedGetScrollPos()));
    ASSERT_TRUE(InstallScrollReplacements());
    EXPECT_TRUE(ScrollReplacementsInstalled());
    // The replacements are linked into the test program, so a patched slot points into the program
    // itself.
    EXPECT_EQ(::GetModuleHandleW(nullptr), classlib::ModuleOfAddress(ImportedGetScrollPos()));
    EXPECT_EQ(::GetModuleHandleW(nullptr), classlib::ModuleOfAddress(ImportedSetScrollInfo()));
    ExpectSystemAnswers();
    EXPECT_TRUE(InstallScrollReplacements());  // a second install changes nothing

    // One removal must undo both installs: they are not counted.
    RemoveScrollReplacements();
    EXPECT_FALSE(ScrollReplacementsInstalled());
    EXPECT_EQ(User32(), classlib::ModuleOfAddress(ImportedGetScrollPos()));
    EXPECT_EQ(User32(), classlib::ModuleOfAddress(ImportedSetScrollInfo()));
    ExpectSystemAnswers();
}

TEST_F(ScrollReplacements, SystemFunctionsWorkWithAndWithoutReplacements) {
    EXPECT_EQ(30, SystemGetScrollPos(wnd_, SB_VERT));
    InstallScrollReplacements();
    EXPECT_EQ(30, SystemGetScrollPos(wnd_, SB_VERT));
    // SetScrollPos returns the old position, 30, while SetScrollInfo below returns the new one,
    // 20.
    EXPECT_EQ(30, SystemSetScrollPos(wnd_, SB_VERT, 50, FALSE));
    SCROLLINFO si = {sizeof(si), SIF_POS};
    // The comma expression stores 20 in nPos and then yields si itself, so its address can be
    // passed. SIF_POS alone leaves the range and page as they were.
    EXPECT_EQ(20, SystemSetScrollInfo(wnd_, SB_VERT, &(si.nPos = 20, si), FALSE));
    ASSERT_TRUE(SystemGetScrollInfo(wnd_, SB_VERT, &si));
    EXPECT_EQ(20, si.nPos);
}

__attribute__((noinline, noipa)) HMODULE LoadCaller() {
    return ::LoadLibraryW(ProgramDirFile(L"ScrollCaller.dll").c_str());
}

template <typename Fn>
Fn Export(HMODULE m, const char* name) {
    // A missing name gives null, which the caller has to check. Nothing verifies that Fn matches
    // the real signature.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(m, name)));
}

// A module loaded after the replacements were installed calls the scroll-bar functions through its own
// import table: a skinned window answers from its skin, another from the system.
TEST_F(ScrollReplacements, ModuleLoadedAfterTheInstallReachesTheSkin) {
    ASSERT_TRUE(InstallScrollReplacements());
    // If the DLL were already loaded, the install would have patched it directly and the path for
    // later loads would go untested.
    ASSERT_EQ(::GetModuleHandleW(L"ScrollCaller.dll"), nullptr);
    HMODULE dll = LoadCaller();
    ASSERT_TRUE(dll);
    using SetInfoFn = int (*)(HWND, int, const SCROLLINFO*);
    using GetPosFn2 = int (*)(HWND, int);
    auto setInfo = Export<SetInfoFn>(dll, "CallerSetScrollInfo");
    auto getPos = Export<GetPosFn2>(dll, "CallerGetScrollPos");
    ASSERT_TRUE(setInfo && getPos);

    raii::Window skinned(::CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VSCROLL, 0, 0, 100, 100, nullptr,
                                           nullptr, nullptr, nullptr));
    ASSERT_TRUE(skinned);
    auto* skin = new TWnd;
    ASSERT_TRUE(skin->Attach(skinned.get(), TSubWndProc));
    const SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 30, 90, 0};
    // The call returns 0 here, not the stored position, so the result is read back through the
    // skin and through getPos.
    EXPECT_EQ(setInfo(skinned.get(), SB_VERT, &si), 0);
    // 100 - 30 = 70, one less than the 71 the system itself would allow.
    EXPECT_EQ(skin->vertical.nPos, 70);  // cut to maximum - page by the skin
    EXPECT_EQ(getPos(skinned.get(), SB_VERT), 70);
    EXPECT_EQ(SystemGetScrollPos(skinned.get(), SB_VERT), 0);  // the system's bar was not touched
    EXPECT_EQ(getPos(wnd_, SB_VERT), 30);

    RemoveScrollReplacements();
    // The same function pointer now gives the system's 0 instead of the skin's 70, so removal also
    // restored the slot of the module loaded later.
    EXPECT_EQ(getPos(skinned.get(), SB_VERT), 0);
    EXPECT_EQ(getPos(wnd_, SB_VERT), 30);
    skinned.reset();
    ::FreeLibrary(dll);
}

TEST_F(ScrollReplacements, LoadingVantleInstallsThemAndUnloadingRemovesThem) {
    std::wstring path = ProgramDirFile(L"Vantle.dll");
    HMODULE vantle = ::LoadLibraryW(path.c_str());
    ASSERT_TRUE(vantle != nullptr);
    // Nothing here calls the install: loading the DLL does it. The slots point into Vantle.dll,
    // not into the copy linked into the test program.
    EXPECT_EQ(vantle, classlib::ModuleOfAddress(ImportedGetScrollPos()));
    EXPECT_EQ(vantle, classlib::ModuleOfAddress(ImportedSetScrollInfo()));
    ExpectSystemAnswers();
    // The slots must be restored before the DLL's code is unmapped; otherwise the next scroll call
    // from any patched module would jump into freed memory. The calls below exercise that.
    ASSERT_TRUE(::FreeLibrary(vantle));
    EXPECT_EQ(User32(), classlib::ModuleOfAddress(ImportedGetScrollPos()));
    EXPECT_EQ(User32(), classlib::ModuleOfAddress(ImportedSetScrollInfo()));
    ExpectSystemAnswers();
}

}  // namespace
