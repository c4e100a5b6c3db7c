// The stand-in message box on the real system dialog: buttons and icon chosen by the flags, results mapped.
#include <gtest/gtest.h>

#include <algorithm>

#include "BoxWatcher.h"
#include "MsgBox.h"

// Shows a real dialog for each flag set and checks both the returned result and what the watcher
// recorded of the box. The watcher has to exist before ShowMsgBox, because that call does not
// return until the box is answered. Button ids are compared as sorted lists, so their order on
// screen does not matter.
TEST(MsgBoxTest, FlagsChooseButtonsAndPressedButtonGivesResult) {
    struct Case {
        unsigned flags;
        int press;
        int result;
        std::vector<int> buttons;  // sorted ids
    } cases[] = {
        {kMsgBoxOk | kMsgBoxIconInfo, IDOK, kMsgBoxResultOk, {IDOK}},
        {kMsgBoxYesNo | kMsgBoxIconQuestion, IDYES, kMsgBoxResultYes, {IDYES, IDNO}},
        {kMsgBoxYesNo | kMsgBoxIconQuestion, IDNO, kMsgBoxResultNo, {IDYES, IDNO}},
        {kMsgBoxYesNoSkip | kMsgBoxIconQuestion, IDCANCEL, kMsgBoxResultCancel, {IDCANCEL, IDYES, IDNO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        BoxWatcher watcher(c.press);
        EXPECT_EQ(c.result, ShowMsgBox(L"有新版本，是否下载？", L"Penwell", nullptr, c.flags));
        watcher.Stop();
        std::vector<BoxWatcher::Box> boxes = watcher.Seen();
        // Exactly one box may appear per call; stopping here otherwise also protects the boxes[0]
        // reads below.
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(L"Penwell", boxes[0].caption);
        EXPECT_TRUE(BoxWatcher::HasText(boxes[0], L"有新版本，是否下载？"));
        std::vector<int> buttons = boxes[0].buttons;
        std::sort(buttons.begin(), buttons.end());
        std::vector<int> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, buttons);
    }
}
