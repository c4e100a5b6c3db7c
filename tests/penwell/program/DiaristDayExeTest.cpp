// A diarist's day on the real Penwell.exe, driven by real mouse and keys from a fresh program folder: first
// start, writing a page, leaving through the tray and coming back. What is shown is read from window texts,
// what is stored from the book through a fresh connection; each step leaves a screenshot in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ConfFile.h"
#include "PenwellProcess.h"
#include "ScreenPicture.h"
#include "SqlFunctions.h"
#include "UserInput.h"

namespace {

using namespace userinput;

const wchar_t kBook[] = L"我的日记";
const wchar_t kPassword[] = L"day日记7";
const wchar_t kPageText[] = L"今天天气很好 Sunny day";
const UINT kTrayNotify = WM_USER + 9982;

// Login dialog, new-book dialog and message box controls.
const int kLoginPassword = 1037, kLoginBooks = 1038;
const int kGuideName = 1039, kGuidePassword = 1035, kGuideConfirm = 1036;
const int kTrayExit = 1005;

std::wstring TextOf(HWND wnd) {
    wchar_t text[1024] = {};
    ::GetWindowTextW(wnd, text, 1024);
    return text;
}

// The whole screen into build/<arch>/day/step-N.png, for a person to look at the day.
void SaveStepShot(int step) {
    const std::wstring dir = ProgramDir() + L"..\\day\\";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    const RECT screen = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    raii::SurfaceDc shot = CaptureScreen(screen);
    if (shot) SaveSurfacePng(shot.get(), dir + L"step-" + std::to_wstring(step) + L".png");
}

template <class Check>
bool WaitFor(Check check, DWORD ms = 15000) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    do {
        if (check()) return true;
        ::Sleep(50);
    } while (::GetTickCount64() < end);
    return check();
}

HWND WaitChild(HWND parent, const wchar_t* cls, DWORD ms = 15000) {
    HWND found = nullptr;
    WaitFor([&] { return (found = ::FindWindowExW(parent, nullptr, cls, nullptr)) != nullptr; }, ms);
    return found;
}

// Clicks an edit, empties it with the keys and types the text.
void TypeInto(HWND edit, const std::wstring& text) {
    ClickWindow(edit);
    PressKey(VK_END);
    PressKey(VK_HOME, {VK_SHIFT});
    PressKey(VK_DELETE);
    TypeText(text);
}

// A message box of the program showing this text, answered with the button of that id by a click.
bool AnswerBox(PenwellProcess& p, const std::wstring& text, int button) {
    FoundWindow box = p.WaitBox(text, 15000);
    if (!box.wnd) return false;
    HWND b = ::GetDlgItem(box.wnd, button);
    if (!b || !::IsWindowVisible(b)) return false;
    ClickWindow(b);
    return WaitFor([&] { return !::IsWindow(box.wnd) || !::IsWindowVisible(box.wnd); }, 5000);
}

// The selected entry of a combo box.
std::wstring ComboSelection(HWND combo) {
    const LRESULT index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return L"";
    wchar_t text[512] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// What a text box shows, as its editor copies it: a double click into the box (which opens a stored box for
// editing), Ctrl+A and Ctrl+C; the plain text and
// the "Rich Text Format" bytes from the clipboard (the scenario runs alone, so the clipboard is its own).
struct Copied {
    std::wstring text;
    std::string rtf;
};
Copied CopyBoxContent(HWND box) {
    Copied out;
    if (::OpenClipboard(nullptr)) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
    const DWORD before = ::GetClipboardSequenceNumber();
    DoubleClickAt(CentreOf(box));
    PressKey('A', {VK_CONTROL});
    PressKey('C', {VK_CONTROL});
    if (!WaitFor([&] { return ::GetClipboardSequenceNumber() != before && ::IsClipboardFormatAvailable(CF_UNICODETEXT); },
                 5000))
        return out;
    if (!::OpenClipboard(nullptr)) return out;
    if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* t = static_cast<const wchar_t*>(::GlobalLock(h))) out.text = t;
        ::GlobalUnlock(h);
    }
    if (HANDLE h = ::GetClipboardData(::RegisterClipboardFormatW(L"Rich Text Format"))) {
        if (const char* r = static_cast<const char*>(::GlobalLock(h))) out.rtf.assign(r, ::GlobalSize(h));
        ::GlobalUnlock(h);
    }
    ::CloseClipboard();
    while (!out.text.empty() && (out.text.back() == L'\r' || out.text.back() == L'\n')) out.text.pop_back();
    return out;
}

