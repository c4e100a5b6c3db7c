// The theme setters are exported from Vantle.dll by ordinal.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ProgramDir.h"

namespace {

// Loads Vantle.dll and looks its exports up by number, checking also that two function names
// cannot be found that way. The font setter is then called once through a cast pointer. Each test
// stops if the load fails, since the lookups after it need the module handle.
TEST(AppThemeExportsTest, TheFourSettersHaveTheirOrdinals) {
    std::wstring path = ProgramDirFile(L"Vantle.dll");
    HMODULE module = ::LoadLibraryW(path.c_str());
    ASSERT_TRUE(module != nullptr) << "error " << ::GetLastError();
    // MAKEINTRESOURCEA puts the number into the pointer argument itself, which makes
    // GetProcAddress search by ordinal instead of by name.
    for (WORD ordinal = 1500; ordinal <= 1503; ++ordinal)
        EXPECT_TRUE(::GetProcAddress(module, MAKEINTRESOURCEA(ordinal)) != nullptr) << ordinal;
    auto setFont = reinterpret_cast<void (*)(const wchar_t*, BOOL)>(
        reinterpret_cast<void*>(::GetProcAddress(module, MAKEINTRESOURCEA(1503))));
    ASSERT_TRUE(setFont);
    setFont(nullptr, TRUE);  // a null face is taken as no face
    EXPECT_TRUE(::GetProcAddress(module, "TSetAppColor") == nullptr);
    ::FreeLibrary(module);
}

}  // namespace

namespace {

TEST(DrawObjectExportsTest, TheDrawingObjectAndShadowExportsHaveTheirOrdinals) {
    std::wstring path = ProgramDirFile(L"Vantle.dll");
    HMODULE module = ::LoadLibraryW(path.c_str());
    ASSERT_TRUE(module != nullptr) << "error " << ::GetLastError();
    for (WORD ordinal = 1600; ordinal <= 1614; ++ordinal)
        EXPECT_TRUE(::GetProcAddress(module, MAKEINTRESOURCEA(ordinal)) != nullptr) << ordinal;
    // Ordinal 17 lies outside the run from 1600 to 1614, so it needs its own check.
    EXPECT_TRUE(::GetProcAddress(module, MAKEINTRESOURCEA(17)) != nullptr);
    EXPECT_TRUE(::GetProcAddress(module, "TCtrlBkColor") == nullptr);  // by ordinal only
    ::FreeLibrary(module);
}

}  // namespace
