// A standard RTF reader (the system's rich-edit control) understands the writer's files.
#include <gtest/gtest.h>

#include <string>

#include "FileIo.h"
#include "RichEditPeer.h"
#include "RtfTestDoc.h"
#include "TempDir.h"

namespace {

TEST(RtfPeerTest, RichEditControlReadsTheChineseText) {
    RichEditPeer edit;
    ASSERT_TRUE(edit);

    TestParagraph p1, p2;
    p1.items.push_back(Text(L"今天天气很好，", TRtfCharFormat()));
    p1.items.push_back(Text(L"去公园", Format(L"黑体", 14, kRtfBold, 0xFFFF0000, 0)));
    p2.factor = 1.5f;
    p2.items.push_back(Text(L"日记 Diary {1}", Format(L"Arial", 10, kRtfItalic, 0xFF0000FF, 0xFFFFFF00)));
    TempDir dir;
    std::wstring path = dir.File(L"peer.rtf");
    ASSERT_TRUE(WriteTestDoc(path, TestDoc{{p1, p2}}));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));

    EXPECT_EQ(0u, edit.StreamIn(bytes));
    EXPECT_EQ(L"今天天气很好，去公园\r日记 Diary {1}", edit.Text());
}

}  // namespace
