// New-book dialog.
#include "CDlgGuide.h"

#include <vector>

#include "BookFiles.h"
#include "BookNames.h"
#include "ConfFile.h"
#include "Connections.h"
#include "CurrentBook.h"
#include "DbNames.h"
#include "FileIo.h"
#include "Log.h"
#include "LoginBooks.h"
#include "MsgBox.h"
#include "ProgramFolders.h"
#include "SecretText.h"
#include "TemplateGrid.h"
#include "ThemeColors.h"
#include "VantleApi.h"

namespace {

// Collects a name, a password and a template picture, and makes a new book file from them.
// OnInitDialog dresses the controls and fits the template grid into the room between them; OnOK
// checks the input and hands it to CreateBook, which copies the empty book, sets the key and
// stores the picture. Each refusal shows a message and leaves the dialog open, and OnOK ends the
// dialog only after CreateBook has succeeded.
const wchar_t kCaption[] = L"Penwell";
const wchar_t kEmptyBookFile[] = L"DiaryData.db";

std::wstring TextOf(HWND dialog, int id) { return CDlg::GetItemText(dialog, id, false); }

RECT ItemRect(HWND dialog, int id) {
    RECT r = {};
    TToParentRect(&r, ::GetDlgItem(dialog, id));
    return r;
}

}  // namespace

CDlgGuide::CDlgGuide(HWND owner) : CDlg(IDD, owner) {}

CDlgGuide::~CDlgGuide() = default;

bool CDlgGuide::OnInitDialog() {
    CDlg::OnInitDialog();
    HWND self = Handle();
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    const struct {
        int id;
        UINT png;
        int size;
    } statics[] = {{kNameStatic, 168, 11}, {kTemplateStatic, 139, 12}, {kPasswordStatic, 167, 12}};
    for (const auto& s : statics) {
        HWND control = ::GetDlgItem(self, s.id);
        TCtrlColor_T(control, g_AppColorText);
        TCtrlUnline(control, g_AppColor, 1, 0, -1, 103);
        TCtrlImage(control, module, s.png, s.size, 0, 0, 102, g_AppColor);
    }
    TCtrlLinearGradienBk(::GetDlgItem(self, IDOK), g_AppColor, 1, 1);
    TEditSetDefShowText(::GetDlgItem(self, kPasswordEdit), L"设置密码...");
    TEditSetDefShowText(::GetDlgItem(self, kConfirmEdit), L"确认密码...");

    const RECT name = ItemRect(self, kNameEdit), label = ItemRect(self, kTemplateStatic), ok = ItemRect(self, IDOK);
    // The grid takes what the other controls leave free: from the name box's left edge to 7 pixels
    // short of the OK button's right edge, and from 7 below the template label to 7 above the
    // button.
    const RECT area = {name.left, label.bottom + 7, ok.right - 7, ok.top - 7};
    grid_.CreateView(area, self, WS_CHILD | WS_VISIBLE | WS_BORDER);
    FillTemplateGrid(grid_, module, GetSysDataDb(), GetProgramFolder(), GetProgramFolder() + kTempFolderName, self);
    grid_.Relayout();
    return true;
}

void CDlgGuide::Refuse(const wchar_t* text) { ShowMsgBox(text, kCaption, Handle(), kMsgBoxIconInfo); }

void CDlgGuide::OnOK() {
    HWND self = Handle();
    const std::wstring name = TrimBlanks(TextOf(self, kNameEdit));
    if (name.empty()) return Refuse(L"名字不能为空！");
    // Set before CreateBook runs, which files the cover in the user database under name_.
    name_ = name;
    const std::wstring folder = ConfGetDBDir();
    if (!IsValidBookName(folder, name)) return Refuse(L"同名日记本存在或者命名错误，请重新设置名字！");
    ViewImageItem tile;
    if (!grid_.GetImageByKey(grid_.GetSelectedImageKey(), tile)) return Refuse(L"请选择一个模板！");
    // The passwords are read only after the name and the template have passed, so the early
    // returns above have no copy to wipe.
    std::wstring password = TextOf(self, kPasswordEdit);
    std::wstring confirm = TextOf(self, kConfirmEdit);
    bool created = false;
    // A chain instead of early returns: each outcome, refusal or not, reaches the two wipes below
    // it.
    if (!IsUsablePassword(password))
        Refuse(L"密码长度不能超过32位，且不能含有空格符！");
    else if (!SameTextIgnoringCase(password, confirm))
        Refuse(L"密码不一致，请重新设置！");
    else
        created = CreateBook(BookFilePath(folder, name), password, tile.path);
    WipeTextCapacity(password);
    WipeTextCapacity(confirm);
    if (!created) return;
    g_Log.Write(TLog::Msg, L"新建日记本：%s", name.c_str());
    EndModal(IDOK);
}

bool CDlgGuide::CreateBook(const std::wstring& path, const std::wstring& password, const std::wstring& picture) {
    const std::wstring source = GetProgramFolder() + kEmptyBookFile;
    if (!FileExists(source)) {
        Refuse(L"系统日记文件缺失，请重新安装软件！");
        return false;
    }
    // Any existing book of that name, in any letter case, and any side file left by one stays untouched.
    if (BookFileTaken(path) || !::CopyFileW(source.c_str(), path.c_str(), TRUE)) {
        Refuse(L"同名日记本存在或者命名错误，请重新设置名字！");
        return false;
    }
    bool ready;
    {
        // The inner block ends the life of book before DeleteBookFiles gets the path of the same
        // file.
        CSqlite book;
        // With an empty password SetDbKey is skipped and the copy keeps the empty key it was just
        // checked with.
        ready = book.Open(path, L"") && book.CheckKey(L"") && (password.empty() || SetDbKey(book, password));
        if (ready)
            WriteBlobField(book, db::col::kImagePageR, db::kTmpS, db::col::kIdt, GetDefaultTmpIdt(), picture);
    }
    if (!ready) {
        // Never an unencrypted book where a password was asked for.
        DeleteBookFiles(path);
        g_Log.Write(TLog::Error, L"新建日记本失败：%s", path.c_str());
        Refuse(L"日记本创建失败（无法设置密码），请重试！");
        return false;
    }
    // The picture is stored twice: inside the book under the id from GetDefaultTmpIdt, and here
    // under the book's name.
    WriteBlobField(GetUserDataDb(), db::col::kImagePageR, db::kTmpS, db::col::kIdt, name_, picture);
    return true;
}

std::wstring RunNewBookDialog(HWND owner) {
    CDlgGuide dialog(owner);
    return dialog.RunModal() == IDOK ? dialog.GetName() : std::wstring();
}
