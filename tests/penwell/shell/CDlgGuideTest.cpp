// The new-book dialog on a real window with books in the test's own data folder: the encrypted book, its
// template and cover, and every refusal leaving no file behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "BookTestSupport.h"
#include "CDlgGuide.h"
#include "CurrentBook.h"
#include "DbNames.h"
#include "FileIo.h"
#include "Raii.h"
#include "Sqlite.h"

namespace {

// Covers taken and malformed names alike, so the refusal cases below share it.
const wchar_t kNameTaken[] = L"同名日记本存在或者命名错误，请重新设置名字！";

class NewBookTest : public testing::Test {
protected:
    void SetUp() override {
        owner_.reset(::CreateWindowExW(WS_EX_LAYERED, L"Static", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(owner_);
    }
    void TearDown() override {
        dialog_.reset();
        // The seam is static and would stay in force for later tests, so it is removed even when a
        // test stopped early at an ASSERT.
        CSqlite::SetKeyProofSeam(nullptr);
    }
    // Also replaces an earlier dialog. The new object is built before reset destroys the old one,
    // so for a moment both exist.
    CDlgGuide& Open() {
        dialog_.reset(new CDlgGuide(owner_.get()));
        EXPECT_TRUE(dialog_->CreateModeless());
        return *dialog_;
    }
    void Type(int id, const std::wstring& text) { ::SetWindowTextW(::GetDlgItem(dialog_->Handle(), id), text.c_str()); }
    // Fills the dialog, chooses the tile (-1: none) and presses "确定"; true when the dialog ended.
    bool Submit(const std::wstring& name, const std::wstring& password, const std::wstring& confirm, int tile = 0) {
        // A refused dialog stays open and is used again, so a series of refusals runs through one
        // window. A new one is opened when there is none, its window is gone, or it has ended with
        // a code.
        if (!dialog_ || !dialog_->Handle() || dialog_->EndCode() != 0) Open();
        Type(CDlgGuide::kNameEdit, name);
        Type(CDlgGuide::kPasswordEdit, password);
        Type(CDlgGuide::kConfirmEdit, confirm);
        dialog_->Grid().ClearSelection();
        // With -1 the cleared selection stays empty, which is how the missing template is tested.
        if (tile >= 0) dialog_->Grid().SetItemSelected(tile, true);
        // Kept in a local because OK may destroy the window, and the result below still has to ask
        // about this handle.
        HWND wnd = dialog_->Handle();
        ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(wnd, IDOK)));
        // A modeless dialog that ended is hidden with its code, or destroyed by its own OK.
        return !::IsWindow(wnd) || dialog_->EndCode() == IDOK;
    }
    // A plain SQLite file begins with the 15 characters "SQLite format 3" and a zero byte. An
    // unreadable file gives an empty string, so the caller first makes sure that the file exists.
    std::string Header(const std::wstring& path) {
        std::string bytes;
        ReadWholeFile(path, bytes);
        return bytes.substr(0, 15);
    }

