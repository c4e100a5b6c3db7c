// Settings page.
#include "CDlgSet.h"

#include <algorithm>
#include <cwctype>

#include "AppInstance.h"
#include "CDlgColorSel.h"
#include "ConfFile.h"
#include "Connections.h"
#include "CurrentBook.h"
#include "DataFolderChoice.h"
#include "DbNames.h"
#include "ExplorerLaunch.h"
#include "Fonts.h"
#include "MsgBox.h"
#include "RememberedPassword.h"
#include "SecretText.h"
#include "SelectFolderDlg.h"
#include "SqlFunctions.h"
#include "TextUtils.h"
#include "ThemeColors.h"
#include "ThemeSettings.h"
#include "VantleApi.h"

namespace {

// Loads the settings page from the user database and writes a setting back as soon as its control
// reports a change, so there is no separate save step. OnInitDialog fills the controls, then
// OnCommand sends list choices and clicks to their handlers. A colour takes a longer way: the
// picker opens without blocking, and the choice comes back later as a message that WindowProc
// hands on, with choosingColor_ telling which button it belongs to. A new data folder ends in a
// restart, while a new password changes the book's key before the kept copies follow.
const wchar_t kCaption[] = L"Penwell";

std::wstring SelectedText(HWND combo) {
    const LRESULT index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? std::wstring() : CDlg::GetComboText(combo, static_cast<int>(index));
}

// Moves both ends inwards: " 12 " gives b = 1 and e = 3, so two characters from index 1 are kept.
// For text of blanks only, b reaches e, the second loop does not run and the result is empty.
std::wstring Trimmed(const std::wstring& text) {
    size_t b = 0, e = text.size();
    while (b < e && std::iswspace(text[b])) ++b;
    while (e > b && std::iswspace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

bool HasBlank(const std::wstring& text) {
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(c) != 0; });
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // The failure value has all its bits set, so the directory bit alone would make a missing path
    // look like a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int Info(const wchar_t* text, HWND owner) { return ShowMsgBox(text, kCaption, owner, kMsgBoxIconInfo); }

}  // namespace

const std::vector<std::wstring>& CDlgSet::FontSizes() {
    static const std::vector<std::wstring> sizes = {L"8",  L"9",  L"10", L"11", L"12", L"14", L"16", L"18",
                                                    L"20", L"22", L"24", L"26", L"28", L"36", L"48", L"72"};
    return sizes;
}

CDlgSet::CDlgSet(HWND parent) : CDlg(IDD, parent) {}

bool CDlgSet::Create(HWND parent) {
    // A null parent keeps the one given to the constructor.
    if (parent) SetOwnerWnd(parent);
    return CreateModeless();
}

bool CDlgSet::OnInitDialog() {
    // The base's answer: a page made as the host's attached pop-up takes no focus.
    const bool focus = CDlg::OnInitDialog();
    SkinControls();
    CSqlite& db = GetUserDataDb();
    // _wtoi gives 0 for empty text or text that is no number, so such a value leaves the box
    // unticked.
    SetItemCheck(Handle(), kClickCreateCheck, _wtoi(SysConfGet(db, db::key::kClickCreateRichEdit, Handle()).c_str()) != 0);
    SetItemCheck(Handle(), kShowToolCheck, _wtoi(SysConfGet(db, db::key::kEnableShowRichEditTool, Handle()).c_str()) != 0);
    ::SetWindowTextW(Item(kDataFolderEdit), ConfGetDBDir().c_str());
    smoothScroll_ = true;
    SetUpSmoothScroll();
    FillFontList(kUiFontList, db::key::kUiFont);
    FillFontList(kEditFontList, db::key::kDefRichEditFont);
    HWND sizes = Item(kEditSizeList);
    ::SendMessageW(sizes, CB_RESETCONTENT, 0, 0);
    for (const std::wstring& size : FontSizes())
        ::SendMessageW(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size.c_str()));
    const std::wstring size = Trimmed(SysConfGet(db, db::key::kDefRichEditFontSize, Handle()));
    if (!size.empty()) {
        // The whole text must match, since a search by prefix would take "2" for "20". A stored
        // size that is not listed, such as "13", gives CB_ERR (-1), and selecting -1 leaves the
        // list with no choice.
        const LRESULT at = ::SendMessageW(sizes, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(size.c_str()));
        ::SendMessageW(sizes, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    // The lists' edit parts only show the choice: a typed name would name no font.
    for (int id : {kUiFontList, kEditFontList, kEditSizeList})
        if (HWND edit = ::GetWindow(Item(id), GW_CHILD)) ::SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    ::SendMessageW(Item(kUiFontList), CB_SETDROPPEDWIDTH, 200, 0);
    SetItemTip(Handle(), kChangeFolderButton, L"可以更改为备份的数据文件");
    return focus;
}

void CDlgSet::SkinControls() {
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    struct Heading {
        int id;
        UINT png;
        int size, x, y;
    } headings[] = {{kHeadingSystem, 137, 14, 4, 1}, {kHeadingEdit, 169, 24, -2, 0}, {kHeadingPassword, 167, 12, 6, 1}};
    for (const Heading& h : headings) {
        HWND wnd = Item(h.id);
        TCtrlImage(wnd, module, h.png, h.size, h.x, h.y, 102, g_AppColor);
        TCtrlUnline(wnd, g_AppColor, 1, 0, -1, 103);
        TCtrlSetTextLeftPos(wnd, 24);
    }
    for (int id : {kAppColorButton, kTextColorButton}) {
        TCtrlImage(Item(id), module, 142, 14, 4, 0, 102, g_AppColor);
        TCtrlLinearGradienBk(Item(id), g_AppColor, 1, 1);
    }
    TCtrlBkColor(Item(kAppColorSwatch), g_AppColor, 1);
    TCtrlBkColor(Item(kTextColorSwatch), g_AppColorText, 1);
    for (int id : {kChangeFolderButton, kLocateFolderButton, kChangePasswordButton})
        TCtrlLinearGradienBk(Item(id), g_AppColor, 1, 1);
    for (int id : {kCurrentPassword, kNewPassword, kConfirmPassword, kDataFolderEdit})
        TCtrlUnline(Item(id), g_AppColor, 1, 0, 1, 103);
}

// Puts the fonts used before on top, newest first, then the installed families that are not among
// them, and last selects the stored font, which can only be found once the entries exist.
void CDlgSet::FillFontList(int listId, const wchar_t* key) {
    HWND combo = Item(listId);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    SqlRows recent;
    QueryRows(GetUserDataDb(), {L"select FontName from T_FontHistory order by DateTime DESC", {}}, recent, Handle(),
              true);
    std::vector<std::wstring> listed;
    // Ignores case, so "Arial" from the history keeps an installed "ARIAL" from being listed a
    // second time.
    auto seen = [&](const std::wstring& name) {
        return std::any_of(listed.begin(), listed.end(),
                           [&](const std::wstring& l) { return _wcsicmp(l.c_str(), name.c_str()) == 0; });
    };
    for (const SqlRow& row : recent) {
        if (row.empty() || row[0].empty() || seen(row[0])) continue;
        listed.push_back(row[0]);
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row[0].c_str()));
    }
    std::vector<std::wstring> families;
    ListFontFamilies(families, ANSI_CHARSET);
    ListFontFamilies(families, GB2312_CHARSET);
    for (const std::wstring& face : families) {
        if (seen(face)) continue;
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
    }
    // With no stored font, or one that matches no entry, the list stays without a choice because
    // the reset above cleared it.
    const std::wstring stored = Trimmed(SysConfGet(GetUserDataDb(), key, Handle()));
    if (!stored.empty())
        ::SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(stored.c_str()));
}

