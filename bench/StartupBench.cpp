// Benchmark of the program's start: the real Penwell.exe from a copied program folder with its own
// conf.xml and data folder, timed from its start to the login dialog shown, and from the login's OK to the
// first page drawn with 10 text boxes and 3 pictures.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "ConfFile.h"
#include "DbNames.h"
#include "FileIo.h"
#include "GdiplusUtils.h"
#include "PenwellProcess.h"
#include "ProgramDir.h"
#include "SqlFunctions.h"
#include "Sqlite.h"

namespace {

const wchar_t kPassword[] = L"启动pw";
const wchar_t kPage[] = L"idt_page_bench";

bool WritePicture(const std::wstring& path, Gdiplus::Color color) {
    CLSID png;
    if (!EnsureGdiplus() || GetEncoderClsid(L"image/png", &png) < 0) return false;
    Gdiplus::Bitmap bitmap(200, 150, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&bitmap);
        g.Clear(color);
        Gdiplus::SolidBrush sun(Gdiplus::Color(255, 250, 200, 40));
        g.FillEllipse(&sun, 120, 20, 50, 50);
    }
    return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

// The book: one page, current, with 10 text boxes and 3 pictures; then encrypted with the password.
bool MakeBook(const std::wstring& path, const std::wstring& scratch) {
    if (!::CopyFileW(ProgramDirFile(L"DiaryData.db").c_str(), path.c_str(), FALSE)) return false;
    CSqlite book;
    if (!book.Open(path, L"")) return false;
    const std::wstring now = L"2026-12-19 08:00:00";
    bool ok = ExecSql(book, {db::kCreateWndPosSql, {}}, nullptr, false) &&
              ExecSql(book, {L"insert into T_PageS (Idt, CreateDateTime, UpdateDateTime) values (?, ?, ?)",
                             {kPage, now, now}},
                      nullptr, false) &&
              SysConfSet(book, db::key::kCurPageIdt, kPage, nullptr);
    const std::wstring rtfFile = scratch + L"box.rtf";
    for (int i = 0; ok && i < 10; ++i) {
        const std::wstring idt = L"idt_rich_bench_" + std::to_wstring(i);
        const std::string rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0\\fs24 "
                                "Box " + std::to_string(i) + ": \\u20170?\\u22825?\\u22825?\\u27668?\\u24456?\\u22909?. "
                                "A line of the day's diary, long enough to wrap once or twice in its box.\\par "
                                "A second paragraph.\\par}";
        ok = WriteWholeFile(rtfFile, rtf.data(), rtf.size()) &&
             ExecSql(book,
                     {L"insert into T_RichEditS (Idt, IdtPage, x, y, width, height, Alpha, AutoChangeLine, AutoExternWH,"
                      L" IsEnableUrl, Text, UpdateDateTime) values (?, ?, ?, ?, 180, 80, 100, 1, 0, 0, ?, ?)",
                      {idt, kPage, std::to_wstring(20 + i % 3 * 200), std::to_wstring(20 + i / 3 * 95),
                       L"Box " + std::to_wstring(i), now}},
                     nullptr, false) &&
             WriteBlobField(book, db::col::kRtfData, db::kRichEditS, db::col::kIdt, idt, rtfFile);
    }
    const std::wstring picture = scratch + L"picture.png";
    for (int i = 0; ok && i < 3; ++i) {
        const std::wstring idt = L"idt_image_bench_" + std::to_wstring(i);
        ok = WritePicture(picture, Gdiplus::Color(255, 170, static_cast<BYTE>(150 + 30 * i), 240)) &&
             ExecSql(book,
                     {L"insert into T_PageImageS (Idt, IdtPage, x, y, width, height, Alpha, ImageExt) "
                      L"values (?, ?, 620, ?, 200, 150, 100, '.png')",
                      {idt, kPage, std::to_wstring(20 + i * 160)}},
                     nullptr, false) &&
             WriteBlobField(book, db::col::kImageData, db::kPageImageS, db::col::kIdt, idt, picture);
    }
    return ok && SetDbKey(book, kPassword);
}

// The visible login dialog: the dialog with the password edit.
HWND FindLogin(PenwellProcess& p) {
    for (HWND wnd : p.TopWindows(L"#32770"))
        if (::GetDlgItem(wnd, 1037)) return wnd;
    return nullptr;
}

// The page window once it shows its 10 text boxes and 3 pictures.
HWND FindFilledPage(PenwellProcess& p) {
    for (HWND wnd : p.TopWindows(L"#32770")) {
        if (!(::GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED)) continue;
        int boxes = 0, others = 0;
        for (HWND child = ::GetWindow(wnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (!(::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) continue;
            wchar_t name[32] = {};
            ::GetClassNameW(child, name, 32);
            ++(std::wstring(name) == L"TRichEdit" ? boxes : others);
        }
        if (boxes == 10 && others >= 3) return wnd;
    }
    return nullptr;
}

template <class Find>
HWND Poll(HANDLE process, Find find, DWORD ms) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    do {
        if (HWND wnd = find()) return wnd;
        if (::WaitForSingleObject(process, 0) != WAIT_TIMEOUT) return nullptr;
        ::Sleep(2);
    } while (::GetTickCount64() < end);
    return nullptr;
}

struct StartTimes {
    double login = -1, page = -1, loginGone = -1;
};

StartTimes OneStart(const std::wstring& program) {
    StartTimes times;
    const auto start = bench::Clock::now();
    PenwellProcess p(program);
    if (!p.Started()) return times;
    HWND login = Poll(p.Process(), [&] { return FindLogin(p); }, 30000);
    if (login) {
        times.login = bench::Seconds(start);
        ::Sleep(300);  // the dialog settles, as a person's typing takes longer than this
        ::SendMessageW(::GetDlgItem(login, 1037), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kPassword));
        const auto ok = bench::Clock::now();
        ::PostMessageW(login, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(login, IDOK)));
        if (Poll(p.Process(), [&] { return ::IsWindow(login) ? nullptr : login; }, 30000))
            times.loginGone = bench::Seconds(ok);
        if (Poll(p.Process(), [&] { return FindFilledPage(p); }, 30000)) {
            // The page is drawn once the program has handled what its showing queued.
            ::WaitForInputIdle(p.Process(), 10000);
            times.page = bench::Seconds(ok);
        }
    }
    std::vector<HWND> main = p.TopWindows(L"WndPenwell");
    if (!main.empty()) ::PostMessageW(main[0], WM_SYSCOMMAND, SC_CLOSE, 0);
    p.WaitExit(15000);
    return times;
}

}  // namespace

