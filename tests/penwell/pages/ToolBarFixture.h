// The formatting tool bar on real windows: a page with the compositor, fake text boxes (a window holding a
// library editor) that record what the tool bar asks of them, the shipped user database and recording seams.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CDlgMenuRichEdit.h"
#include "DocCmd.h"
#include "OpenFileAsk.h"
#include "PagesUserDb.h"
#include "Raii.h"
#include "RichEdit.h"
#include "ShippedFiles.h"
#include "Sqlite.h"
#include "TSub.h"
#include "TempDir.h"
#include "TestWindowClass.h"
#include "ToolBarBox.h"
#include "VantleApi.h"
#include "WebSearch.h"
#include "WhitePage.h"

namespace toolbartest {

// A page that paints its client area opaque white, so that boxes sit on paper.
inline LRESULT CALLBACK PageProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == TM_PAINTTODC && lParam) return PaintClientWhite(wnd, lParam);
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

// A text box as the tool bar sees it: a child of the page holding an editor, with a record of the calls.
class FakeBox : public ToolBarBox {
public:
    FakeBox(HWND page, RECT r) {
        wnd = ::CreateWindowExW(0, RegisterTestClass(L"FakeTextBox", ::DefWindowProcW), L"", WS_CHILD | WS_VISIBLE,
                                r.left, r.top, r.right - r.left, r.bottom - r.top, page, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
        TSubWndAddType(wnd, SUB_HDC);
        editor = ::CreateWindowExW(0, L"TRichEdit", L"", WS_CHILD | WS_VISIBLE, 0, 0, r.right - r.left,
                                   r.bottom - r.top, wnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        AttachToolBarBox(wnd, this);
    }
    ~FakeBox() override { Destroy(); }
    void Destroy() {
        if (wnd && ::IsWindow(wnd)) {
            DetachToolBarBox(wnd);
            ::DestroyWindow(wnd);
        }
    }

    HWND EditorWindow() override { return editor; }
    void AskDelete() override {
        ++asks;
        if (onAsk) onAsk();
    }
    void InsertPicture() override { ++pictures; }
    void StoreAutoChangeLine(bool on) override { stored.push_back(std::wstring(L"AutoChangeLine=") + (on ? L"1" : L"0")); }
    void StoreAutoExternWH(bool on) override { stored.push_back(std::wstring(L"AutoExternWH=") + (on ? L"1" : L"0")); }
    void StoreEnableUrl(bool on) override { stored.push_back(std::wstring(L"IsEnableUrl=") + (on ? L"1" : L"0")); }

    TRichEdit* Editor() const { return TRichEdit::FromHandle(editor); }
    std::wstring Text() const {
        wchar_t buffer[4096] = {};
        TRichEditGetText(editor, buffer, 4096);
        return buffer;
    }
    // Characters as typed, '|' a paragraph break.
    void Type(const std::wstring& text) const {
        for (wchar_t ch : text) ::SendMessageW(editor, WM_CHAR, ch == L'|' ? 13 : ch, 1);
    }
    void SelectAll() const {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
        ::SetKeyboardState(keys);
        ::SendMessageW(editor, WM_KEYDOWN, 'A', 1);
        keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
        ::SetKeyboardState(keys);
    }

    HWND wnd = nullptr;
    HWND editor = nullptr;
    int asks = 0, pictures = 0;
    std::vector<std::wstring> stored;
    std::function<void()> onAsk;
};

// Addresses handed to the shell while the scope lasts; nothing is opened.
class OpenedAddresses {
public:
    OpenedAddresses() {
        List().clear();
        previous_ = SetWebOpener([](const std::wstring& a) { List().push_back(a); });
    }
    ~OpenedAddresses() { SetWebOpener(previous_); }
    static std::vector<std::wstring>& List() {
        static std::vector<std::wstring> list;
        return list;
    }

private:
    WebOpener previous_;
};

// The file the open-file dialog "chooses" while the scope lasts, with what the dialog was asked.
class ChosenFile {
public:
    explicit ChosenFile(std::wstring path) {
        Path() = std::move(path);
        Calls() = 0;
        During() = nullptr;
        previous_ = SetOpenFileAsker([](HWND owner, DWORD, const std::wstring&) {
            ++Calls();
            Owner() = owner;
            if (During()) During()();
            return Path();
        });
    }
    ~ChosenFile() { SetOpenFileAsker(previous_); }
    static std::wstring& Path() {
        static std::wstring path;
        return path;
    }
    static int& Calls() {
        static int calls = 0;
        return calls;
    }
    static HWND& Owner() {
        static HWND owner = nullptr;
        return owner;
    }
    // Runs while the "dialog" is open.
    static std::function<void()>& During() {
        static std::function<void()> during;
        return during;
    }

private:
    OpenFileAsker previous_;
};

inline void Pump(DWORD ms = 0) {
    const DWORD start = ::GetTickCount();
    do {
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
        if (ms) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (::GetTickCount() - start < ms);
}

class ToolBarTest : public testing::Test {
protected:
    void SetUp() override {
        if (UndoGroupCounter() < 2) UndoGroupCounter() = 2;
        BindRichEditSkin();
        ASSERT_TRUE(TRichEdit::RegisterWindowClass());
        ASSERT_TRUE(TSubApp(nullptr));
        const std::wstring user = CopyShipped(dir, L"UserData.db");
        ASSERT_FALSE(user.empty());
        ASSERT_TRUE(db.Open(user, L""));
        SetPagesUserDb(&db);
        CDlgIconManager::SetIconFolder(dir.File(L"icons"));
        page.reset(::CreateWindowExW(0, RegisterTestClass(L"ToolBarTestPage", PageProc), L"page", WS_POPUP, 100, 100,
                                     520, 420, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(page);
        TSubWndAddType(page.get(), SUB_HDC);
    }
    void TearDown() override {
        boxes.clear();
        if (g_RichEditToolBar.Handle()) g_RichEditToolBar.Destroy();
        g_RichEditToolBar.SetTargetBox(nullptr);
        page.reset();
        SetPagesUserDb(nullptr);
        CDlgIconManager::SetIconFolder(L"");
        ExitSubclassing();
    }
    FakeBox& Box(RECT r = {20, 20, 320, 180}) {
        boxes.push_back(std::make_unique<FakeBox>(page.get(), r));
        return *boxes.back();
    }
    // The tool bar made for the page and shown under the box.
    HWND ShowFor(FakeBox& box) {
        EXPECT_TRUE(g_RichEditToolBar.EnsureWindow(page.get()));
        g_RichEditToolBar.ShowFor(box.wnd);
        return g_RichEditToolBar.Handle();
    }
    HWND Bar() const { return g_RichEditToolBar.Handle(); }
    HWND Item(int id) const { return ::GetDlgItem(Bar(), id); }
    // A click on a tool bar button, as the button reports it.
    void Click(int id) {
        ::SendMessageW(Bar(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    }
    bool Checked(int id) const { return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    std::wstring ItemText(int id) const { return CDlg::GetItemText(Bar(), id, false); }
    // The combo box's field typed into: its text set, then the notification the combo box sends.
    void TypeInto(int id, const wchar_t* text) {
        ::SetWindowTextW(Item(id), text);
        ::SendMessageW(Bar(), WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(Item(id)));
    }
    // The list entry chosen.
    void Choose(int id, const wchar_t* entry) {
        const LRESULT index = ::SendMessageW(Item(id), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(entry));
        ASSERT_NE(CB_ERR, index) << "no entry";
        ::SendMessageW(Item(id), CB_SETCURSEL, index, 0);
        ::SendMessageW(Bar(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(id)));
    }

    TempDir dir;
    CSqlite db;
    raii::Window page;
    std::vector<std::unique_ptr<FakeBox>> boxes;
};

}  // namespace toolbartest
