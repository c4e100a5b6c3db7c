// Vantle.dll loads and offers its exports by ordinal.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ProgramDir.h"

namespace {

std::wstring DllPath() { return ProgramDirFile(L"Vantle.dll"); }

class VantleDll : public testing::Test {
protected:
    void SetUp() override {
        module_ = ::LoadLibraryW(DllPath().c_str());
        ASSERT_TRUE(module_ != nullptr) << "error " << ::GetLastError();
    }
    void TearDown() override {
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
    EXPECT_EQ(top, getRoot(child));
    ::DestroyWindow(top);

    auto getRect = reinterpret_cast<RECT* (*)(RECT*, RECT, RECT, double, double, int)>(At(1023));
    ASSERT_TRUE(getRect);
    RECT out;
    getRect(&out, RECT{100, 100, 200, 130}, RECT{0, 0, 50, 40}, 0.0, 1.0, 1);
    EXPECT_EQ(100, out.left);
    EXPECT_EQ(130, out.top);
}

}  // namespace
