// A standard RTF reader (the system's rich-edit control) understands the writer's files.
#include <gtest/gtest.h>
#include <windows.h>
#include <richedit.h>

#include <string>

#include "FileIo.h"
#include "Raii.h"
#include "RtfTestDoc.h"
#include "TempDir.h"

namespace {

struct Source {
    const std::string* bytes;
    size_t pos;
};

DWORD CALLBACK ReadSource(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read) {
    Source* s = reinterpret_cast<Source*>(cookie);
    size_t n = std::min(static_cast<size_t>(size), s->bytes->size() - s->pos);
    std::copy(s->bytes->begin() + s->pos, s->bytes->begin() + s->pos + n, buffer);
    s->pos += n;
    *read = static_cast<LONG>(n);
    return 0;
}

struct WindowTraits {
    static HWND Invalid() { return nullptr; }
    static void Close(HWND w) { ::DestroyWindow(w); }
};

TEST(RtfPeerTest, RichEditControlReadsTheChineseText) {
    raii::Module lib(::LoadLibraryW(L"riched20.dll"));
    ASSERT_TRUE(lib);
    raii::Owner<HWND, WindowTraits> edit(::CreateWindowExW(0, L"RichEdit20W", L"", WS_POPUP | ES_MULTILINE, 0, 0, 400,
                                                           300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(edit);

    TestParagraph p1, p2;
    p1.items.push_back(Text(L"今天天气很好，", TRtfCharFormat()));
    p1.items.push_back(Text(L"去公园", Format(L"黑体", 14, kRtfBold, 0xFFFF0000, 0)));
    p2.factor = 1.5f;
    p2.items.push_back(Text(L"日记 Diary {1}", Format(L"Arial", 10, kRtfItalic, 0xFF0000FF, 0xFFFFFF00)));
    TempDir dir;
    std::wstring path = dir.File(L"peer.rtf");
    ASSERT_TRUE(WriteTestDoc(path, TestDoc{{p1, p2}}));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));

    Source source{&bytes, 0};
    EDITSTREAM stream = {};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    stream.pfnCallback = ReadSource;
    ::SendMessageW(edit.get(), EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    EXPECT_EQ(0u, stream.dwError);

    wchar_t text[256] = {};
    ::SendMessageW(edit.get(), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    std::wstring got;
    for (const wchar_t* c = text; *c; ++c) {
        if (*c != L'\n') got += *c;  // paragraph breaks as CR, whether the control gives CR or CR LF
    }
    EXPECT_EQ(L"今天天气很好，去公园\r日记 Diary {1}", got);
}

}  // namespace
