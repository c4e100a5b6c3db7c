// The login's new-book button and its no-book question run the new-book dialog; the new book is listed.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "BookTestSupport.h"
#include "CDlgGuide.h"
#include "CDlgLogin.h"

namespace {

// Opens the login modeless on a book folder of the test's own and lets the new-book dialog run as
// a real modal dialog on top of it. CreateInTheDialog supplies the answerer that fills in and
// confirms that dialog, and keeps its owner window in owner_ for later comparison. Each test must
// hold the answerer before it sends the message that opens the dialog, because that send returns
// only once the dialog has ended. The result is read from the login's list and from the disk.
class LoginNewBookTest : public testing::Test {
protected:
    HWND OpenLogin() {
        login_.reset(new CDlgLogin());
        EXPECT_TRUE(login_->CreateModeless());
        return login_->Handle();
    }
    // Creates the book "新本" in the new-book dialog when it shows; counts the dialogs seen.
    ModalAnswerer CreateInTheDialog() {
        return ModalAnswerer([this](HWND wnd, classlib::Window* object) {
            auto* guide = dynamic_cast<CDlgGuide*>(object);
            if (!guide) return false;
            // Read while the dialog still exists; after OK its window handle may no longer be
            // valid.
            owner_ = ::GetWindow(wnd, GW_OWNER);
            ::SetWindowTextW(::GetDlgItem(wnd, CDlgGuide::kNameEdit), L"新本");
            // Name and selection go in before OK is sent, since SendMessageW has the dialog act on
            // OK at once.
            guide->Grid().SetItemSelected(0, true);
            ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
    }
    std::wstring SelectedBook() {
        HWND combo = ::GetDlgItem(login_->Handle(), CDlgLogin::kBookList);
        wchar_t text[64] = {};
        const LRESULT i = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
        // With nothing selected the index is CB_ERR and the buffer stays empty, so the caller gets
        // an empty name.
        if (i != CB_ERR) ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        return text;
    }

    MsgBoxLog boxes_;
    BookFolder books_;
    // Declared after the box log and the book folder, so the login is destroyed before them.
    std::unique_ptr<CDlgLogin> login_;
    HWND owner_ = nullptr;
};

TEST_F(LoginNewBookTest, TheNewBookButtonRunsTheNewBookDialogAndListsTheBook) {
    HWND wnd = OpenLogin();
    HWND button = ::GetDlgItem(wnd, CDlgLogin::kNewBookButton);
    EXPECT_TRUE(::IsWindowEnabled(button));
    ModalAnswerer answer = CreateInTheDialog();
    ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(CDlgLogin::kNewBookButton, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    EXPECT_EQ(1, answer.Handled());
    EXPECT_EQ(wnd, owner_);
    EXPECT_EQ(L"新本", SelectedBook());
    // The list entry alone could be mere text; this shows that the book's file exists.
    EXPECT_TRUE(::GetFileAttributesW(books_.BookPath(L"新本").c_str()) != INVALID_FILE_ATTRIBUTES);
}

TEST_F(LoginNewBookTest, TheNoBookQuestionAnsweredYesRunsTheNewBookDialog) {
    HWND wnd = OpenLogin();
    // The timer message is sent by hand below, so the test does not wait for the real timer.
    ModalAnswerer answer = CreateInTheDialog();
    ::SendMessageW(wnd, WM_TIMER, CDlgLogin::kFirstStartTimer, 0);
    ASSERT_EQ(1u, MsgBoxLog::Entries().size());
    EXPECT_EQ(L"还未创建日记本，是否创建建日记本？", MsgBoxLog::Entries()[0].text);
    EXPECT_EQ(1, answer.Handled());
    EXPECT_EQ(L"新本", SelectedBook());
}

}  // namespace