// The largest direct child window (a dialog's list view among its small controls).
HWND LargestChild(HWND parent) {
    HWND best = nullptr;
    LONG bestArea = 0;
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        RECT r = {};
        ::GetWindowRect(c, &r);
        const LONG area = (r.right - r.left) * (r.bottom - r.top);
        if (::IsWindowVisible(c) && area > bestArea) best = c, bestArea = area;
    }
    return best;
}

// The diary page window: the largest visible layered dialog window of the process.
HWND FindPageWindow(PenwellProcess& p) {
    HWND best = nullptr;
    LONG bestArea = 0;
    for (HWND wnd : p.TopWindows(L"#32770")) {
        if (!(::GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED)) continue;
        RECT r = {};
        ::GetWindowRect(wnd, &r);
        const LONG area = (r.right - r.left) * (r.bottom - r.top);
        if (area > bestArea) best = wnd, bestArea = area;
    }
    return best;
}

// The stored text boxes of the book (Text column), read with a fresh connection.
SqlRows StoredBoxes(const std::wstring& bookPath, const std::wstring& password) {
    SqlRows rows;
    CSqlite book;
    if (book.Open(bookPath, password)) QueryRows(book, {L"select Text, IdtPage from T_RichEditS", {}}, rows, nullptr, false);
    return rows;
}

bool OpensWith(const std::wstring& bookPath, const std::wstring& password) {
    CSqlite book;
    SqlRows rows;
    return book.Open(bookPath, password) &&
           QueryRows(book, {L"select count(*) from sqlite_master", {}}, rows, nullptr, false);
}

class DiaristDay {
public:
    DiaristDay() : bookPath_(copy_.data + kBook + L".ddb") {}

    // 1. First start: the data folder asked for and chosen, the login asks for a first book, the new-book dialog
    //    makes one with a password and a template.
    void FirstStart() {
        // Until the program's own data-folder dialog exists the folder is set beforehand: the system's folder
        // chooser takes no typed path here.
        ASSERT_TRUE(ConfSetDBDir(copy_.data));
        p_.reset(new PenwellProcess(copy_.program));
        ASSERT_TRUE(p_->Started());
        login_ = p_->WaitLogin().wnd;
        ASSERT_TRUE(login_) << "no login after the data folder was chosen";
        EXPECT_EQ(copy_.data, ConfGetDBDir());
        ASSERT_TRUE(AnswerBox(*p_, L"还未创建日记本，是否创建建日记本？", IDYES));
        FoundWindow guide = p_->WaitWindow([](const FoundWindow& w) { return ::GetDlgItem(w.wnd, kGuideName); });
        ASSERT_TRUE(guide.wnd) << "no new-book dialog";
        TypeInto(::GetDlgItem(guide.wnd, kGuideName), kBook);
        TypeInto(::GetDlgItem(guide.wnd, kGuidePassword), kPassword);
        TypeInto(::GetDlgItem(guide.wnd, kGuideConfirm), kPassword);
        HWND grid = LargestChild(guide.wnd);
        ASSERT_TRUE(grid) << "no template grid";
        RECT g = {};
        ::GetWindowRect(grid, &g);
        ClickAt(POINT{g.left + 30, g.top + 30});  // the first template
        SaveStepShot(1);
        ClickWindow(::GetDlgItem(guide.wnd, IDOK));
        ASSERT_TRUE(WaitFor([&] { return !::IsWindow(guide.wnd) || !::IsWindowVisible(guide.wnd); }))
            << "the new-book dialog stayed";
        HWND books = ::GetDlgItem(login_, kLoginBooks);
        EXPECT_TRUE(WaitFor([&] { return ::SendMessageW(books, CB_GETCOUNT, 0, 0) == 1; }));
        EXPECT_EQ(kBook, ComboSelection(books));
        EXPECT_TRUE(OpensWith(bookPath_, kPassword));
        EXPECT_FALSE(OpensWith(bookPath_, L"")) << "the book is not encrypted";
    }