// Stores the font, dates its history row and moves its entry to the top, the order FillFontList
// would build from that date. Choosing entry 5 deletes it there, inserts it at 0 and selects it
// again, because deleting the selected entry drops the selection. CB_SETCURSEL sends no
// CBN_SELCHANGE, so this does not run again.
void CDlgSet::OnFontChosen(int listId) {
    HWND combo = Item(listId);
    const LRESULT index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return;
    // The name is copied out first, as the entry it comes from is deleted below.
    const std::wstring name = CDlg::GetComboText(combo, static_cast<int>(index));
    if (name.empty()) return;
    CSqlite& db = GetUserDataDb();
    SysConfSet(db, listId == kUiFontList ? db::key::kUiFont : db::key::kDefRichEditFont, name, Handle());
    // One row per face: the face itself is the row's key.
    SetRecord(db, db::col::kFontName, db::kFontHistory, db::col::kFontName, name, Handle(),
              {{db::col::kDateTime, GetNowText()}});
    ::SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    // Only the interface font is applied at once; the editor's font is just stored here.
    if (listId == kUiFontList) TSetAppUI_Font(name.c_str(), TRUE);
}

void CDlgSet::OnSizeChosen() {
    const std::wstring size = SelectedText(Item(kEditSizeList));
    // Without a selection the text is empty, and the stored size is left as it is.
    if (!size.empty()) SysConfSet(GetUserDataDb(), db::key::kDefRichEditFontSize, size, Handle());
}