    MsgBoxLog boxes_;
    BookFolder books_;
    raii::Window owner_;
    std::unique_ptr<CDlgGuide> dialog_;
};

TEST_F(NewBookTest, GridHoldsTheBuiltInAndTheCatalogueTemplatesNoneSelected) {
    CDlgGuide& d = Open();
    // One built-in template and four from the catalogue make 5, with the built-in one first.
    ASSERT_EQ(5, d.Grid().GetItemCount()) << "tmpdef and the four shipped templates";
    ViewImageItem first;
    ASSERT_TRUE(d.Grid().GetImageByKey(d.Grid().GetItem(0)->key, first));
    EXPECT_EQ(L"tmpdef", first.name);
    EXPECT_EQ(books_.folders.ProgramFile(L"tmpdef.png"), first.path);
    // Key 0 stands for no selection: the user has to choose a template.
    EXPECT_EQ(0, d.Grid().GetSelectedImageKey());
    RECT grid, label, ok;
    ::GetWindowRect(d.Grid().Handle(), &grid);
    ::GetWindowRect(::GetDlgItem(d.Handle(), CDlgGuide::kTemplateStatic), &label);
    ::GetWindowRect(::GetDlgItem(d.Handle(), IDOK), &ok);
    // The grid fills the space between the label and the OK button, with a gap of 7 on either
    // side.
    EXPECT_EQ(label.bottom + 7, grid.top);
    EXPECT_EQ(ok.top - 7, grid.bottom);
    EXPECT_EQ(ok.right - 7, grid.right);
}

TEST_F(NewBookTest, NewBookOpensOnlyWithItsPasswordAndCarriesTemplateAndCover) {
    // The confirmation may differ in letter case; the key is the password as typed.
    ASSERT_TRUE(Submit(L"  我的日记 ", L"Pw32", L"pW32", 2));
    EXPECT_TRUE(boxes_.Texts().empty());
    EXPECT_EQ(L"我的日记", dialog_->GetName());
    const std::wstring path = books_.BookPath(L"我的日记");
    ASSERT_TRUE(FileExists(path));
    // An encrypted book does not show SQLite's plain header.
    EXPECT_NE("SQLite format 3", Header(path));
    // No password, the confirmation's spelling, and the right password without its last character.
    // Each gets a fresh connection, so no attempt builds on an earlier one.
    for (const wchar_t* wrong : {L"", L"pW32", L"Pw3"}) {
        CSqlite probe;
        ASSERT_TRUE(probe.Open(path, L""));
        EXPECT_FALSE(probe.CheckKey(wrong)) << wrong;
    }
    CSqlite book;
    ASSERT_TRUE(book.Open(path, L""));
    ASSERT_TRUE(book.CheckKey(L"Pw32"));
    const std::wstring saved = books_.folders.root.File(L"tmp.png"), cover = books_.folders.root.File(L"cover.png");
    // The chosen picture is stored twice: in the book under the default template's id, and in the
    // user database under the book's name. Both copies must have the same bytes.
    ASSERT_TRUE(ReadBlobField(book, db::col::kImagePageR, db::kTmpS, db::col::kIdt, GetDefaultTmpIdt(), saved));
    ASSERT_TRUE(ReadBlobField(GetUserDataDb(), db::col::kImagePageR, db::kTmpS, db::col::kIdt, L"我的日记", cover));
    std::string a, b;
    ASSERT_TRUE(ReadWholeFile(saved, a));
    ASSERT_TRUE(ReadWholeFile(cover, b));
    // Without this check two equal files that are not PNG pictures would pass the comparison.
    EXPECT_EQ("\x89PNG", a.substr(0, 4));
    EXPECT_EQ(a, b);
}

TEST_F(NewBookTest, EmptyPasswordMakesAPlainBookThatOpensWithAnEmptyPassword) {
    ASSERT_TRUE(Submit(L"plain", L"", L""));
    CSqlite book;
    ASSERT_TRUE(book.Open(books_.BookPath(L"plain"), L""));
    // No key was set, so the empty password is the one that fits.
    EXPECT_TRUE(book.CheckKey(L""));
}

TEST_F(NewBookTest, RefusedInputKeepsTheDialogOpenAndLeavesNoFile) {
    // Exactly at the limit of 32. One more character makes the 33 that the third case refuses, and
    // the last line of the test accepts the 32.
    const std::wstring pw32(32, L'k');
    // Blanks in a password are refused at its ends too, the full-width space U+3000 included,
    // instead of being trimmed as in a name. The login trims what is typed, so a password ending
    // in a blank could not be entered there. A tile of -1 means that no template is chosen.
    struct Case {
        std::wstring name, password, confirm;
        int tile;
        const wchar_t* message;
    } cases[] = {
        {L" \t", L"", L"", 0, L"名字不能为空！"},
        {L"a", L"", L"", -1, L"请选择一个模板！"},
        {L"a", pw32 + L"k", pw32 + L"k", 0, L"密码长度不能超过32位，且不能含有空格符！"},
        {L"a", L"p w", L"p w", 0, L"密码长度不能超过32位，且不能含有空格符！"},
        {L"a", L" pw", L" pw", 0, L"密码长度不能超过32位，且不能含有空格符！"},
        {L"a", L"pw\x3000", L"pw\x3000", 0, L"密码长度不能超过32位，且不能含有空格符！"},
        {L"a", L"pw\t", L"pw\t", 0, L"密码长度不能超过32位，且不能含有空格符！"},
        {L"a", L"pw", L"pv", 0, L"密码不一致，请重新设置！"},
        {L"a\\b", L"", L"", 0, kNameTaken},
        {L"..\\escape", L"", L"", 0, kNameTaken},
        {L"a/b", L"", L"", 0, kNameTaken},
        {L"c:x", L"", L"", 0, kNameTaken},
        {L"a*", L"", L"", 0, kNameTaken},
        {L"a?", L"", L"", 0, kNameTaken},
        {L"a\"b", L"", L"", 0, kNameTaken},
        {L"<a>", L"", L"", 0, kNameTaken},
        {L"a|b", L"", L"", 0, kNameTaken},
        {L"a\x01", L"", L"", 0, kNameTaken},
        {L"CON", L"", L"", 0, kNameTaken},
        {L"nul.txt", L"", L"", 0, kNameTaken},
        {L"com3", L"", L"", 0, kNameTaken},
        {L"a.", L"", L"", 0, kNameTaken},
        {L"a .", L"", L"", 0, kNameTaken},
        {std::wstring(300, L'n'), L"", L"", 0, kNameTaken},
    };
    Open();
    for (const Case& c : cases) {
        // Names the failing case by at most 20 characters, because one name has 300, and by the
        // password's length.
        SCOPED_TRACE(testing::Message() << c.name.substr(0, 20) << " / " << c.password.size());
        MsgBoxLog::Clear();
        EXPECT_FALSE(Submit(c.name, c.password, c.confirm, c.tile));
        ASSERT_EQ(1u, MsgBoxLog::Entries().size());
        EXPECT_EQ(c.message, MsgBoxLog::Entries()[0].text);
        EXPECT_EQ(L"Penwell", MsgBoxLog::Entries()[0].caption);
        EXPECT_EQ(dialog_->Handle(), MsgBoxLog::Entries()[0].owner);
        EXPECT_EQ(kMsgBoxIconInfo, MsgBoxLog::Entries()[0].flags);
        // Checked after every case: a refusal must come before a file is created, or must remove
        // it.
        EXPECT_TRUE(books_.DataFiles().empty());
    }
    // The input stays as typed.
    wchar_t text[64] = {};
    ::GetWindowTextW(::GetDlgItem(dialog_->Handle(), CDlgGuide::kNameEdit), text, 64);
    // The buffer of 64 holds 63 characters and the closing zero, so the first 63 of the 300 are
    // what comes back.
    EXPECT_EQ(std::wstring(300, L'n').substr(0, 63), text);
    // 32 characters are accepted.
    EXPECT_TRUE(Submit(L"a", pw32, pw32));
}

TEST_F(NewBookTest, ExistingNameInAnyCaseIsRefusedAndTheOldFileStaysByteIdentical) {
    const std::wstring path = books_.MakeBook(L"Book", L"old");
    ASSERT_FALSE(path.empty());
    std::string before;
    ASSERT_TRUE(ReadWholeFile(path, before));
    // Windows finds the same file under each spelling. Creating the book without this refusal
    // would overwrite it.
    for (const wchar_t* name : {L"Book", L"BOOK", L"book"}) {
        MsgBoxLog::Clear();
        EXPECT_FALSE(Submit(name, L"new", L"new")) << name;
        ASSERT_EQ(1u, MsgBoxLog::Entries().size());
        EXPECT_EQ(kNameTaken, MsgBoxLog::Entries()[0].text);
    }
    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(before, after);
    EXPECT_EQ(1u, books_.DataFiles().size());
}

TEST_F(NewBookTest, FailedKeyLeavesNoFileAndKeepsTheDialogOpen) {
    // Makes the key fail for whatever password is typed, at a point where the name, template and
    // password have already been accepted.
    CSqlite::SetKeyProofSeam([](const std::wstring&) { return false; });
    EXPECT_FALSE(Submit(L"locked", L"secret", L"secret"));
    ASSERT_EQ(1u, MsgBoxLog::Entries().size());
    EXPECT_EQ(L"日记本创建失败（无法设置密码），请重试！", MsgBoxLog::Entries()[0].text);
    EXPECT_TRUE(books_.DataFiles().empty());
    // No cover row either: it would otherwise stay behind for a book that does not exist.
    EXPECT_FALSE(books_.CoverRow(L"locked"));
    CSqlite::SetKeyProofSeam(nullptr);
    // The same name works at the second try, so the failed one left nothing that would make it
    // count as taken.
    EXPECT_TRUE(Submit(L"locked", L"secret", L"secret"));
}

TEST_F(NewBookTest, MissingEmptyBookAsksForAReinstall) {
    // New books start from this empty one in the program folder. The name and template typed below
    // are valid, so the missing file is the sole reason for the refusal.
    ASSERT_TRUE(::DeleteFileW(books_.folders.ProgramFile(L"DiaryData.db").c_str()));
    EXPECT_FALSE(Submit(L"a", L"", L""));
    ASSERT_EQ(1u, MsgBoxLog::Entries().size());
    EXPECT_EQ(L"系统日记文件缺失，请重新安装软件！", MsgBoxLog::Entries()[0].text);
}

}  // namespace
