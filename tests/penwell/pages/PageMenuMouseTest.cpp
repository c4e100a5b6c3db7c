// The page menu's sub-menu entries under the real mouse: hovering or clicking an entry opens its pop-up, and
// the label pop-up so opened adds a typed label to the page.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "CDlgDiaryMenu.h"
#include "MessagePump.h"
#include "PageMenuShell.h"
#include "PageWindowFixture.h"
#include "UserInput.h"

namespace {

using namespace userinput;

class PageMenuMouseTest : public pagetest::PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        InstallPageMenuActions();
    }
    void TearDown() override {
        if (::IsWindow(menuWnd_)) ::DestroyWindow(menuWnd_);
        pagetest::Pump();
        PageWindowTest::TearDown();
    }
    // The page window and its menu, opened by a right click with the real mouse.
    CDlgDiaryMenu& OpenMenu() {
        Open();
        ::SetForegroundWindow(Page());
        RightClickAt(ClientPointOnScreen(Page(), 60, 60));
        EXPECT_TRUE(PumpUntil([&] { return (menuWnd_ = ::FindWindowW(nullptr, L"PageMenu")) && ::IsWindowVisible(menuWnd_); },
                              3000));
        menu_ = menuWnd_ ? dynamic_cast<CDlgDiaryMenu*>(classlib::Window::FromHandle(menuWnd_)) : nullptr;
        EXPECT_TRUE(menu_);
        Pump(300);
        return *menu_;
    }
    // The pop-up attached to a menu entry, when its window is shown.
    HWND ShownPopup(int id) {
        if (!::IsWindow(menuWnd_)) return nullptr;
        auto it = menu_->AttachedPopups().find(::GetDlgItem(menuWnd_, id));
        if (it == menu_->AttachedPopups().end() || !it->second.popup) return nullptr;
        HWND wnd = it->second.popup->Handle();
        return wnd && ::IsWindowVisible(wnd) ? wnd : nullptr;
    }
    // The pointer rests on an entry, coming from just beside its centre.
    void HoverOver(int id) {
        const POINT at = CentreOf(::GetDlgItem(menuWnd_, id));
        MouseTo(at.x - 2, at.y - 1);
        Pump(60);
        MouseTo(at.x, at.y);
    }

    CDlgDiaryMenu* menu_ = nullptr;
    HWND menuWnd_ = nullptr;
};

TEST_F(PageMenuMouseTest, HoveringEachSubMenuEntryOpensItsPopUpBesideIt) {
    OpenMenu();
    ASSERT_TRUE(menu_);
    const int entries[] = {CDlgDiaryMenu::kExport, CDlgDiaryMenu::kTemplates, CDlgDiaryMenu::kSwitchBook,
                           CDlgDiaryMenu::kLabelManager};
    for (int id : entries) {
        SCOPED_TRACE(id);
        HoverOver(id);
        HWND popup = nullptr;
        EXPECT_TRUE(PumpUntil([&] { return (popup = ShownPopup(id)) != nullptr; }, 3000)) << "no pop-up by hover";
        ASSERT_TRUE(::IsWindow(menuWnd_)) << "the menu closed";
        if (!popup) continue;
        // Beside the entry: level with it, its arrow's side at the entry's left or right edge.
        RECT e, p;
        ::GetWindowRect(::GetDlgItem(menuWnd_, id), &e);
        ::GetWindowRect(popup, &p);
        EXPECT_LT(p.top, e.bottom);
        EXPECT_GT(p.bottom, e.top);
        EXPECT_LE(std::max({0L, p.left - e.right, e.left - p.right}), 2L);
    }
}

TEST_F(PageMenuMouseTest, ClickingTheLabelEntryOpensTheLabelPopUpWhichAddsATypedLabelToThePage) {
    OpenMenu();
    ASSERT_TRUE(menu_);
    const std::wstring page = menu_->PageIdt();
    // Straight onto the entry and pressed at once, before a hover could open it.
    ClickWindow(::GetDlgItem(menuWnd_, CDlgDiaryMenu::kLabelManager));
    HWND popup = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (popup = ShownPopup(CDlgDiaryMenu::kLabelManager)) != nullptr; }, 3000))
        << "no label pop-up by click";
    Pump(300);
    HWND edit = ::GetDlgItem(popup, CDlgLabelManagerMenu::kEdit);
    ClickWindow(edit);
    Pump(200);
    TypeText(L"晴天");
    Pump(200);
    ClickWindow(::GetDlgItem(popup, CDlgLabelManagerMenu::kAdd));
    EXPECT_TRUE(PumpUntil([&] {
        return Rows(L"select DispLabel from T_PageLabelS where IdtPage = ?", {page}) == SqlRows{{L"晴天"}};
    }, 3000)) << "the label is not stored on the page";
    ASSERT_TRUE(::IsWindow(menuWnd_)) << "the menu closed";
    LabelItem chip;
    ASSERT_TRUE(menu_->Labels().GetLabelItem(0, &chip));
    EXPECT_EQ(L"晴天", chip.text);
    EXPECT_TRUE(::IsWindowVisible(popup));
}

}  // namespace
