// Login dialog.
#include "CDlgLogin.h"

#include "AppFiles.h"
#include "CDlgGuide.h"
#include "CDlgLoginImageSet.h"
#include "ConfFile.h"
#include "Connections.h"
#include "CurrentBook.h"
#include "DbNames.h"
#include "FileIo.h"
#include "Log.h"
#include "LoginBooks.h"
#include "MsgBox.h"
#include "ProgramFolders.h"
#include "RememberedPassword.h"
#include "SecretText.h"
#include "SqlFunctions.h"
#include "ThemeColors.h"
#include "VantleApi.h"

namespace {

// The new-book button and the no-book question run the new-book dialog.
CDlgLogin::NewBookHook g_newBookHook = RunNewBookDialog;

const wchar_t kNoBookQuestion[] = L"还未创建日记本，是否创建建日记本？";
const wchar_t kCaption[] = L"Penwell";

std::wstring WindowText(HWND wnd) {
    const int n = ::GetWindowTextLengthW(wnd);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    ::GetWindowTextW(wnd, &text[0], n + 1);
    text.resize(static_cast<size_t>(n));
    return text;
}

// Writes the bytes of a PNG resource to a file; false when the resource or the file fails.
}  // namespace

CDlgLogin::CDlgLogin(HWND owner, HINSTANCE module)
    : CDlg(IDD, owner, module), module_(module ? module : ::GetModuleHandleW(nullptr)) {}

CDlgLogin::~CDlgLogin() = default;

// The hook is shared by all login dialogs. An empty one disables the button of dialogs initialised
// afterwards; OnNewBook tests it again before the call.
void CDlgLogin::SetNewBookHook(NewBookHook hook) { g_newBookHook = std::move(hook); }

bool CDlgLogin::OnInitDialog() {
    CDlg::OnInitDialog();         // the white skinned ground
    TSubWndAddType(Handle(), 4);  // drop shadow
    SkinControls();
    SquareAvatarButton();
    // The new-book button one pixel higher, same size.
    HWND newBook = Item(kNewBookButton);
    RECT rc = {};
    ::GetWindowRect(newBook, &rc);
    ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&rc), 2);
    ::SetWindowPos(newBook, nullptr, rc.left, rc.top - 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::EnableWindow(newBook, g_newBookHook ? TRUE : FALSE);
    // The book named in the configuration is preferred; the list must be filled before the
    // first-start timer looks at its count.
    FillBookList(ConfGetCurDBFile());
    TCtrlTipMsg(newBook, L"新建日记本...");
    TCtrlTipMsg(Item(kAvatarButton), L"自定义图像...");
    LoadAvatar();
    ::SetTimer(Handle(), kFirstStartTimer, 1000, nullptr);
    LoadRememberedPassword();
    return true;
}

void CDlgLogin::SkinControls() {
    TCtrlDrawClose(Item(IDCANCEL), g_AppColor);
    TCtrlLinearGradienBk(Item(IDOK), g_AppColor, 1, 1);
    TCtrlLinearGradienBk(Item(kNewBookButton), g_AppColor, 0, 1);
    TCtrlImage(Item(kNewBookButton), module_, 161, 12, 0, 0, 104, g_AppColor);
    TCtrlImage(Item(kProductStatic), module_, 132, 21, 0, 0, 102, 0);
    HWND password = Item(kPasswordEdit);
    TEditSetDefShowText(password, L"请输入密码...");
    TCtrlImage(password, module_, 167, 12, 0, 3, 5, g_AppColor);
    TCtrlUnline(password, g_AppColor, 1, 0, 1, 103);
    // The edit field is the combo box's child window; a combo box without one gives null and is
    // passed over.
    HWND edit = ::GetWindow(Item(kBookList), GW_CHILD);
    if (edit) TCtrlImage(edit, module_, 168, 12, -3, 4, 5, g_AppColor);
}

void CDlgLogin::SquareAvatarButton() {
    // The round picture fills the circle inscribed in the button: the button becomes a square of its
    // smaller side at the same centre, whatever the template font makes of its dialog units.
    HWND button = Item(kAvatarButton);
    RECT rc = {};
    if (!button || !::GetWindowRect(button, &rc)) return;
    ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&rc), 2);
    // A button of 60 by 48 gets side 48 and moves (60 - 48) / 2 = 6 pixels to the right, which
    // keeps its centre.
    const int w = rc.right - rc.left, h = rc.bottom - rc.top, side = w < h ? w : h;
    ::SetWindowPos(button, nullptr, rc.left + (w - side) / 2, rc.top + (h - side) / 2, side, side,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// Tries three sources in turn: the picture stored in the user database, the built-in PNG written
// to a file, and last the PNG straight from the resource. The first two go to a uniquely named
// file in the temp folder, whose path OnAvatar later hands to the editor.
void CDlgLogin::LoadAvatar() {
    const std::wstring folder = GetProgramFolder() + kTempFolderName;
    avatarPath_ = folder + MakeUniqueFileName(L"LoginImage", folder, L"", L".png");
    HWND button = Item(kAvatarButton);
    if (ReadBlobField(GetUserDataDb(), db::col::kData, db::kSysConf, db::col::kIdt, db::key::kLoginImage,
                      avatarPath_) && FileExists(avatarPath_)) {
        TCtrlImageClipCC_F(button, avatarPath_.c_str(), g_AppColor, 1);
        return;
    }
    if (WriteResourceFile(module_, 178, L"PNG", avatarPath_)) {
        TCtrlImageClipCC_F(button, avatarPath_.c_str(), g_AppColor, 1);
        return;
    }
    // There is no file to edit in this case, and the editor treats an empty path as no picture.
    avatarPath_.clear();
    TCtrlImageClipCC(button, 178, module_, g_AppColor, 1);
}

void CDlgLogin::LoadRememberedPassword() {
    // The leading :: picks the free function; the member of the same name would hide it.
    RememberedPassword remembered = ::LoadRememberedPassword(GetUserDataDb(), Handle());
    if (!remembered.Found()) return;
    ::SetWindowTextW(Item(kPasswordEdit), remembered.password.c_str());
    // The edit control holds its own copy by now, so the local one can be cleared.
    WipeTextCapacity(remembered.password);
    ::SendMessageW(Item(kRememberCheck), BM_SETCHECK, BST_CHECKED, 0);
    TDoInvalidate(Item(kRememberCheck), RECT{0, 0, 0, 0});
}

void CDlgLogin::FillBookList(const std::wstring& preferred) {
    HWND combo = Item(kBookList);
    // Read before CB_RESETCONTENT, which would clear the selection SelectedBook asks for.
    std::wstring remembered = preferred.empty() ? SelectedBook() : preferred;
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const std::wstring& name : ListBookNames(ConfGetDBDir()))
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // The names are read back from the combo box, since a sorted list may order them differently
    // from ListBookNames and CB_SETCURSEL needs an index in the box's own order.
    std::vector<std::wstring> entries;
    const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) entries.push_back(GetComboText(combo, i));
    const int index = PreselectBook(entries, remembered);
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::wstring CDlgLogin::SelectedBook() const {
    HWND combo = Item(kBookList);
    const LRESULT index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // Only an entry of the list names a book: typed text never becomes a path.
    return index == CB_ERR ? std::wstring() : GetComboText(combo, static_cast<int>(index));
}

