// Vantle.dll loads and offers its exports by ordinal.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ProgramDir.h"

namespace {

// The fixture loads the library afresh for each test and frees it afterwards, and At turns an
// ordinal into an untyped address. The tests first check which ordinals resolve, then cast some
// addresses to function types and call them with real windows and a real drawing surface. Each
// cast must repeat the export's exact signature, since nothing checks it at compile or load time.
std::wstring DllPath() { return ProgramDirFile(L"Vantle.dll"); }

class VantleDll : public testing::Test {
protected:
    void SetUp() override {
        module_ = ::LoadLibraryW(DllPath().c_str());
        ASSERT_TRUE(module_ != nullptr) << "error " << ::GetLastError();
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp has failed, and the handle is null then.
        if (module_) ::FreeLibrary(module_);
    }
    void* At(WORD ordinal) {
        return reinterpret_cast<void*>(::GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)));
    }
    HMODULE module_ = nullptr;
};

TEST_F(VantleDll, WindowAndSystemUtilitiesAreExportedByOrdinal) {
    for (WORD ordinal = 1016; ordinal <= 1026; ++ordinal) EXPECT_TRUE(At(ordinal) != nullptr) << ordinal;
    EXPECT_TRUE(At(1000) != nullptr);
    // An ordinal outside the table has to fail, which shows that a non-null result above means
    // something.
    EXPECT_TRUE(At(64000) == nullptr);
    // Exported without names: the program can only import them by number.
    EXPECT_TRUE(reinterpret_cast<void*>(::GetProcAddress(module_, "TGetRoot")) == nullptr);
}

TEST_F(VantleDll, ExportsAnswerThroughTheirOrdinals) {
    auto version = reinterpret_cast<int (*)()>(At(1000));
    ASSERT_TRUE(version);
    EXPECT_EQ(1, version());

    HWND top = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND child = ::CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
    auto isChild = reinterpret_cast<BOOL (*)(HWND)>(At(1016));
    auto getRoot = reinterpret_cast<HWND (*)(HWND)>(At(1018));
    ASSERT_TRUE(isChild && getRoot);
    EXPECT_TRUE(isChild(child));
    // The child's root is its top-level parent; destroying that parent below destroys the child
    // too.
    EXPECT_EQ(top, getRoot(child));
    ::DestroyWindow(top);

    auto getRect = reinterpret_cast<RECT* (*)(RECT*, RECT, RECT, double, double, int)>(At(1023));
    ASSERT_TRUE(getRect);
    RECT out;
    // The result comes back through the first argument. The 50 x 40 rectangle is expected at the
    // left edge of the first one and directly under it, at (100, 130).
    getRect(&out, RECT{100, 100, 200, 130}, RECT{0, 0, 50, 40}, 0.0, 1.0, 1);
    EXPECT_EQ(100, out.left);
    EXPECT_EQ(130, out.top);
}

// The text exports make their drawing surface at their first call, after the library has loaded.
TEST_F(VantleDll, TextExportsMeasureAndDrawThroughTheirOrdinals) {
    auto sizeOf = reinterpret_cast<SIZE* (*)(SIZE*, HWND, const wchar_t*)>(At(1700));
    auto heightOf = reinterpret_cast<int (*)(HWND, const wchar_t*, int, double, BOOL)>(At(1701));
    auto draw = reinterpret_cast<int (*)(HWND, HDC, const wchar_t*, int, int, int, int, DWORD, double, int, int)>(
        At(1702));
    auto createSurface = reinterpret_cast<HDC (*)(HWND, int, int, DWORD)>(At(1401));
    auto deleteSurface = reinterpret_cast<void (*)(HDC)>(At(1413));
    ASSERT_TRUE(sizeOf && heightOf && draw && createSurface && deleteSurface);
    SIZE s = {};
    ASSERT_EQ(&s, sizeOf(&s, nullptr, L"日记"));
    EXPECT_GT(s.cx, 0);
    EXPECT_GT(s.cy, 0);
    // The line break splits the text in two, and a width of 200 is expected to cause no further
    // wrapping, so the height is exactly twice that of one line.
    EXPECT_EQ(2 * s.cy, heightOf(nullptr, L"日记\r\n日记", 200, 1.0, FALSE));
    HDC surface = createSurface(nullptr, 60, 40, 0);
    ASSERT_TRUE(surface);
    draw(nullptr, surface, L"日记", 0, 0, 60, 40, 0xFF000000, 1.0, 1, 1);
    BITMAP bm = {};
    ::GetObjectW(::GetCurrentObject(surface, OBJ_BITMAP), sizeof(bm), &bm);
    ASSERT_TRUE(bm.bmBits);
    int inked = 0;
    // The surface was created with colour 0, so a non-zero alpha byte marks a pixel the text
    // touched. 32-bit rows have no padding, so 60 * 40 pixels can be walked as one array.
    for (int i = 0; i < 60 * 40; ++i) inked += (static_cast<const DWORD*>(bm.bmBits)[i] >> 24) != 0;
    EXPECT_GT(inked, 10);
    // The bits belong to the surface's bitmap, so the counting has to come before this call.
    deleteSurface(surface);
}

}  // namespace
