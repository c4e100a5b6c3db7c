// A standard RTF reader (the system's rich-edit control) understands the writer's files.
#include <gtest/gtest.h>

#include <string>

#include "FileIo.h"
#include "PictureFiles.h"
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

namespace {

// The writer's enhanced metafile (\emfblip) is a picture to a standard reader: the control keeps it
// and writes it out again as a picture of the same type.
TEST(RtfPeerTest, RichEditControlReadsTheEnhancedMetafile) {
    RichEditPeer edit;
    ASSERT_TRUE(edit);
    TempDir dir;
    std::wstring emfPath = dir.File(L"red.emf");
    ASSERT_TRUE(WriteRedMetafile(emfPath, 16, 8));
    std::string emf;
    ASSERT_TRUE(ReadWholeFile(emfPath, emf));
    TRtfPictureData picture;
    picture.hex = BytesToHex(emf);
    picture.extension = L"emf";
    picture.naturalWidth = picture.displayWidth = 16;
    picture.naturalHeight = picture.displayHeight = 8;
    TestParagraph p;
    p.items.push_back(Text(L"a", TRtfCharFormat()));
    p.items.push_back(Picture(picture));
    p.items.push_back(Text(L"b", TRtfCharFormat()));
    std::wstring path = dir.File(L"emf.rtf");
    ASSERT_TRUE(WriteTestDoc(path, TestDoc{{p}}));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    ASSERT_NE(std::string::npos, bytes.find("\\emfblip"));

    EXPECT_EQ(0u, edit.StreamIn(bytes));
    std::string out = edit.StreamOut();
    EXPECT_NE(std::string::npos, out.find("\\emfblip")) << out;
}

}  // namespace
