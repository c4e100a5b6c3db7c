// Theme colours and UI font: stored values handed to the library's theme, changes stored and applied.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "AppTheme.h"
#include "Connections.h"
#include "DbNames.h"
#include "ShellFolders.h"
#include "SqlFunctions.h"
#include "ThemeSettings.h"
#include "VantleApi.h"

namespace {

using namespace db;

// Checks that theme colours and the UI font agree between the stored settings and the library's
// theme, and for colours also with the program's own globals. LoadAppSettings carries values from
// the store outwards, while the Change calls apply a new value and store it as well. Colours are
// stored as decimal text, so 0x7F010203 becomes "2130772483". The globals and the library's values
// outlive a test, so the tests that load settings put known values in place first.
class ThemeSettingsTest : public testing::Test {
protected:
    // ShellFolders creates the data folder without naming it in the configuration, so it is named
    // here before the database is asked for.
    void SetUp() override {
        ASSERT_TRUE(ConfSetDBDir(folders.data));
        ASSERT_TRUE(GetUserDataDb().IsOpen());
    }
    // Runs before the fixture's members are destroyed, so the database is closed while its folder
    // still exists.
    void TearDown() override { g_UserDataDb.Close(); }
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    void Store(const wchar_t* key, const std::wstring& value) {
        ASSERT_TRUE(SysConfSet(GetUserDataDb(), key, value, nullptr));
    }
    std::wstring Stored(const wchar_t* key) { return SysConfGet(GetUserDataDb(), key, nullptr); }
    ShellFolders folders;
};

// Holds only while nothing in the process has set a theme value yet. The two text colours differ
// at the start: the program has opaque black, the library 0xF5000000.
TEST(ThemeDefaultsTest, ProgramAndLibraryStartWithTheirDefaults) {
    EXPECT_EQ(0xFF81D8CFu, g_AppColor);
    EXPECT_EQ(0xFF000000u, g_AppColorText);
    EXPECT_EQ(0xFF81D8CFu, GetAppColor());
    EXPECT_EQ(0xF5000000u, GetAppTextColor());
    EXPECT_EQ(L"宋体", GetAppUiFont());
    EXPECT_EQ(nullptr, GetAppIconModule());
    EXPECT_EQ(0, GetAppIconId());
}

TEST(ThemeDefaultsTest, LibrarySettersStoreTheirValues) {
    TSetAppColor(nullptr, 0x80112233);
    TSetAppTextColor(nullptr, 0xFF445566);
    TSetAppIcon(::GetModuleHandleW(nullptr), 132);
    TSetAppUI_Font(L"微软雅黑", TRUE);
    EXPECT_EQ(0x80112233u, GetAppColor());
    EXPECT_EQ(0xFF445566u, GetAppTextColor());
    EXPECT_EQ(::GetModuleHandleW(nullptr), GetAppIconModule());
    EXPECT_EQ(132, GetAppIconId());
    EXPECT_EQ(L"微软雅黑", GetAppUiFont());
    TSetAppUI_Font(nullptr, FALSE);
    EXPECT_EQ(L"", GetAppUiFont()) << "a null face means no UI face";
}

// The whole text must be ASCII digits and fit in 32 bits: "4294967295" passes and "4294967296"
// fails. Blanks, a sign, a hex prefix and the full-width digit U+FF11 are refused.
TEST(ThemeDefaultsTest, StoredColorsAreDecimalDigitsOnly) {
    struct Case {
        const wchar_t* text;
        bool ok;
        DWORD value;
    };
    const Case cases[] = {
        {L"4286699727", true, 0xFF81D8CF}, {L"0", true, 0},           {L"4294967295", true, 0xFFFFFFFF},
        {L"4294967296", false, 0},         {L"", false, 0},           {L"-1", false, 0},
        {L" 256", false, 0},               {L"256 ", false, 0},       {L"0xFF", false, 0},
        {L"12345678901", false, 0},        {L"\xFF11", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // The seed matches no expected value, so even an accepted "0" must really be written.
        DWORD value = 7;
        EXPECT_EQ(c.ok, ParseStoredColor(c.text, &value));
        if (c.ok) {
            EXPECT_EQ(c.value, value);
        }
    }
}

TEST_F(ThemeSettingsTest, LoadAppSettingsHandsStoredColorsToTheLibrary) {
    struct Case {
        const wchar_t* stored;  // null: no row
        DWORD applied;
    };
    const Case cases[] = {
        {nullptr, 0xFF81D8CF},   {L"", 0xFF81D8CF},         {L"0", 0xFF81D8CF},
        {L"255", 0xFF81D8CF},    {L"abc", 0xFF81D8CF},      {L"4294967296", 0xFF81D8CF},
        {L"256", 256},           {L"4286699727", 0xFF81D8CF}, {L"4278190335", 0xFF0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // Program and library start from their differing defaults again, so a value applied by the
        // previous case cannot pass for this one.
        g_AppColor = 0xFF81D8CF;
        TSetAppColor(nullptr, 0xFF81D8CF);
        g_AppColorText = 0xFF000000;
        TSetAppTextColor(nullptr, 0xF5000000);
        // Without this the row of the previous case would remain, and the null case would not test
        // a missing row.
        ExecSql(GetUserDataDb(), {L"delete from T_SysConf ", {}}, nullptr, false);
        if (c.stored) {
            Store(key::kAppColor, c.stored);
            Store(key::kAppColorText, c.stored);
        }
        LoadAppSettings();
        EXPECT_EQ(c.applied, g_AppColor);
        EXPECT_EQ(c.applied, GetAppColor());
        // An applied value equal to the default colour looks the same as an ignored one. The text
        // colours tell them apart: the stored "4286699727" must replace both text defaults, while
        // "255" or "abc" leaves 0xFF000000 and 0xF5000000 standing.
        bool appliedText = c.applied != 0xFF81D8CF || (c.stored && std::wstring(c.stored) == L"4286699727");
        EXPECT_EQ(appliedText ? c.applied : 0xFF000000u, g_AppColorText);
        EXPECT_EQ(appliedText ? c.applied : 0xF5000000u, GetAppTextColor());
    }
}

TEST_F(ThemeSettingsTest, LoadAppSettingsStoresTheDefaultFontOnFirstStart) {
    EXPECT_EQ(L"", Stored(key::kUiFont));
    // Clears the library's face, so the default seen below must come from LoadAppSettings.
    TSetAppUI_Font(L"", FALSE);
    LoadAppSettings();
    EXPECT_EQ(L"宋体", Stored(key::kUiFont));
    EXPECT_EQ(L"宋体", GetAppUiFont());

    // A font already stored is applied and must not be overwritten with the default.
    Store(key::kUiFont, L"楷体");
    LoadAppSettings();
    EXPECT_EQ(L"楷体", GetAppUiFont());
    EXPECT_EQ(L"楷体", Stored(key::kUiFont));
}

TEST_F(ThemeSettingsTest, ChangesAreAppliedAndStored) {
    EXPECT_TRUE(ChangeAppColor(0x7F010203, nullptr));
    EXPECT_EQ(0x7F010203u, g_AppColor);
    EXPECT_EQ(0x7F010203u, GetAppColor());
    EXPECT_EQ(L"2130772483", Stored(key::kAppColor));

    EXPECT_TRUE(ChangeAppTextColor(0xFFFFFFFF, nullptr));
    EXPECT_EQ(0xFFFFFFFFu, g_AppColorText);
    EXPECT_EQ(0xFFFFFFFFu, GetAppTextColor());
    EXPECT_EQ(L"4294967295", Stored(key::kAppColorText));

    EXPECT_TRUE(ChangeUiFont(L"黑体", nullptr));
    EXPECT_EQ(L"黑体", GetAppUiFont());
    EXPECT_EQ(L"黑体", Stored(key::kUiFont));

    // A changed colour is what the next start applies.
    g_AppColor = 0xFF81D8CF;
    // Both copies go back to the default, so the colour found after loading can only come from the
    // stored row.
    TSetAppColor(nullptr, 0xFF81D8CF);
    LoadAppSettings();
    EXPECT_EQ(0x7F010203u, GetAppColor());
}

// The return value speaks of storing only: with the write lost the call gives false, yet program
// and library both show the new colour.
TEST_F(ThemeSettingsTest, ChangeWithoutUserDatabaseIsAppliedButReportsTheLostWrite) {
    g_UserDataDb.Close();
    ASSERT_TRUE(ConfSetDBDir(L""));
    EXPECT_FALSE(ChangeAppColor(0xFF00FF00, nullptr));
    EXPECT_EQ(0xFF00FF00u, g_AppColor);
    EXPECT_EQ(0xFF00FF00u, GetAppColor());
}

}  // namespace
