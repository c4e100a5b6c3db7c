// Dialogs from the test program's template: modal ended by a posted message, modeless hidden by OK and cancel.
#include <gtest/gtest.h>
#include <windows.h>

#include "ClassLibTestRes.h"
#include "Dialog.h"

using classlib::Dialog;

namespace {

// The posted kFinish carries the modal result in wParam, which lets a test end RunModal with a
// number no button gives. TestDialog posts a chosen message while it initializes and records what
// it sees, because the window is gone once RunModal returns. The modeless test sends its commands
// directly and reads EndCode instead.
constexpr UINT kFinish = WM_APP + 7;

class TestDialog : public Dialog {
public:
    using Dialog::Dialog;
    int inits = 0;
    int oks = 0;
    HWND editAtInit = nullptr;
    bool boundAtInit = false;
    // Zero posts nothing, which the modeless test relies on.
    UINT postOnInit = 0;
    WPARAM postParam = 0;
    int released = 0;

protected:
    bool OnInitDialog() override {
        ++inits;
        editAtInit = ::GetDlgItem(Handle(), IDC_TEST_EDIT);
        boundAtInit = Window::FromHandle(Handle()) == this;
        // Posting, not sending, delays the message until initialization has returned and the
        // dialog's message loop runs.
        if (postOnInit) ::PostMessageW(Handle(), postOnInit, postParam, 0);
        return true;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kFinish) {
            EndModal(static_cast<INT_PTR>(wParam));
            return 0;
        }
        return Dialog::WindowProc(msg, wParam, lParam);
    }
    void OnOK() override {
        // Only the count is added; the base class still ends or hides the dialog.
        ++oks;
        Dialog::OnOK();
    }
    void OnFinalRelease() override { ++released; }
};

TEST(ClassLibDialog, ModalRunsFromTheTemplateUntilAPostedMessageEndsIt) {
    struct Case {
        UINT message;
        WPARAM param;
        INT_PTR expected;
        int oks;
    } cases[] = {
        {kFinish, 42, 42, 0},
        {WM_COMMAND, IDOK, IDOK, 1},
        {WM_COMMAND, IDCANCEL, IDCANCEL, 0},
    };
    // Cancel must reach its result without passing through OnOK, hence the count of 0 in the last
    // row.
    for (const Case& c : cases) {
        TestDialog dlg(IDD_TEST_DIALOG);
        dlg.postOnInit = c.message;
        dlg.postParam = c.param;
        EXPECT_EQ(c.expected, dlg.RunModal()) << c.message << "/" << c.param;
        EXPECT_EQ(1, dlg.inits);
        EXPECT_EQ(c.oks, dlg.oks);
        EXPECT_TRUE(dlg.editAtInit != nullptr);
        EXPECT_TRUE(dlg.boundAtInit);
        EXPECT_EQ(nullptr, dlg.Handle());
        EXPECT_EQ(1, dlg.released);
        EXPECT_FALSE(dlg.IsModal());
    }
}

// No window comes into being without a template, so OnInitDialog isn't reached; the modal call
// reports this as -1 and the modeless one as false.
TEST(ClassLibDialog, MissingTemplateFails) {
    TestDialog dlg(9999);
    EXPECT_EQ(-1, dlg.RunModal());
    EXPECT_EQ(0, dlg.inits);
    TestDialog modeless(9999);
    EXPECT_FALSE(modeless.CreateModeless());
    EXPECT_EQ(nullptr, modeless.Handle());
}

TEST(ClassLibDialog, ModelessOkAndCancelOnlyHideItUntilItIsDestroyed) {
    struct Case {
        WPARAM command;
        INT_PTR code;
        int oks;
    } cases[] = {{IDOK, IDOK, 1}, {IDCANCEL, IDCANCEL, 0}};
    for (const Case& c : cases) {
        TestDialog dlg(IDD_TEST_DIALOG);
        ASSERT_TRUE(dlg.CreateModeless());
        HWND wnd = dlg.Handle();
        EXPECT_EQ(1, dlg.inits);
        wchar_t cls[16] = {};
        ::GetClassNameW(wnd, cls, 16);
        // This is the system's own dialog class name, so the dialog keeps the standard dialog
        // behaviour.
        EXPECT_STREQ(L"#32770", cls);
        EXPECT_EQ(&dlg, classlib::Window::FromHandle(wnd));
        ::ShowWindow(wnd, SW_SHOWNOACTIVATE);
        // Zero differs from IDOK (1) and IDCANCEL (2), so the later check proves that the command
        // set the code.
        EXPECT_EQ(0, dlg.EndCode());
        ::SendMessageW(wnd, WM_COMMAND, c.command, 0);
        EXPECT_EQ(c.oks, dlg.oks);
        EXPECT_TRUE(::IsWindow(wnd)) << c.command;
        EXPECT_FALSE(::IsWindowVisible(wnd)) << c.command;
        EXPECT_EQ(c.code, dlg.EndCode());
        // Hiding must not release the object; that happens once, when the window is destroyed.
        EXPECT_EQ(0, dlg.released) << "still bound to its window";
        EXPECT_EQ(&dlg, classlib::Window::FromHandle(wnd));
        // Shown again, it is the same window; destroying it unbinds the object once.
        ::ShowWindow(wnd, SW_SHOWNOACTIVATE);
        EXPECT_TRUE(::IsWindowVisible(wnd));
        EXPECT_TRUE(dlg.Destroy());
        EXPECT_FALSE(::IsWindow(wnd));
        EXPECT_EQ(nullptr, dlg.Handle());
        EXPECT_EQ(1, dlg.released);
    }
}

}  // namespace