// True means the list was empty when asked, even if a book has been made since: OnOK then stops,
// and the user logs in with a further press.
bool CDlgLogin::AskForFirstBook() {
    if (::SendMessageW(Item(kBookList), CB_GETCOUNT, 0, 0) > 0) return false;
    ::KillTimer(Handle(), kFirstStartTimer);
    // The timer is already stopped here, so it cannot raise the same question a second time while
    // the box runs its message loop.
    if (ShowMsgBox(kNoBookQuestion, kCaption, Handle(), kMsgBoxYesNo | kMsgBoxIconQuestion) == kMsgBoxResultYes)
        OnNewBook();
    return true;
}

// Each failure returns with the dialog still open. Only a database that opened leads on to the
// login flag, the current book, the stored password and EndModal.
void CDlgLogin::OnOK() {
    std::wstring typed = WindowText(Item(kPasswordEdit));
    SetLoginPassword(TrimPassword(typed));
    WipeTextCapacity(typed);
    if (AskForFirstBook()) return;
    const std::wstring name = SelectedBook();
    const std::wstring path = BookFilePath(ConfGetDBDir(), name);
    if (path.empty() || !FileExists(path)) {
        ShowMsgBox(L"日记本文件丢失，请检查文件是否存在！", kCaption, Handle(), kMsgBoxIconInfo);
        return;
    }
    if (!OpenDiaryDb(path, GetLoginPassword()).IsOpen()) {
        // A damaged file is told apart from a wrong password where the file shows it.
        ShowMsgBox(DiaryDbFoundDamaged() ? L"日记本文件已损坏，无法打开！请检查文件或使用备份。"
                                         : L"密码错误，重新输入密码！",
                   kCaption, Handle(), kMsgBoxIconInfo);
        return;
    }
    g_Log.Write(TLog::Msg, L"登录日记本：%s", name.c_str());
    loginFlag_ = 1;
    SetCurrentBook(name);
    const bool remember = ::SendMessageW(Item(kRememberCheck), BM_GETCHECK, 0, 0) == BST_CHECKED;
    // Called with the box checked or not; remember carries the state, so an unchecked box is
    // reported too.
    StoreRememberedPassword(GetUserDataDb(), GetLoginPassword(), remember, Handle());
    EndModal(IDOK);
}

void CDlgLogin::OnNewBook() {
    if (!g_newBookHook) return;
    const std::wstring name = g_newBookHook(Handle());
    if (name.empty()) return;
    // The new name goes in as the preferred entry so that the rebuilt list selects it.
    FillBookList(name);
    TDoInvalidateAndPaint(Item(kBookList), 0, 0, 0, 0);
}

void CDlgLogin::OnAvatar() {
    CDlgLoginImageSet editor(Handle(), avatarPath_);
    if (editor.RunModal() != IDOK) return;
    avatarPath_ = editor.GetResultPath();
    HWND button = Item(kAvatarButton);
    TCtrlImageClipCC_F(button, avatarPath_.c_str(), g_AppColor, 1);
    TDoInvalidateAndPaint(button, 0, 0, 0, 0);
}

bool CDlgLogin::OnCommand(UINT id, UINT code, HWND control) {
    if (id == kNewBookButton && code == BN_CLICKED) {
        OnNewBook();
        return true;
    }
    if (id == kAvatarButton && code == BN_CLICKED) {
        OnAvatar();
        return true;
    }
    return CDlg::OnCommand(id, code, control);
}

bool CDlgLogin::OnTimer(UINT_PTR id) {
    if (id != kFirstStartTimer) return false;
    ::KillTimer(Handle(), kFirstStartTimer);
    // A window timer repeats each second until it is killed; stopping it before the question makes
    // this a single check.
    AskForFirstBook();
    return true;
}

LRESULT CDlgLogin::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCHITTEST) {
        LRESULT hit = CDlg::WindowProc(msg, wParam, lParam);
        // Reporting the client area as caption lets the user drag the dialog by its ground; the
        // controls are windows with hit tests of their own.
        return hit == HTCLIENT ? HTCAPTION : hit;
    }
    return CDlg::WindowProc(msg, wParam, lParam);
}
