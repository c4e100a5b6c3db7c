// The real Penwell.exe's formatting tool bar under a text box being written, driven by the real mouse and keys:
// a colour chosen in its picker (or the picker left with Esc) and the typing that goes on in the box after it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ConfFile.h"
#include "PenwellProcess.h"
#include "SqlFunctions.h"
#include "UserInput.h"

namespace {

using namespace userinput;

const wchar_t kBookPassword[] = L"色pw8";
const int kLoginPassword = 1037;
const int kBarBold = 243, kBarTextColor = 248, kBarBackColor = 247;
const int kPickerLabel = 1005, kPickerMore = 1000;
// The picker's red: the second cell of its standard row, 192 pixels below its first label.
const int kRedCellX = 17 + 22 + 7, kRedCellY = 192 + 7;
const char kRedInRtf[] = "\\red255\\green0\\blue0";

// The stored text boxes of the book: their text and their RTF (as bytes below 128), read with a fresh connection.
SqlRows StoredBoxes(const std::wstring& bookPath) {
    SqlRows rows;
    CSqlite book;
    if (book.Open(bookPath, kBookPassword))
        QueryRows(book, {L"select Text, cast(RtfData as text) from T_RichEditS order by rowid", {}}, rows, nullptr, false);
    return rows;
}
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += static_cast<char>(c < 128 ? c : '?');
    return out;
}

class ToolBarExe {
public:
    ToolBarExe() {
        ok_ = ConfSetDBDir(copy_.data);
        bookPath_ = copy_.data + L"色.ddb";
        ok_ = ok_ && ::CopyFileW((copy_.program + L"DiaryData.db").c_str(), bookPath_.c_str(), FALSE);
        CSqlite book;
        ok_ = ok_ && book.Open(bookPath_, L"") && SetDbKey(book, kBookPassword);
    }

    // Logged in with the page window shown; false when that did not happen.
    bool Start() {
        if (!ok_) return false;
        p_.reset(new PenwellProcess(copy_.program));
        FoundWindow login = p_->WaitLogin();
        if (!login.wnd) return false;
        ::SendMessageW(::GetDlgItem(login.wnd, kLoginPassword), WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(kBookPassword));
        ::PostMessageW(login.wnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(login.wnd, IDOK)));
        if (!p_->WaitMainWindow()) return false;
        page_ = p_->WaitWindow([](const FoundWindow& w) {
                      RECT r = {};
                      ::GetWindowRect(w.wnd, &r);
                      return (::GetWindowLongW(w.wnd, GWL_EXSTYLE) & WS_EX_LAYERED) && r.right - r.left == 640 &&
                             r.bottom - r.top == 420;
                  }).wnd;
        ::Sleep(500);
        return page_ != nullptr;
    }

    // A new box made by a double click at a page point, "ab" typed into it; the box, or null.
    HWND WriteBox(int x, int y) {
        HWND before = nullptr;
        for (HWND c = ::FindWindowExW(page_, nullptr, L"TRichEdit", nullptr); c;
             c = ::FindWindowExW(page_, c, L"TRichEdit", nullptr))
            before = c;
        DoubleClickAt(ClientPointOnScreen(page_, x, y));
        HWND box = nullptr;
        WaitFor([&] {
            for (HWND c = ::FindWindowExW(page_, nullptr, L"TRichEdit", nullptr); c;
                 c = ::FindWindowExW(page_, c, L"TRichEdit", nullptr))
                if (c != before && ::IsWindowVisible(c) && ::IsWindowEnabled(c)) box = c;
            return box != nullptr;
        }, 5000);
        if (box) TypeText(L"ab");
        return box;
    }

    // The shown tool bar, opened with a right click in the box when it is not shown.
    HWND ToolBar(HWND box) {
        HWND bar = nullptr;
        auto shown = [&] { return (bar = p_->ShownDialogWith(kBarBold)) != nullptr; };
        if (!shown()) {
            RightClickAt(CentreOf(box));
            WaitFor(shown, 5000);
            ::Sleep(300);
        }
        return bar;
    }

    // The colour picker opened by a click on the tool bar's button.
    HWND OpenPicker(HWND bar, int button) {
        ClickWindow(::GetDlgItem(bar, button));
        HWND picker = nullptr;
        WaitFor([&] {
            for (HWND w : p_->TopWindows(L"#32770"))
                if (w != bar && ::IsWindowVisible(w) && ::GetDlgItem(w, kPickerLabel) && ::GetDlgItem(w, kPickerMore))
                    return (picker = w) != nullptr;
            return false;
        }, 5000);
        ::Sleep(300);
        return picker;
    }

    void ClickRed(HWND picker) {
        RECT label = {};
        ::GetWindowRect(::GetDlgItem(picker, kPickerLabel), &label);
        POINT base = {0, label.bottom};
        ::ScreenToClient(picker, &base);
        ClickAt(ClientPointOnScreen(picker, kRedCellX, base.y + kRedCellY));
    }

    // A click on the page far from the boxes ends the editing, which stores the box.
    void EndEditing() { ClickAt(ClientPointOnScreen(page_, 560, 380)); }

    const std::wstring& BookPath() const { return bookPath_; }
    void Close() {
        if (p_) {
            if (HWND main = p_->WaitMainWindow(1000)) ::PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
            p_->WaitExit(15000);
        }
    }

