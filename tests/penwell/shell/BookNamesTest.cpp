// Book names and passwords: the shared white space, the name table and the password rule.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "BookNames.h"
#include "LoginBooks.h"

namespace {

const std::wstring kFolder = L"C:\\data\\";

TEST(BookNamesTest, RefusedNames) {
    const wchar_t* refused[] = {L"", L"a\\b", L"a/b", L"a:b", L"a*b", L"a?b", L"a\"b", L"a<b", L"a>b", L"a|b",
                                L"a\x01" L"b", L"tab\tin", L"a\x7F", L"CON", L"con", L"Prn.txt", L"aux.ddb", L"NUL",
                                L"COM1", L"lpt9.x.y", L"COM\x00B9", L"CON .txt", L"conin$", L"a.", L"a ", L"a\x3000",
                                L"..", L"."};
    for (const wchar_t* name : refused) EXPECT_FALSE(IsValidBookName(kFolder, name)) << name;
}

TEST(BookNamesTest, AcceptedNames) {
    const wchar_t* accepted[] = {L"日记", L"2026 年", L"a.b", L"console", L"COM10", L"LPT", L"con-test", L" lead",
                                 L"a'b(c)"};
    for (const wchar_t* name : accepted) EXPECT_TRUE(IsValidBookName(kFolder, name)) << name;
}

TEST(BookNamesTest, TooLongForAPathIsRefused) {
    // The book with its longest side file must fit the system's path limit.
    const size_t room = MAX_PATH - 1 - kFolder.size() - 4 - 8;
    EXPECT_TRUE(IsValidBookName(kFolder, std::wstring(room, L'x')));
    EXPECT_FALSE(IsValidBookName(kFolder, std::wstring(room + 1, L'x')));
}

TEST(BookNamesTest, PasswordsRefuseWhatTheLoginTrimWouldRemove) {
    EXPECT_TRUE(IsUsablePassword(L""));
    EXPECT_TRUE(IsUsablePassword(std::wstring(32, L'p')));
    EXPECT_FALSE(IsUsablePassword(std::wstring(33, L'p')));
    for (const wchar_t* blank : {L" ", L"\t", L"\r", L"\n", L"\v", L"\f", L"\x3000"}) {
        for (const std::wstring& pw : {std::wstring(blank) + L"pw", L"p" + std::wstring(blank) + L"w",
                                       L"pw" + std::wstring(blank)}) {
            EXPECT_FALSE(IsUsablePassword(pw));
            // The same characters are what the login's trim takes off the ends.
            EXPECT_EQ(L"pw", TrimPassword(std::wstring(blank) + L"pw" + blank));
        }
        EXPECT_TRUE(IsBlankChar(blank[0]));
    }
    EXPECT_FALSE(IsBlankChar(L'\0'));
    EXPECT_FALSE(IsBlankChar(L'x'));
    EXPECT_EQ(L"a b", TrimBlanks(L"\x3000 a b\t"));
}

}  // namespace