    // 2. Login with the password; a double click makes a text box; Chinese and Latin text typed into it.
    void WritePage() {
        TypeInto(::GetDlgItem(login_, kLoginPassword), kPassword);
        ClickWindow(::GetDlgItem(login_, IDOK));
        main_ = p_->WaitMainWindow();
        ASSERT_TRUE(main_) << "the login did not open the book";
        ASSERT_TRUE(WaitFor([&] { return (page_ = FindPageWindow(*p_)) != nullptr; })) << "no page window";
        ::Sleep(500);
        DoubleClickAt(ClientPointOnScreen(page_, 140, 110));
        box_ = WaitChild(page_, L"TRichEdit");
        ASSERT_TRUE(box_) << "the double click made no text box";
        TypeText(kPageText);
        EXPECT_EQ(kPageText, CopyBoxContent(box_).text);
        // A click on the page outside the box ends the editing: the box is stored.
        ClickAt(ClientPointOnScreen(page_, 500, 350));
        EXPECT_TRUE(WaitFor([&] {
            const SqlRows rows = StoredBoxes(bookPath_, kPassword);
            return rows.size() == 1 && rows[0][0] == kPageText;
        })) << "the text box is not stored";
        SaveStepShot(2);
    }

    // 5. Exit from the tray menu; a new start refuses a wrong password and the right one shows the last page
    //    as it was.
    void ExitAndComeBack() {
        // The tray icon's right click comes from the shell, which real input cannot reach here.
        HWND menu = nullptr;
        for (int attempt = 0; attempt < 5 && !menu; ++attempt) {
            ::PostMessageW(main_, kTrayNotify, 0, WM_RBUTTONUP);
            menu = p_->WaitWindow([](const FoundWindow& w) { return ::GetDlgItem(w.wnd, kTrayExit) &&
                                                                    ::GetDlgItem(w.wnd, 1002); }, 5000).wnd;
        }
        ASSERT_TRUE(menu) << "no tray menu";
        EXPECT_EQ(L"退出", TextOf(::GetDlgItem(menu, kTrayExit)));
        ClickWindow(::GetDlgItem(menu, kTrayExit));
        ASSERT_EQ(0u, p_->WaitExit()) << "the tray menu's exit did not end the program";
        const SqlRows stored = StoredBoxes(bookPath_, kPassword);
        ASSERT_EQ(1u, stored.size());
        EXPECT_EQ(kPageText, stored[0][0]);

        p_.reset(new PenwellProcess(copy_.program));
        login_ = p_->WaitLogin().wnd;
        ASSERT_TRUE(login_) << "no login at the second start";
        EXPECT_EQ(kBook, ComboSelection(::GetDlgItem(login_, kLoginBooks)));
        TypeInto(::GetDlgItem(login_, kLoginPassword), L"wrong");
        ClickWindow(::GetDlgItem(login_, IDOK));
        SaveStepShot(50);
        ASSERT_TRUE(AnswerBox(*p_, L"密码错误，重新输入密码！", IDOK)) << "a wrong password was not refused";
        EXPECT_FALSE(p_->HasMainWindow());
        TypeInto(::GetDlgItem(login_, kLoginPassword), kPassword);
        ClickWindow(::GetDlgItem(login_, IDOK));
        main_ = p_->WaitMainWindow();
        ASSERT_TRUE(main_) << "the right password did not open the book";
        ASSERT_TRUE(WaitFor([&] { return (page_ = FindPageWindow(*p_)) != nullptr; }));
        box_ = WaitChild(page_, L"TRichEdit");
        ASSERT_TRUE(box_) << "the page's text box is not shown again";
        ::Sleep(500);
        EXPECT_EQ(kPageText, CopyBoxContent(box_).text);
        ClickAt(ClientPointOnScreen(page_, 500, 350));
        SaveStepShot(5);
    }

    // The program ended the way the user ends it, for the fixture's end.
    void Close() {
        if (!p_ || !p_->Running()) return;
        if (main_ && ::IsWindow(main_)) ::PostMessageW(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
        p_->WaitExit(15000);
    }

private:
    ProgramCopy copy_;
    std::wstring bookPath_;
    std::unique_ptr<PenwellProcess> p_;
    HWND login_ = nullptr;
    HWND main_ = nullptr;
    HWND page_ = nullptr;
    HWND box_ = nullptr;
};

// The day as one scenario: every step checks what it did before the next one starts.
TEST(PenwellDayExeTest, ADiaristsDay) {
    DiaristDay day;
    struct Step {
        const char* name;
        void (DiaristDay::*run)();
    } steps[] = {
        {"1 first start and a new book", &DiaristDay::FirstStart},
        {"2 login and a written page", &DiaristDay::WritePage},
        {"5 exit from the tray and back", &DiaristDay::ExitAndComeBack},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        (day.*step.run)();
        if (::testing::Test::HasFatalFailure()) break;
    }
    day.Close();
}

}  // namespace
