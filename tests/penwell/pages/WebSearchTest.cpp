// Web search addresses: percent codes of the UTF-8 bytes, the fixed path and query key, and the bases
// that may be opened.
#include <gtest/gtest.h>

#include <string>

#include "WebSearch.h"

TEST(WebSearchTest, EveryCharacterOutsideTheUnreservedSetIsPercentEncodedAsUtf8) {
    struct Case {
        std::wstring text;
        const wchar_t* escaped;
    } cases[] = {
        {L"a+b c%", L"a%2Bb%20c%25"},
        {L"AZaz09-._~", L"AZaz09-._~"},
        {L"/?#&=", L"%2F%3F%23%26%3D"},
        {L"日记", L"%E6%97%A5%E8%AE%B0"},
        {L"a\r\nb", L"a%0D%0Ab"},
        {L"\"<>'!*()", L"%22%3C%3E%27%21%2A%28%29"},
        {std::wstring(L"\xD83D\xDE00"), L"%F0%9F%98%80"},          // a pair is one character
        {std::wstring(L"x\xD83Dy"), L"x%EF%BF%BDy"},               // a lone surrogate is U+FFFD
        {std::wstring(L"\x00E9"), L"%C3%A9"},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.escaped, EscapeSearchText(c.text)) << c.escaped;
}

TEST(WebSearchTest, OnlyHttpAndHttpsBasesWithAHostMakeAnAddress) {
    struct Case {
        const wchar_t* base;
        const wchar_t* address;
    } cases[] = {
        {L"https://www.baidu.com", L"https://www.baidu.com/s?wd=q%20r"},
        {L"HTTP://Search.Example/", L"HTTP://Search.Example/s?wd=q%20r"},
        {L"http://host:8080/base", L"http://host:8080/base/s?wd=q%20r"},
        {L"ftp://host", L""},
        {L"file:///c:/x", L""},
        {L"mailto:a@b", L""},
        {L"http://", L""},
        {L"https:///path", L""},
        {L"www.baidu.com", L""},
        {L"http://a b", L""},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.address, WebSearchAddress(c.base, L"q r")) << c.base;
}