void BenchStartup(int runs) {
    ProgramCopy copy;
    const std::wstring book = copy.data + L"日记本.ddb";
    if (!ConfSetDBDir(copy.data) || !ConfSetCurDBFile(L"日记本") || !MakeBook(book, copy.dataRoot.Path() + L"\\")) {
        std::printf("start-up: the program folder or the book could not be made\n");
        return;
    }
    {
        // What one proof of the password costs: the cipher's key derivation from it.
        const auto start = bench::Clock::now();
        CSqlite opening;
        const bool opened = opening.Open(book, kPassword) && opening.CheckKey(kPassword);
        std::printf("start-up: opening the encrypted book with its password once: %.3f s%s\n", bench::Seconds(start),
                    opened ? "" : " (failed)");
    }
    // The first start warms Wine and the file cache; the later ones are the warm starts.
    const StartTimes cold = OneStart(copy.program);
    std::vector<double> login, page, gone;
    for (int i = 0; i < runs; ++i) {
        StartTimes t = OneStart(copy.program);
        if (t.login >= 0) login.push_back(t.login);
        if (t.page >= 0) page.push_back(t.page);
        if (t.page >= 0 && t.loginGone >= 0) gone.push_back(t.loginGone);
    }
    std::printf("start-up, first run: to the login dialog shown %.3f s, from the login's OK to the first page drawn "
                "(10 text boxes, 3 pictures) %.3f s\n",
                cold.login, cold.page);
    std::printf("start-up, warm (median of %zu): to the login dialog shown %.3f s (goal under 1 s), from the login's OK "
                "to the first page drawn %.3f s (goal under 1.5 s)\n",
                login.size(), bench::Median(login), bench::Median(page));
    // Hiding an activated top-level window that is not layered (the login is an application window), Wine's
    // X11 driver waits up to 2 s for a window manager to withdraw it; on a display without one (Xvfb) the
    // login's closing waits that long.
    std::printf("  of which from the OK to the login dialog gone (the password's proof and the dialog's closing) "
                "%.3f s; the rest, making and drawing the page, %.3f s\n",
                bench::Median(gone), bench::Median(page) - bench::Median(gone));
}
