// The theme setters are exported from Vantle.dll by ordinal.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Both tests turn the build's program directory into a Windows path, load the library from it,
// look up runs of ordinals and free the module at the end. The loops use EXPECT, so one run
// reports every missing ordinal by its number.
TEST(AppThemeExportsTest, TheFourSettersHaveTheirOrdinals) {
    std::string unix = PENWELL_PROGRAM_DIR "/Vantle.dll";
    std::wstring path = L"Z:";
    // Turns /a/b into Z:\a\b. Going through unsigned char keeps a byte such as 0xE9 at 0x00E9,
    // where a signed char would widen to 0xFFE9.
    for (char ch : unix) path += ch == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(ch));
    HMODULE module = ::LoadLibraryW(path.c_str());
    ASSERT_TRUE(module != nullptr) << "error " << ::GetLastError();
    for (WORD ordinal = 1500; ordinal <= 1503; ++ordinal)
        EXPECT_TRUE(::GetProcAddress(module, MAKEINTRESOURCEA(ordinal)) != nullptr) << ordinal;
    // GetProcAddress gives no type, so this signature has to match the export's own.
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
    std::string unix = PENWELL_PROGRAM_DIR "/Vantle.dll";
    std::wstring path = L"Z:";
    for (char ch : unix) path += ch == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(ch));
    HMODULE module = ::LoadLibraryW(path.c_str());
    ASSERT_TRUE(module != nullptr) << "error " << ::GetLastError();
    for (WORD ordinal = 1600; ordinal <= 1614; ++ordinal)
        EXPECT_TRUE(::GetProcAddress(module, MAKEINTRESOURCEA(ordinal)) != nullptr) << ordinal;
    // Ordinal 17 lies outside the run above, so it needs its own lookup.
    EXPECT_TRUE(::GetProcAddress(module, MAKEINTRESOURCEA(17)) != nullptr);
    EXPECT_TRUE(::GetProcAddress(module, "TCtrlBkColor") == nullptr);  // by ordinal only
    ::FreeLibrary(module);
}

}  // namespace
