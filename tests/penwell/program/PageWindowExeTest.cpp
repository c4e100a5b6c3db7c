// The real Penwell.exe after login: the diary page window over the book, and the box being written
// saved by the program's stop when the program is closed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ConfFile.h"
#include "DbNames.h"
#include "PenwellProcess.h"
#include "SqlFunctions.h"

namespace {

const wchar_t kBookPassword[] = L"页pw5";

HWND WaitChild(HWND parent, const wchar_t* cls, DWORD ms = 15000) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    do {
        if (HWND child = ::FindWindowExW(parent, nullptr, cls, nullptr)) return child;
        ::Sleep(50);
    } while (::GetTickCount64() < end);
    return nullptr;
}

// Runs alone: a window of another program taking the focus ends the edit of the empty new box, as it should.
TEST(PenwellPageExeTest, AfterLoginThePageWindowShowsTheBookAndClosingSavesTheBoxBeingWritten) {
    ProgramCopy copy;
    ASSERT_TRUE(ConfSetDBDir(copy.data));
    const std::wstring path = copy.data + L"页.ddb";
    ASSERT_TRUE(::CopyFileW((copy.program + L"DiaryData.db").c_str(), path.c_str(), FALSE));
    {
        CSqlite book;
        ASSERT_TRUE(book.Open(path, L""));
        ASSERT_TRUE(SetDbKey(book, kBookPassword));
    }
    PenwellProcess p(copy.program);
    FoundWindow login = p.WaitLogin();
    ASSERT_TRUE(login.wnd);
    ::SendMessageW(::GetDlgItem(login.wnd, 1037), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kBookPassword));
    ::PostMessageW(login.wnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(login.wnd, IDOK)));
    HWND main = p.WaitMainWindow();
    ASSERT_TRUE(main);
    // The page window: a layered pop-up of the built-in template's size.
    FoundWindow page = p.WaitWindow([](const FoundWindow& w) {
        RECT r = {};
        ::GetWindowRect(w.wnd, &r);
        return (::GetWindowLongW(w.wnd, GWL_EXSTYLE) & WS_EX_LAYERED) && r.right - r.left == 640 &&
               r.bottom - r.top == 420;
    });
    ASSERT_TRUE(page.wnd);
    ::PostMessageW(page.wnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(120, 100));
    HWND box = WaitChild(page.wnd, L"TRichEdit");
    ASSERT_TRUE(box);
    for (wchar_t ch : std::wstring(L"abc")) ::PostMessageW(box, WM_CHAR, ch, 1);
    ::Sleep(300);
    ::PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(0u, p.WaitExit());

    CSqlite book;
    ASSERT_TRUE(book.Open(path, kBookPassword));
    const std::wstring current = SysConfGet(book, db::key::kCurPageIdt, nullptr);
    EXPECT_EQ(0u, current.find(L"idt_page"));
    SqlRows rows;
    ASSERT_TRUE(QueryRows(book, {L"select Text, IdtPage from T_RichEditS", {}}, rows, nullptr, false));
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ((SqlRow{L"abc", current}), rows[0]);
}

}  // namespace
