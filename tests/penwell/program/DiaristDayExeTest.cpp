// A diarist's day on the real Penwell.exe, driven by real mouse and keys from a fresh program folder: first
// start, writing a page, leaving through the tray and coming back. What is shown is read from window texts,
// what is stored from the book through a fresh connection; each step leaves a screenshot in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ConfFile.h"
#include "GdiplusUtils.h"
#include "PenwellProcess.h"
#include "ScreenPicture.h"
#include "SqlFunctions.h"
#include "UserInput.h"

namespace {

using namespace userinput;

const wchar_t kBook[] = L"我的日记";
const wchar_t kPassword[] = L"day日记7";
const wchar_t kPageText[] = L"今天天气很好 Sunny day";
const wchar_t kNewPassword[] = L"new日记9";
const UINT kTrayNotify = WM_USER + 9982;

// Login dialog, new-book dialog and message box controls.
const int kLoginPassword = 1037, kLoginBooks = 1038;
const int kGuideName = 1039, kGuidePassword = 1035, kGuideConfirm = 1036;
const int kTrayExit = 1005, kTrayManage = 1002;
const int kSetCurrentPassword = 1037, kSetNewPassword = 1011, kSetConfirmPassword = 1012, kSetChangePassword = 1047;
const int kBarBold = 243, kBarTextColor = 248;
// The colour picker's red: the second cell of its standard row.
const int kPickerLabel = 1005, kRedCellX = 17 + 22 + 7, kRedCellY = 192 + 7;
// And its black: the first cell of its first theme row.
// The day's word is made red through the tool bar's text-colour picker (and bold through its button).
const bool kColourThroughToolBar = true;
const int kBlackCellX = 17 + 7, kBlackCellY = 57 + 7;
const wchar_t kBoldWord[] = L"Sunny";
const int kBoldFrom = 7;  // where the word begins in kPageText
const char kRedInRtf[] = "\\red255\\green0\\blue0";
const int kDataFolderEdit = 1014, kDataFolderChoose = 1001;
// The second page's text and the page menu's entries.
const wchar_t kSecondPageText[] = L"第二页 Page two";
const int kMenuPrevious = 1000, kMenuNext = 1001;
// The page menu's search and export entries, the export sub-menu's text entry, the search dialog's text.
const int kMenuSearch = 251, kMenuExport = 1009, kSearchText = 1038;
const int kExportText = 241, kExportPicture = 242, kExportDocument = 243;
// The page menu's label pop-up and picture entries; the pop-up's text and add button; the picture menu's slider.
const int kMenuLabels = 1028, kMenuNewPicture = 1007, kLabelEdit = 1027, kLabelAdd = 1000, kPictureOpacity = 217;
const wchar_t kLabel[] = L"晴天";
// The exported picture lays the page inside a shadow this wide.
const int kExportMargin = 14;
// The file name field of the system's file dialogs (a combo box, or an edit in the older layout).
const int kFileNameCombo = 1148, kFileNameEdit = 1152;

// The diarist's data folder: a fresh folder on the desktop, where the system's folder chooser starts, so that
// a user finds it there by typing its name; removed with everything in it at the end.
struct DesktopFolder {
    DesktopFolder() {
        wchar_t desktop[MAX_PATH] = {};
        ::SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop);
        name = L"pwday" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(::GetTickCount64() % 100000);
        path = std::wstring(desktop) + L"\\" + name + L"\\";
        ::CreateDirectoryW(path.c_str(), nullptr);
    }
    ~DesktopFolder() { RemoveTree(path.substr(0, path.size() - 1)); }
    DesktopFolder(const DesktopFolder&) = delete;
    DesktopFolder& operator=(const DesktopFolder&) = delete;
    std::wstring name;
    std::wstring path;  // with its backslash
};

// A window's text as the window itself gives it (GetWindowText gives only the creation caption of another
// process's controls).
std::wstring TextOf(HWND wnd) {
    wchar_t text[1024] = {};
    DWORD_PTR got = 0;
    ::SendMessageTimeoutW(wnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &got);
    return text;
}

// The whole screen into build/<arch>/day/step-N.png, for a person to look at the day.
void SaveStepShot(const std::wstring& step) {
    const std::wstring dir = ProgramDir() + L"..\\day\\";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    const RECT screen = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    raii::SurfaceDc shot = CaptureScreen(screen);
    if (shot) SaveSurfacePng(shot.get(), dir + L"step-" + step + L".png");
}

HWND WaitChild(HWND parent, const wchar_t* cls, DWORD ms = 15000) {
    HWND found = nullptr;
    WaitFor([&] { return (found = ::FindWindowExW(parent, nullptr, cls, nullptr)) != nullptr; }, ms);
    return found;
}

// Clicks an edit, empties it with the keys and types the text; returns once the edit shows it (a busy
// program reads typed keys late, and a click after them must not overtake them).
void TypeInto(HWND edit, const std::wstring& text) {
    ClickWindow(edit);
    PressKey(VK_END);
    PressKey(VK_HOME, {VK_SHIFT});
    PressKey(VK_DELETE);
    TypeText(text);
    WaitFor([&] { return TextOf(edit) == text; }, 10000);
}