// Reads the state back from the box and stores it as "1" or "0", the form OnInitDialog turns into
// a tick again.
void CDlgSet::OnSwitch(int checkId) {
    const bool ticked = ::SendMessageW(Item(checkId), BM_GETCHECK, 0, 0) == BST_CHECKED;
    SysConfSet(GetUserDataDb(), checkId == kClickCreateCheck ? db::key::kClickCreateRichEdit
                                                             : db::key::kEnableShowRichEditTool,
               ticked ? L"1" : L"0", Handle());
}

void CDlgSet::OnChooseColor(int buttonId) {
    RECT r = {};
    ::GetWindowRect(Item(buttonId), &r);
    auto* picker = new CDlgColorSel(Handle());  // deletes itself when its window goes
    // The anchor is the button's rectangle in screen coordinates, set before the window is
    // created.
    CDlg::SetAnchor(picker, r.left, r.top, r.right, r.bottom);
    if (!picker->CreateModeless()) {
        // No window was made, so none can go and take the object with it; it has to be freed here.
        delete picker;
        return;
    }
    // Set only once the picker exists, so a failed start does not change which button the next
    // colour is for.
    choosingColor_ = buttonId;
    ::ShowWindow(picker->Handle(), SW_SHOW);
}

// Repaints the swatch, then changes the colour of the program. Before any picker was opened
// choosingColor_ is 0, which matches neither button, so the message does nothing.
void CDlgSet::OnColorChosen(DWORD argb) {
    if (choosingColor_ == kAppColorButton) {
        TCtrlBkColor(Item(kAppColorSwatch), argb, 1);
        TDoInvalidateAndPaint(Item(kAppColorSwatch), 0, 0, 0, 0);
        ChangeAppColor(argb, Handle());
    } else if (choosingColor_ == kTextColorButton) {
        TCtrlBkColor(Item(kTextColorSwatch), argb, 1);
        TDoInvalidateAndPaint(Item(kTextColorSwatch), 0, 0, 0, 0);
        ChangeAppTextColor(argb, Handle());
    }
}

void CDlgSet::OnChangeFolder() {
    CSelectFolderDlg chooser(L"设置数据文件夹...", Handle());
    if (chooser.DoModal() != IDOK) return;
    const std::wstring folder = chooser.GetFolderPath();
    // An empty refusal means the folder is accepted; otherwise it is the text to show, and nothing
    // has been changed yet.
    const std::wstring refusal = DataFolderRefusal(folder);
    if (!refusal.empty()) {
        Info(refusal.c_str(), Handle());
        return;
    }
    // The new instance reads the folder from "conf.xml": without it, a restart would come back to the old one.
    if (!ConfSetDBDir(folder)) {
        Info(L"保存数据文件夹设置失败，请检查软件目录中的conf.xml文件是否可写！", Handle());
        return;
    }
    RestartProgram();
}