private:
    ProgramCopy copy_;
    std::wstring bookPath_;
    bool ok_ = false;
    std::unique_ptr<PenwellProcess> p_;
    HWND page_ = nullptr;
};

// A red cell chosen from the text-colour and the highlight pickers, and the text-colour picker left with Esc:
// each time the picker closes, the box goes on being written, and what is typed next reaches it (in red).
TEST(PenwellToolBarExeTest, TypingAfterAColourIsChosenReachesTheBoxInThatColour) {
    struct Case {
        const char* name;
        int button;
        bool escape;
        int y;
    };
    const Case cases[] = {
        {"text colour", kBarTextColor, false, 80},
        {"highlight", kBarBackColor, false, 170},
        {"Esc", kBarTextColor, true, 260},
    };
    ToolBarExe exe;
    ASSERT_TRUE(exe.Start()) << "no page window after the login";
    size_t stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND box = exe.WriteBox(140, c.y);
        ASSERT_TRUE(box) << "the double click made no text box";
        HWND bar = exe.ToolBar(box);
        ASSERT_TRUE(bar) << "no tool bar";
        ClickWindow(::GetDlgItem(bar, kBarBold));  // as the diarist's word is written: bold, then a colour
        HWND picker = exe.OpenPicker(bar, c.button);
        ASSERT_TRUE(picker) << "no colour picker";
        if (!c.escape) {
            exe.ClickRed(picker);
            ::Sleep(300);
        }
        // Esc closes a picker that still shows, as a diarist would press it.
        if (::IsWindowVisible(picker)) PressKey(VK_ESCAPE);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(picker) || !::IsWindowVisible(picker); }, 3000))
            << "the picker stays open";
        ::Sleep(700);  // the box's focus check ticks meanwhile
        EXPECT_TRUE(::IsWindowEnabled(box)) << "the box's editing ended";
        TypeText(L"cd");
        exe.EndEditing();
        ++stored;
        SqlRows rows;
        EXPECT_TRUE(WaitFor([&] {
            rows = StoredBoxes(exe.BookPath());
            return rows.size() == stored && rows.back()[0] == L"abcd";
        }, 5000)) << "stored: " << (rows.empty() ? "nothing" : Narrow(rows.back()[0]));
        if (rows.size() != stored) break;
        const std::string rtf = Narrow(rows.back()[1]);
        EXPECT_EQ(!c.escape, rtf.find(kRedInRtf) != std::string::npos) << rtf;
    }
    exe.Close();
}

}  // namespace