// A message box of the program showing this text, answered with the button of that id by a click.
bool AnswerBox(PenwellProcess& p, const std::wstring& text, int button) {
    FoundWindow box = p.WaitBox(text, 30000);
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

// A window anywhere below `top` with this control id.
HWND FindDescendant(HWND top, int id) {
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    ::EnumChildWindows(
        top,
        [](HWND child, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (::GetDlgCtrlID(child) != s->id) return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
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

// The RTF sets bold somewhere (a "\b" control word, not "\b0" alone) and holds red in its colour table.
bool RtfHasBoldAndRed(const std::string& rtf, bool red) {
    bool bold = false;
    for (size_t at = rtf.find("\\b"); at != std::string::npos && !bold; at = rtf.find("\\b", at + 2)) {
        const char next = at + 2 < rtf.size() ? rtf[at + 2] : ' ';
        bold = !std::isalpha(static_cast<unsigned char>(next)) && next != '0';
    }
    return bold && (!red || rtf.find(kRedInRtf) != std::string::npos);
}

// The stored RTF of the book's text boxes.
std::string StoredRtf(const std::wstring& bookPath, const std::wstring& password) {
    SqlRows rows;
    CSqlite book;
    if (!book.Open(bookPath, password) ||
        !QueryRows(book, {L"select cast(RtfData as text) from T_RichEditS", {}}, rows, nullptr, false) || rows.size() != 1)
        return "";
    std::string out;
    for (wchar_t c : rows[0][0]) out += static_cast<char>(c < 128 ? c : '?');
    return out;
}

// The page the book has open (T_SysConf's CurPageIdt) and its number of pages, read with a fresh connection.
std::wstring StoredCurrentPage(const std::wstring& bookPath, const std::wstring& password) {
    CSqlite book;
    return book.Open(bookPath, password) ? SysConfGet(book, L"CurPageIdt", nullptr) : L"";
}
size_t StoredPageCount(const std::wstring& bookPath, const std::wstring& password) {
    SqlRows rows;
    CSqlite book;
    if (!book.Open(bookPath, password) || !QueryRows(book, {L"select count(*) from T_PageS", {}}, rows, nullptr, false) ||
        rows.size() != 1)
        return 0;
    return static_cast<size_t>(std::stoul(rows[0][0]));
}

// The page window's visible text box, or null.
HWND ShownBox(HWND page) {
    for (HWND c = ::FindWindowExW(page, nullptr, L"TRichEdit", nullptr); c;
         c = ::FindWindowExW(page, c, L"TRichEdit", nullptr))
        if (::IsWindowVisible(c)) return c;
    return nullptr;
}

// The page window's visible picture, or null.
HWND ShownPicture(HWND page) {
    for (HWND c = ::FindWindowExW(page, nullptr, L"AfxWnd90u", nullptr); c;
         c = ::FindWindowExW(page, c, L"AfxWnd90u", nullptr))
        if (::IsWindowVisible(c)) return c;
    return nullptr;
}

// Where a child window lies in its parent's client area.
POINT ClientPlaceOf(HWND child, HWND parent) {
    RECT r = {};
    ::GetWindowRect(child, &r);
    POINT at = {r.left, r.top};
    ::ScreenToClient(parent, &at);
    return at;
}

// The red day picture at half opacity over a light template: red well above green and blue, which are not gone.
void ExpectHalfRed(BYTE r, BYTE g, BYTE b, const char* where) {
    EXPECT_GT(r, g + 60) << "no red picture " << where << ": " << int(r) << "," << int(g) << "," << int(b);
    EXPECT_GT(r, b + 60) << where;
    EXPECT_GT(g, 40) << "the picture is not half transparent " << where;
}

bool OpensWith(const std::wstring& bookPath, const std::wstring& password) {
    CSqlite book;
    SqlRows rows;
    return book.Open(bookPath, password) &&
           QueryRows(book, {L"select count(*) from sqlite_master", {}}, rows, nullptr, false);
}

class DiaristDay {
public:
    DiaristDay() : bookPath_(folder_.path + kBook + L".ddb") {}

    // 1. First start: the data folder asked for and chosen, the login asks for a first book, the new-book dialog
    //    makes one with a password and a template.
    void FirstStart() {
        p_.reset(new PenwellProcess(copy_.program));
        ASSERT_TRUE(p_->Started());
        FoundWindow asks = p_->WaitWindow([](const FoundWindow& w) { return ::GetDlgItem(w.wnd, kDataFolderEdit); });
        ASSERT_TRUE(asks.wnd) << "no data-folder dialog at the first start";
        ClickWindow(::GetDlgItem(asks.wnd, kDataFolderChoose));
        FoundWindow chooser = p_->WaitWindow([](const FoundWindow& w) {
            return ::FindWindowExW(w.wnd, nullptr, L"SysTreeView32", nullptr) != nullptr;
        });
        ASSERT_TRUE(chooser.wnd) << "the data-folder dialog opened no folder chooser";
        // The chooser opens on the desktop with its tree focused: typing a name finds the folder there.
        ::Sleep(500);
        TypeText(folder_.name);
        SaveStepShot(L"1a-folder-chooser");
        ClickWindow(::GetDlgItem(chooser.wnd, IDOK));
        EXPECT_TRUE(WaitFor([&] { return TextOf(::GetDlgItem(asks.wnd, kDataFolderEdit)) == folder_.path; }, 5000))
            << "the dialog shows " << TextOf(::GetDlgItem(asks.wnd, kDataFolderEdit)).size() << " chooser "
            << ::IsWindow(chooser.wnd);
        ClickWindow(::GetDlgItem(asks.wnd, IDOK));
        login_ = p_->WaitLogin().wnd;
        ASSERT_TRUE(login_) << "no login after the data folder was chosen";
        EXPECT_EQ(folder_.path, ConfGetDBDir());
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
        SaveStepShot(L"1");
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
        // The word is written bold and red: the formats are set on the tool bar before it and set back after it.
        const std::wstring text = kPageText, word = kBoldWord;
        TypeText(text.substr(0, kBoldFrom));
        ToolBarFormat(kRedCellX, kRedCellY, kColourThroughToolBar);
        if (::testing::Test::HasFatalFailure()) return;
        TypeText(word);
        ToolBarFormat(kBlackCellX, kBlackCellY, kColourThroughToolBar);
        if (::testing::Test::HasFatalFailure()) return;
        TypeText(text.substr(kBoldFrom + word.size()));
        SaveStepShot(L"2a-bold-word");
        const Copied shown = CopyBoxContent(box_);
        EXPECT_EQ(kPageText, shown.text);
        EXPECT_TRUE(RtfHasBoldAndRed(shown.rtf, kColourThroughToolBar)) << shown.rtf;
        // A click on the page outside the box ends the editing: the box is stored.
        ClickAt(ClientPointOnScreen(page_, 500, 350));
        EXPECT_TRUE(WaitFor([&] {
            const SqlRows rows = StoredBoxes(bookPath_, kPassword);
            return rows.size() == 1 && rows[0][0] == kPageText;
        })) << "the text box is not stored";
        EXPECT_TRUE(RtfHasBoldAndRed(StoredRtf(bookPath_, kPassword), kColourThroughToolBar))
            << "the formats are not stored";
        SaveStepShot(L"2");
    }

    // 3. The page's bottom-right corner dragged over the page to its left: the curl turns to a new second page,
    //    which gets its own text; the page menu's previous-page entry brings the first page back.
    void TurnAndComeBack() {
        const std::wstring first = StoredCurrentPage(bookPath_, kPassword);
        ASSERT_FALSE(first.empty()) << "no current page stored";
        RECT client = {};
        ::GetClientRect(page_, &client);
        const POINT corner = ClientPointOnScreen(page_, client.right - 8, client.bottom - 8);
        POINT over = ClientPointOnScreen(page_, -client.right / 2, client.bottom - 100);
        if (over.x < 0) over.x = 0;
        std::wstring second;
        auto turned = [&] {
            second = StoredCurrentPage(bookPath_, kPassword);
            return !second.empty() && second != first;
        };
        // The pointer rests on the corner first (it lifts there), as a hand does before it takes the page.
        int drags = 0;
        for (; drags < 2 && !turned(); ++drags) {
            MouseTo(corner.x - 30, corner.y - 30);
            ::Sleep(300);
            MouseTo(corner.x, corner.y);
            ::Sleep(800);
            DragFromTo(corner, over, 16);
            if (!WaitFor(turned, 5000)) SaveStepShot(L"3-drag-" + std::to_wstring(drags + 1) + L"-did-not-turn");
        }
        ASSERT_TRUE(turned()) << "two corner drags did not turn the page";
        if (drags > 1) std::printf("the first corner drag did not turn the page\n");
        EXPECT_EQ(2u, StoredPageCount(bookPath_, kPassword));
        EXPECT_TRUE(WaitFor([&] { return ShownBox(page_) == nullptr; }, 5000)) << "the first page's box is still shown";
        ::Sleep(1500);  // the curl plays over the new page
        SaveStepShot(L"3a-second-page");
        DoubleClickAt(ClientPointOnScreen(page_, 140, 110));
        HWND box = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (box = ShownBox(page_)) != nullptr; }, 5000))
            << "the double click made no text box on the second page";
        TypeText(kSecondPageText);
        ClickAt(ClientPointOnScreen(page_, 500, 350));
        EXPECT_TRUE(WaitFor([&] {
            for (const auto& row : StoredBoxes(bookPath_, kPassword))
                if (row[0] == kSecondPageText && row[1] == second) return true;
            return false;
        })) << "the second page's box is not stored on the second page";
        ++boxes_;
        SaveStepShot(L"3b-second-page-text");
        // Back with the page menu.
        HWND previous = PageMenuEntry(kMenuPrevious);
        ASSERT_TRUE(previous);
        SaveStepShot(L"3c-page-menu");
        ClickWindow(previous);
        EXPECT_TRUE(WaitFor([&] { return StoredCurrentPage(bookPath_, kPassword) == first; }))
            << "the page menu's previous page did not go back";
        ASSERT_TRUE(WaitFor([&] { return (box_ = ShownBox(page_)) != nullptr; })) << "the first page's box is not shown";
        ::Sleep(500);
        EXPECT_EQ(kPageText, CopyBoxContent(box_).text);
        ClickAt(ClientPointOnScreen(page_, 500, 350));
        SaveStepShot(L"3");
    }

    // 4. The page menu's search finds the first page's word from the second page and opens the first page;
    //    the page exported as text through the page menu and the system's save dialog holds the page's text.
    void SearchAndExport() {
        const std::wstring first = StoredCurrentPage(bookPath_, kPassword);
        HWND entryNext = PageMenuEntry(kMenuNext);
        ASSERT_TRUE(entryNext);
        ClickWindow(entryNext);
        ASSERT_TRUE(WaitFor([&] { return StoredCurrentPage(bookPath_, kPassword) != first; })) << "no next page";
        ::Sleep(1500);
        HWND entrySearch = PageMenuEntry(kMenuSearch);
        ASSERT_TRUE(entrySearch);
        ClickWindow(entrySearch);
        HWND search = p_->WaitWindow([](const FoundWindow& w) {
            return ::IsWindowVisible(w.wnd) && ::GetDlgItem(w.wnd, kSearchText) && ::GetDlgItem(w.wnd, kMenuSearch);
        }, 5000).wnd;
        ASSERT_TRUE(search) << "the page menu's search shows no search dialog";
        ::Sleep(300);
        HWND combo = ::GetDlgItem(search, kSearchText);
        HWND field = ::FindWindowExW(combo, nullptr, L"Edit", nullptr);
        TypeInto(field ? field : combo, kBoldWord);
        ClickWindow(::GetDlgItem(search, kMenuSearch));
        ::Sleep(1000);
        SaveStepShot(L"4a-search");
        HWND results = LargestChild(search);
        ASSERT_TRUE(results) << "the search dialog has no result list";
        RECT r = {};
        ::GetWindowRect(results, &r);
        ClickAt(POINT{r.left + 40, r.top + 20});  // the first result
        EXPECT_TRUE(WaitFor([&] { return StoredCurrentPage(bookPath_, kPassword) == first; }))
            << "the search result did not open the first page";
        ASSERT_TRUE(WaitFor([&] { return (box_ = ShownBox(page_)) != nullptr; })) << "the first page's box is not shown";
        ::PostMessageW(search, WM_CLOSE, 0, 0);
        ::Sleep(500);
        SaveStepShot(L"4b-search-opened");
        // The export as text: the page's text, a line for its box.
        const std::string text = ExportThrough(kExportText, folder_.path + L"day-export.txt", L"4c-save-text");
        if (::testing::Test::HasFatalFailure()) return;
        std::wstring wide(text.size(), L'\0');
        wide.resize(::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                          static_cast<int>(wide.size())));
        EXPECT_EQ(std::wstring(kPageText) + L"\r\n", wide) << "the exported text is not the page's text";
        // As an RTF document: the box's text with its bold and red word.
        const std::string doc = ExportThrough(kExportDocument, folder_.path + L"day-export.doc", L"4d-save-document");
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(0u, doc.find("{\\rtf")) << "the exported document is no RTF";
        EXPECT_NE(std::string::npos, doc.find("Sunny")) << doc;
        EXPECT_TRUE(RtfHasBoldAndRed(doc, kColourThroughToolBar)) << "the exported document lost the formats";
        // As a picture: the page on its template, the half-transparent red picture where it lies on the page.
        const std::wstring png = folder_.path + L"day-export.png";
        ExportThrough(kExportPicture, png, L"4e-save-picture");
        if (::testing::Test::HasFatalFailure()) return;
        ExpectPictureInExport(png);
        SaveStepShot(L"4");
    }

    // 2 (the rest). A label added through the page menu's label pop-up.
    void AddLabel() {
        const std::wstring first = StoredCurrentPage(bookPath_, kPassword);
        HWND labels = PageMenuEntry(kMenuLabels);
        ASSERT_TRUE(labels);
        const POINT plus = CentreOf(labels);
        MouseTo(plus.x - 3, plus.y - 2);
        ::Sleep(100);
        MouseTo(plus.x, plus.y);
        HWND pop = p_->WaitWindow([](const FoundWindow& w) {
            return ::IsWindowVisible(w.wnd) && ::GetDlgItem(w.wnd, kLabelEdit) && ::GetDlgItem(w.wnd, kLabelAdd);
        }, 5000).wnd;
        if (!pop) SaveStepShot(L"2b-no-label-pop-up");
        ASSERT_TRUE(pop) << "the label entry opens no label pop-up";
        ::Sleep(300);
        TypeInto(::GetDlgItem(pop, kLabelEdit), kLabel);
        ClickWindow(::GetDlgItem(pop, kLabelAdd));
        EXPECT_TRUE(WaitFor([&] { return StoredLabels(first) == std::vector<std::wstring>{kLabel}; }))
            << "the label is not stored on the page";
        labelled_ = true;
        SaveStepShot(L"2b-label");
        PressKey(VK_ESCAPE);
        ClickAt(ClientPointOnScreen(page_, 500, 350));
        ::Sleep(500);
    }

    // 2 (the rest). A picture added through the page menu and the system's open dialog, moved by dragging it
    //    and made half transparent with its menu's slider.
    void AddPicture() {
        const std::wstring first = StoredCurrentPage(bookPath_, kPassword);
        // The picture: a red PNG written here, chosen in the open dialog.
        const std::wstring png = folder_.path + L"day-picture.png";
        {
            raii::SurfaceDc red(CreateSurfaceDC(nullptr, 120, 90));
            int w = 0, h = 0;
            BYTE* bits = red ? SurfaceBits(red.get(), &w, &h) : nullptr;
            ASSERT_TRUE(bits);
            for (int i = 0; i < w * h; ++i) bits[i * 4] = 0, bits[i * 4 + 1] = 0, bits[i * 4 + 2] = 255, bits[i * 4 + 3] = 255;
            ASSERT_TRUE(SaveSurfacePng(red.get(), png));
        }
        HWND add = PageMenuEntry(kMenuNewPicture, POINT{360, 200});
        ASSERT_TRUE(add);
        ClickWindow(add);
        ChooseInFileDialog(png, L"2c-open-dialog");
        if (::testing::Test::HasFatalFailure()) return;
        auto stored = [&] { return StoredPicture(first); };
        std::vector<int> placed;
        ASSERT_TRUE(WaitFor([&] { return (placed = stored()).size() == 3; })) << "the picture is not stored";
        HWND picture = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (picture = ShownPicture(page_)) != nullptr; }, 5000))
            << "the picture is not shown";
        ::Sleep(500);
        SaveStepShot(L"2d-picture");
        const POINT from = CentreOf(picture);
        DragFromTo(from, POINT{from.x + 80, from.y + 40}, 12);
        SaveStepShot(L"2e-picture-moved");
        // Half transparent: the picture's menu, its slider taken with the keys to the middle.
        RightClickAt(CentreOf(picture));
        HWND menu = p_->WaitWindow([](const FoundWindow& w) {
            return ::IsWindowVisible(w.wnd) && ::GetDlgItem(w.wnd, kPictureOpacity);
        }, 5000).wnd;
        ASSERT_TRUE(menu) << "a right click on the picture shows no picture menu";
        ::Sleep(300);
        HWND slider = ::GetDlgItem(menu, kPictureOpacity);
        ClickWindow(slider);
        const LRESULT top = ::SendMessageW(slider, TBM_GETRANGEMAX, 0, 0);
        for (int i = 0; i < 300; ++i) {
            const LRESULT pos = ::SendMessageW(slider, TBM_GETPOS, 0, 0);
            if (pos == top / 2) break;
            PressKey(pos > top / 2 ? VK_LEFT : VK_RIGHT);
        }
        EXPECT_EQ(top / 2, ::SendMessageW(slider, TBM_GETPOS, 0, 0)) << "the slider does not follow the keys";
        ::Sleep(300);
        SaveStepShot(L"2f-picture-half");
        PressKey(VK_ESCAPE);
        // A click on the page away from it ends the picture's editing: its place and opacity are stored.
        ClickAt(ClientPointOnScreen(page_, 300, 380));
        std::vector<int> now;
        EXPECT_TRUE(WaitFor([&] {
            now = stored();
            return now.size() == 3 && now[0] == placed[0] + 80 && now[1] == placed[1] + 40 && now[2] == 50;
        })) << "the picture is stored at " << (now.empty() ? -1 : now[0]) << "," << (now.empty() ? -1 : now[1])
            << " with opacity " << (now.empty() ? -1 : now[2]) << ", placed at " << placed[0] << "," << placed[1];
        ::Sleep(500);
        picture_ = now;
        picturePlace_ = ClientPlaceOf(picture, page_);
        SaveStepShot(L"2g");
    }

    // 5. Exit from the tray menu; a new start refuses a wrong password and the right one shows the last page
    //    as it was.
    void ExitAndComeBack() {
        ExitFromTray();
        if (::testing::Test::HasFatalFailure()) return;
        const SqlRows stored = StoredBoxes(bookPath_, kPassword);
        ASSERT_EQ(boxes_, stored.size());
        EXPECT_EQ(kPageText, stored[0][0]);
        StartRefusingThenOpening(L"wrong", kPassword);
        if (::testing::Test::HasFatalFailure()) return;
        ExpectPictureAndLabelAsLeft();
        SaveStepShot(L"5");
    }

    // 6. The book's password changed on the manager's settings page; after a restart only the new one opens it.
    void ChangePassword() {
        HWND menu = OpenTrayMenu();
        ASSERT_TRUE(menu) << "no tray menu";
        EXPECT_EQ(L"管理...", TextOf(::GetDlgItem(menu, kTrayManage)));
        ClickWindow(::GetDlgItem(menu, kTrayManage));
        HWND manager = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            for (HWND w : p_->TopWindows(L"#32770"))
                if (HWND b = FindDescendant(w, kSetChangePassword))
                    if (::IsWindowVisible(b)) return (manager = w) != nullptr;
            return false;
        })) << "no settings page in the manager window";
        ::Sleep(500);
        HWND change = FindDescendant(manager, kSetChangePassword);
        // The password part lies at the page's bottom: scrolled into view with the wheel when it is not shown.
        RECT frame = {}, button = {};
        ::GetWindowRect(manager, &frame);
        for (int i = 0; i < 10; ++i) {
            ::GetWindowRect(change, &button);
            if (button.bottom <= frame.bottom - 4) break;
            MouseTo((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
            Wheel(-1);
        }
        ASSERT_LE(button.bottom, frame.bottom) << "the password part cannot be reached";
        TypeInto(FindDescendant(manager, kSetCurrentPassword), kPassword);
        TypeInto(FindDescendant(manager, kSetNewPassword), kNewPassword);
        TypeInto(FindDescendant(manager, kSetConfirmPassword), kNewPassword);
        SaveStepShot(L"6");
        ClickWindow(change);
        ASSERT_TRUE(AnswerBox(*p_, L"设置新密成功！", IDOK)) << "the password change was not confirmed";
        EXPECT_TRUE(OpensWith(bookPath_, kNewPassword));
        EXPECT_FALSE(OpensWith(bookPath_, kPassword));
        // The restart: the manager closed, exit from the tray and a new start.
        ::PostMessageW(manager, WM_CLOSE, 0, 0);
        ExitFromTray();
        if (::testing::Test::HasFatalFailure()) return;
        StartRefusingThenOpening(kPassword, kNewPassword);
        SaveStepShot(L"6b-new-password-opens");
    }

    // The program ended the way the user ends it, for the fixture's end.
    void Close() {
        if (!p_ || !p_->Running()) return;
        if (main_ && ::IsWindow(main_)) ::PostMessageW(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
        p_->WaitExit(15000);
    }

private:
    // An entry of the page menu, opened with a right click on the page.
    HWND PageMenuEntry(int id, POINT at = POINT{500, 350}) {
        RightClickAt(ClientPointOnScreen(page_, at.x, at.y));
        HWND menu = p_->WaitWindow([](const FoundWindow& w) {
            return ::IsWindowVisible(w.wnd) && ::GetDlgItem(w.wnd, kMenuPrevious) && ::GetDlgItem(w.wnd, kMenuNext);
        }, 5000).wnd;
        EXPECT_TRUE(menu) << "a right click on the page shows no page menu";
        if (!menu) return nullptr;
        ::Sleep(300);
        HWND entry = ::GetDlgItem(menu, id);
        EXPECT_TRUE(entry && ::IsWindowVisible(entry)) << "the page menu has no entry " << id;
        return entry && ::IsWindowVisible(entry) ? entry : nullptr;
    }

    // The page's one stored picture as x, y and opacity; empty unless there is exactly one.
    std::vector<int> StoredPicture(const std::wstring& page) {
        SqlRows rows;
        CSqlite book;
        if (!book.Open(bookPath_, kPassword) ||
            !QueryRows(book, {L"select x, y, Alpha from T_PageImageS where IdtPage = ?", {page}}, rows, nullptr, false) ||
            rows.size() != 1)
            return {};
        return {std::stoi(rows[0][0]), std::stoi(rows[0][1]), std::stoi(rows[0][2])};
    }

    // The labels stored on the page.
    std::vector<std::wstring> StoredLabels(const std::wstring& page) {
        SqlRows rows;
        CSqlite book;
        std::vector<std::wstring> labels;
        if (book.Open(bookPath_, kPassword) &&
            QueryRows(book, {L"select DispLabel from T_PageLabelS where IdtPage = ?", {page}}, rows, nullptr, false))
            for (const SqlRow& row : rows) labels.push_back(row[0]);
        return labels;
    }

    // After a new start the page shows its picture where it was left, still half transparent on the screen,
    // with its stored place and opacity, and the page keeps its label.
    void ExpectPictureAndLabelAsLeft() {
        HWND picture = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (picture = ShownPicture(page_)) != nullptr; }, 5000))
            << "the picture is not shown again";
        EXPECT_EQ(picturePlace_.x, ClientPlaceOf(picture, page_).x) << "the picture is not where it was left";
        EXPECT_EQ(picturePlace_.y, ClientPlaceOf(picture, page_).y);
        const std::wstring shownPage = StoredCurrentPage(bookPath_, kPassword);
        EXPECT_EQ(picture_, StoredPicture(shownPage));
        ::Sleep(500);
        const POINT centre = CentreOf(picture);
        raii::SurfaceDc shot = CaptureScreen(RECT{centre.x, centre.y, centre.x + 1, centre.y + 1});
        ASSERT_TRUE(shot);
        const DWORD pixel = PixelAt(shot.get(), 0, 0);
        ExpectHalfRed(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel),
                      "on the screen");
        // Every shadow shown lies evenly around a shown window: none is left of a hidden one.
        std::vector<RECT> shown;
        for (HWND w : p_->TopWindows(L"")) {
            wchar_t cls[32] = {};
            ::GetClassNameW(w, cls, 32);
            RECT r = {};
            if (::IsWindowVisible(w) && std::wstring(cls) != L"ShadowWnd" && ::GetWindowRect(w, &r)) shown.push_back(r);
        }
        for (HWND shadow : p_->TopWindows(L"ShadowWnd")) {
            if (!::IsWindowVisible(shadow)) continue;
            RECT s = {};
            ::GetWindowRect(shadow, &s);
            bool around = false;
            for (const RECT& w : shown) {
                const LONG m = w.left - s.left;
                around = around || (m > 0 && w.top - s.top == m && s.right - w.right == m && s.bottom - w.bottom == m);
            }
            EXPECT_TRUE(around) << "a shadow without its window at " << s.left << "," << s.top << "-" << s.right << ","
                                << s.bottom;
        }
        if (labelled_) {
            EXPECT_EQ(std::vector<std::wstring>{kLabel}, StoredLabels(shownPage))
                << "the page lost its label";
        }
    }

    // The page exported through the page menu's export sub-menu and the system's save dialog: the file's bytes.
    std::string ExportThrough(int entry, const std::wstring& out, const std::wstring& shot) {
        HWND exportEntry = PageMenuEntry(kMenuExport);
        EXPECT_TRUE(exportEntry);
        if (!exportEntry) return "";
        MouseTo(CentreOf(exportEntry).x, CentreOf(exportEntry).y);
        HWND sub = p_->WaitWindow([](const FoundWindow& w) {
            return ::IsWindowVisible(w.wnd) && ::GetDlgItem(w.wnd, kExportText);
        }, 5000).wnd;
        EXPECT_TRUE(sub) << "the export entry opens no sub-menu";
        if (!sub) return "";
        ::Sleep(300);
        ClickWindow(::GetDlgItem(sub, entry));
        ChooseInFileDialog(out, shot);
        if (::testing::Test::HasFatalFailure()) return "";
        EXPECT_TRUE(WaitFor([&] { return ::GetFileAttributesW(out.c_str()) != INVALID_FILE_ATTRIBUTES; }))
            << "no exported file for entry " << entry;
        ::Sleep(500);
        std::string bytes;
        if (FILE* f = _wfopen(out.c_str(), L"rb")) {
            char buf[4096];
            for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
            fclose(f);
        }
        return bytes;
    }

    // The exported picture shows the page's picture where the page window shows it (the export lays the page
    // inside a shadow as wide as its margin): red, mixed half with the template beneath.
    void ExpectPictureInExport(const std::wstring& png) {
        HWND picture = ShownPicture(page_);
        ASSERT_TRUE(picture) << "the page shows no picture";
        RECT r = {};
        ::GetWindowRect(picture, &r);
        POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::ScreenToClient(page_, &centre);
        ASSERT_TRUE(EnsureGdiplus());
        std::unique_ptr<Gdiplus::Bitmap> loaded(Gdiplus::Bitmap::FromFile(png.c_str()));
        ASSERT_TRUE(loaded && loaded->GetLastStatus() == Gdiplus::Ok) << "the exported picture cannot be read";
        RECT client = {};
        ::GetClientRect(page_, &client);
        EXPECT_GE(loaded->GetWidth(), static_cast<UINT>(client.right / 2)) << "the exported picture is too small";
        Gdiplus::Color c;
        loaded->GetPixel(centre.x + kExportMargin, centre.y + kExportMargin, &c);
        ExpectHalfRed(c.GetR(), c.GetG(), c.GetB(), "in the exported picture");
    }

    // The system's open or save dialog answered with a full path typed into its file name field and Enter.
    void ChooseInFileDialog(const std::wstring& path, const std::wstring& shot) {
        HWND dialog = p_->WaitWindow([](const FoundWindow& w) {
            return ::IsWindowVisible(w.wnd) && (::GetDlgItem(w.wnd, kFileNameCombo) || ::GetDlgItem(w.wnd, kFileNameEdit));
        }, 10000).wnd;
        ASSERT_TRUE(dialog) << "no file dialog";
        ::Sleep(800);
        HWND name = ::GetDlgItem(dialog, kFileNameCombo);
        if (!name) name = ::GetDlgItem(dialog, kFileNameEdit);
        if (HWND edit = ::FindWindowExW(name, nullptr, L"Edit", nullptr)) name = edit;
        TypeInto(name, path);
        ::Sleep(300);
        SaveStepShot(shot);
        PressKey(VK_RETURN);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 5000))
            << "the file dialog stayed";
    }

    // "退出" of the tray menu, which ends the program.
    void ExitFromTray() {
        HWND menu = OpenTrayMenu();
        ASSERT_TRUE(menu) << "no tray menu";
        EXPECT_EQ(L"退出", TextOf(::GetDlgItem(menu, kTrayExit)));
        ClickWindow(::GetDlgItem(menu, kTrayExit));
        ASSERT_EQ(0u, p_->WaitExit()) << "the tray menu's exit did not end the program";
    }

    // A new start: the login refuses `refused` and opens the book with `right`, and the page shows the day's
    // text box again with its text and its bold word.
    void StartRefusingThenOpening(const std::wstring& refused, const std::wstring& right) {
        p_.reset(new PenwellProcess(copy_.program));
        login_ = p_->WaitLogin().wnd;
        ASSERT_TRUE(login_) << "no login at the new start";
        EXPECT_EQ(kBook, ComboSelection(::GetDlgItem(login_, kLoginBooks)));
        TypeInto(::GetDlgItem(login_, kLoginPassword), refused);
        ClickWindow(::GetDlgItem(login_, IDOK));
        ASSERT_TRUE(AnswerBox(*p_, L"密码错误，重新输入密码！", IDOK)) << "a wrong password was not refused";
        EXPECT_FALSE(p_->HasMainWindow());
        TypeInto(::GetDlgItem(login_, kLoginPassword), right);
        ClickWindow(::GetDlgItem(login_, IDOK));
        main_ = p_->WaitMainWindow();
        ASSERT_TRUE(main_) << "the right password did not open the book";
        ASSERT_TRUE(WaitFor([&] { return (page_ = FindPageWindow(*p_)) != nullptr; }));
        box_ = WaitChild(page_, L"TRichEdit");
        ASSERT_TRUE(box_) << "the page's text box is not shown again";
        ::Sleep(500);
        const Copied shown = CopyBoxContent(box_);
        EXPECT_EQ(kPageText, shown.text);
        EXPECT_TRUE(RtfHasBoldAndRed(shown.rtf, kColourThroughToolBar)) << "the formats did not come back";
        ClickAt(ClientPointOnScreen(page_, 500, 350));
    }

    // The tool bar (opened with a right click in the box when it is not shown): its bold button and a cell of its
    // text-colour picker clicked; the keyboard stays with the box, so that the next text takes the formats.
    void ToolBarFormat(int cellX, int cellYBelowLabel, bool withColour) {
        HWND bar = nullptr;
        auto shownBar = [&] { return (bar = p_->ShownDialogWith(kBarBold)) != nullptr; };
        if (!shownBar()) {
            RightClickAt(CentreOf(box_));
            ASSERT_TRUE(WaitFor(shownBar, 5000)) << "a right click in the box shows no tool bar";
            ::Sleep(300);
            PressKey(VK_END);  // the caret back at the end of the text, before any format is chosen
        }
        ClickWindow(::GetDlgItem(bar, kBarBold));
        if (!withColour) return;  // the tool bar gives the keyboard back to the box
        ClickWindow(::GetDlgItem(bar, kBarTextColor));
        HWND picker = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            for (HWND w : p_->TopWindows(L"#32770"))
                if (w != bar && ::IsWindowVisible(w) && ::GetDlgItem(w, kPickerLabel) && ::GetDlgItem(w, 1000) &&
                    ::GetDlgItem(w, 1001))
                    return (picker = w) != nullptr;
            return false;
        }, 5000)) << "no colour picker";
        ::Sleep(300);
        RECT label = {};
        ::GetWindowRect(::GetDlgItem(picker, kPickerLabel), &label);
        POINT base = {0, label.bottom};
        ::ScreenToClient(picker, &base);
        ClickAt(ClientPointOnScreen(picker, cellX, base.y + cellYBelowLabel));
        ::Sleep(300);
        // A chosen colour closes the picker and the keyboard stays with the box: the next text takes the
        // formats where the caret is (a click or a caret key would drop them).
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(picker) || !::IsWindowVisible(picker); }, 3000))
            << "the colour picker stays after a colour is chosen";
    }

    // The tray icon's right click comes from the shell, which real input cannot reach here: it is posted. Another
    // program's window taking the activation closes a menu, so it is opened again then.
    HWND OpenTrayMenu() {
        HWND menu = nullptr;
        for (int attempt = 0; attempt < 5 && !menu; ++attempt) {
            ::PostMessageW(main_, kTrayNotify, 0, WM_RBUTTONUP);
            menu = p_->WaitWindow([](const FoundWindow& w) { return ::GetDlgItem(w.wnd, kTrayExit) &&
                                                                    ::GetDlgItem(w.wnd, kTrayManage) &&
                                                                    !::GetDlgItem(w.wnd, kMenuPrevious); }, 5000).wnd;
        }
        if (menu) ::Sleep(200);
        return menu;
    }

    std::vector<int> picture_;  // the picture's stored x, y and opacity
    POINT picturePlace_ = {};   // and where the page window shows it
    bool labelled_ = false;
    ProgramCopy copy_;
    DesktopFolder folder_;
    std::wstring bookPath_;
    std::unique_ptr<PenwellProcess> p_;
    HWND login_ = nullptr;
    HWND main_ = nullptr;
    HWND page_ = nullptr;
    HWND box_ = nullptr;
    size_t boxes_ = 1;  // text boxes the day has stored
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
        {"2 a picture", &DiaristDay::AddPicture},
        {"2 a label", &DiaristDay::AddLabel},
        {"3 the next page by the corner and back by the menu", &DiaristDay::TurnAndComeBack},
        {"4 search and export", &DiaristDay::SearchAndExport},
        {"5 exit from the tray and back", &DiaristDay::ExitAndComeBack},
        {"6 a new password", &DiaristDay::ChangePassword},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        (day.*step.run)();
        if (::testing::Test::HasFatalFailure()) break;
    }
    day.Close();
}

}  // namespace