void CDlgSet::OnLocateFolder() {
    const std::wstring folder = GetItemText(Handle(), kDataFolderEdit, true);
    // An empty or vanished folder makes the click do nothing.
    if (folder.empty() || !IsFolder(folder)) return;
    ShowInExplorer(folder, Handle(), SW_SHOWNORMAL);
}

// The checks run from the current password to the new one, and nothing is changed until all have
// passed. Every way out wipes the four copies of passwords held here.
void CDlgSet::OnChangePassword() {
    std::wstring current = GetItemText(Handle(), kCurrentPassword, true);
    std::wstring fresh = GetItemText(Handle(), kNewPassword, true);
    std::wstring confirm = GetItemText(Handle(), kConfirmPassword, true);
    std::wstring login = GetLoginPassword();
    // Called before each closing message, because a message box waits for the user and the plain
    // text would stay in memory as long as it is open. The question about an empty password comes
    // before the wipe, as fresh is still needed after a yes.
    auto wipe = [&] {
        WipeTextCapacity(current);
        WipeTextCapacity(fresh);
        WipeTextCapacity(confirm);
        WipeTextCapacity(login);
    };
    if (current != login) {
        wipe();
        Info(L"密码错误，请重新输入！", Handle());
        return;
    }
    // Tabs and line breaks count as blanks too. Empty text has none, so an empty password gets
    // through to the question below.
    if (HasBlank(fresh)) {
        wipe();
        Info(L"新密码不能含有空格，请重新输入！", Handle());
        return;
    }
    if (confirm != fresh) {
        wipe();
        Info(L"新密码两次输入不一致，请重新输入！", Handle());
        return;
    }
    if (fresh.empty() && ShowMsgBox(L"新密码设置为空，是否继续？", kCaption, Handle(),
                                    kMsgBoxYesNo | kMsgBoxIconQuestion) != kMsgBoxResultYes) {
        wipe();
        return;
    }
    // The book's key comes first: if this fails, the login password, the kept one and the
    // remembered one still hold the old value that opens the book.
    if (!SetDbKey(OpenDiaryDb(L"", L""), fresh)) {
        wipe();
        Info(L"密码格式错误，请重新输入！", Handle());
        return;
    }
    // Every copy of the password follows the book's new key: the next change compares with it, a reopening
    // of the book uses it, and a remembered login password fills in the one that opens the book.
    SetLoginPassword(fresh);
    SetKeptBookPassword(fresh);
    CSqlite& db = GetUserDataDb();
    // An empty stored value means no password is remembered, and then none is written.
    if (!SysConfGet(db, db::key::kLoginKey, Handle()).empty()) StoreRememberedPassword(db, fresh, true, Handle());
    wipe();
    Info(L"设置新密成功！", Handle());
}

// List changes are tested first because the switch below takes clicks only. Other notifications,
// such as an edit box gaining focus, carry a control id too and go to the base class.
bool CDlgSet::OnCommand(UINT id, UINT code, HWND control) {
    const int item = static_cast<int>(id);
    if (code == CBN_SELCHANGE) {
        if (item == kUiFontList || item == kEditFontList) {
            OnFontChosen(item);
            return true;
        }
        if (item == kEditSizeList) {
            OnSizeChosen();
            return true;
        }
    }
    if (code != BN_CLICKED) return CDlg::OnCommand(id, code, control);
    switch (item) {
        case kAppColorButton:
        case kTextColorButton: OnChooseColor(item); return true;
        case kChangeFolderButton: OnChangeFolder(); return true;
        case kLocateFolderButton: OnLocateFolder(); return true;
        case kChangePasswordButton: OnChangePassword(); return true;
        case kClickCreateCheck:
        case kShowToolCheck: OnSwitch(item); return true;
        default: return CDlg::OnCommand(id, code, control);
    }
}

LRESULT CDlgSet::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PENWELL_COLORCHOSEN) {
        // The message carries the colour in wParam, cut to its low 32 bits.
        OnColorChosen(static_cast<DWORD>(wParam));
        return 0;
    }
    return CDlg::WindowProc(msg, wParam, lParam);
}
