// The page exports on a real page window: the text file's bytes, the picture's size and pixels, the RTF
// document of the boxes, the question before replacing a file, an unwritable target and the temporary files.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "CDlgMenuExport.h"
#include "CodePage.h"
#include "PageWindowFixture.h"
#include "SaveFileAsk.h"

using pagetest::Boxes;
using pagetest::FilesIn;
using pagetest::PageWindowTest;

namespace {

// Sends the page window its export commands and checks the files, messages and temporary files
// they leave behind. A function installed as the save-file asker takes the dialog's place: it
// notes the extension and filter it was given and returns the path a test has put into the one
// shared log. Setup empties that log before installing the function, and teardown takes the
// function out again. A test opens the page, puts boxes or pictures straight into the book, names
// a target, sends a command and reads the result back from disk.
struct SaveLog {
    std::wstring path;  // what the dialog "chooses"
    std::vector<std::wstring> extensions, filters;
};
// The asker is a plain function pointer and cannot carry a fixture, so the log is a static shared
// by the tests. It is returned by reference, which lets setup reset it by assigning a new SaveLog.
SaveLog& Saves() {
    static SaveLog log;
    return log;
}
// Adds one entry to each list per question, so the list sizes tell how often the dialog was asked
// for. The path stays set, so several commands in a row get the same target.
std::wstring ChooseSave(HWND, const std::wstring& ext, const std::wstring& filter) {
    Saves().extensions.push_back(ext);
    Saves().filters.push_back(filter);
    return Saves().path;
}

class PageExportTest : public PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        Saves() = SaveLog();
        SetSaveFileAsker(&ChooseSave);
    }
    void TearDown() override {
        SetSaveFileAsker(nullptr);
        PageWindowTest::TearDown();
    }
    // Inserts the row with SQL, past the window, so no editor exists for the box and the exports
    // have to find it in the book. The page must already be open, because the row takes the
    // current page's identifier. Without rtfPath no RTF content is written.
    void Box(const std::wstring& text, const std::wstring& updated, const std::wstring& rtfPath = L"") {
        const std::wstring idt = L"box" + std::to_wstring(++boxes_);
        // A failed ASSERT leaves only this helper; the calling test runs on to its own checks.
        ASSERT_TRUE(ExecSql(book_,
                            {L"insert into T_RichEditS (Idt, IdtPage, Text, UpdateDateTime) values (?, ?, ?, ?)",
                             {idt, diary_->CurrentPage(), text, updated}},
                            nullptr, false));
        if (!rtfPath.empty())
            ASSERT_TRUE(WriteBlobField(book_, db::col::kRtfData, db::kRichEditS, db::col::kIdt, idt, rtfPath));
    }
    // An RTF file of the editor's own dialect holding the typed text ('\r' starts a paragraph).
    std::wstring RtfOf(const std::wstring& text) {
        // The editor is a hidden child of the page window, so the page must be open before this is
        // called. It is destroyed when the function returns, after the file has been written.
        raii::Window editor(::CreateWindowExW(0, L"TRichEdit", L"", WS_CHILD, 0, 0, 300, 80, Page(), nullptr,
                                              ::GetModuleHandleW(nullptr), nullptr));
        EXPECT_TRUE(editor.get());
        Type(editor.get(), text);
        const std::wstring path = dir_.File(L"rtf" + std::to_wstring(++rtfs_) + L".rtf");
        EXPECT_TRUE(TRichEditSaveRft(editor.get(), path.c_str()));
        return path;
    }
    // Reads an exported document back through the editor, so the tests compare plain text and do
    // not depend on how the RTF markup divides it.
    std::wstring LoadedText(const std::wstring& path) {
        raii::Window editor(::CreateWindowExW(0, L"TRichEdit", L"", WS_CHILD, 0, 0, 300, 80, Page(), nullptr,
                                              ::GetModuleHandleW(nullptr), nullptr));
        EXPECT_TRUE(TRichEditLoadRtf(editor.get(), path.c_str(), TRUE));
        return TextOf(editor.get());
    }
    // The path has to be set before the message goes out, because the asker reads it while the
    // command runs. SendMessage returns once the window has handled the command, so the target can
    // be checked right afterwards.
    void Command(UINT id, const std::wstring& path) {
        Saves().path = path;
        ::SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    }
    // The read's result is not looked at, so a test that must tell an empty file from a missing
    // one asks FileExists as well.
    static std::string Bytes(const std::wstring& path) {
        std::string bytes;
        ReadWholeFile(path, bytes);
        return bytes;
    }
    int boxes_ = 0, rtfs_ = 0;
};

TEST_F(PageExportTest, TextIsTheBoxesOldestFirstInTheAnsiCodePageWithCrLfAndNoByteOrderMark) {
    // The expected bytes hold only where the process runs with ANSI code page 936; anywhere else
    // the test stops here.
    ASSERT_EQ(936u, ::GetACP());
    Open();
    // The boxes go in out of order: this one is dated a day after the next, so an export in
    // insertion order would fail. Its text mixes a lone CR and a lone LF, and both have to come
    // out as CR LF.
    Box(L"第二段\r内文\n再一行", L"2024-01-02 00:00:00");
    // The Hangul letter has no code in page 936 and is expected as a question mark.
    Box(L"第一段 한", L"2024-01-01 00:00:00");
    Box(L"", L"2024-01-03 00:00:00");
    const std::wstring out = dir_.File(L"page.txt");
    Command(ID_PAGE_EXPORTTXT, out);
    ASSERT_EQ(1u, Saves().extensions.size());
    EXPECT_EQ(L"txt", Saves().extensions[0]);
    EXPECT_EQ(L"文本文件(*.txt)|*.txt|", Saves().filters[0]);
    const std::string bytes = Bytes(out);
    // Each box ends with CR LF, the empty third one included: its line end is the second of the
    // two that close the text.
    EXPECT_EQ(WideToCodePage(L"第一段 ?\r\n第二段\r\n内文\r\n再一行\r\n\r\n", 936), bytes);
    EXPECT_EQ(0u, bytes.find("\xB5\xDA"));  // starts with "第" in code page 936: no byte-order mark, not UTF-8
    EXPECT_TRUE(Boxes().texts.empty());
    EXPECT_TRUE(FilesIn(temp_).empty());
}

TEST_F(PageExportTest, AnExistingFileIsAskedAboutKeptOnNoAndReplacedOnYes) {
    Open();
    Box(L"new text", L"2024-01-01 00:00:00");
    const std::wstring out = dir_.File(L"mine.txt");
    ASSERT_TRUE(WriteWholeFile(out, "keep me", 7));
    Boxes().answer = kMsgBoxResultNo;
    // The page has no snapshot, yet the picture command asks as well, which makes three questions:
    // the target is checked before the snapshot is looked for.
    for (UINT command : {ID_PAGE_EXPORTTXT, ID_PAGE_EXPORTDOC, ID_PAGE_EXPORTPNG}) Command(command, out);
    EXPECT_EQ(3u, Boxes().texts.size());
    EXPECT_EQ("keep me", Bytes(out));
    // A new log drops the old answer too, so Yes must be set after the reset.
    Boxes() = pagetest::BoxLog();
    Boxes().answer = kMsgBoxResultYes;
    Command(ID_PAGE_EXPORTTXT, out);
    EXPECT_EQ(1u, Boxes().texts.size());
    EXPECT_EQ("new text\r\n", Bytes(out));
    EXPECT_TRUE(FilesIn(temp_).empty());
}

TEST_F(PageExportTest, AnUnwritableTargetGivesOneMessageAndNoFile) {
    Open();
    // The box has RTF content so that the document export has something to write; without any it
    // would end silently and show no message.
    Box(L"text", L"2024-01-01 00:00:00", RtfOf(L"text"));
    // The folders do not exist, so no file can be there to ask about, and the single message per
    // command is the failure itself.
    const std::wstring out = dir_.File(L"missing\\folder\\page.txt");
    for (UINT command : {ID_PAGE_EXPORTTXT, ID_PAGE_EXPORTDOC}) {
        Boxes() = pagetest::BoxLog();
        Command(command, out);
        EXPECT_EQ(1u, Boxes().texts.size()) << command;
        EXPECT_FALSE(FileExists(out));
    }
    EXPECT_TRUE(FilesIn(temp_).empty());
}

TEST_F(PageExportTest, TheDocumentHoldsTheBoxesInOrderAndNeverTheOldTarget) {
    Open();
    Box(L"second box", L"2024-01-02 00:00:00", RtfOf(L"second box"));
    Box(L"first box\rinner", L"2024-01-01 00:00:00", RtfOf(L"first box\rinner"));
    Box(L"broken", L"2024-01-03 00:00:00");  // no RTF: left out
    const std::wstring out = dir_.File(L"page.doc");
    // The old target is valid RTF, so an export that loaded it and added to it would carry its
    // words into the result.
    ASSERT_TRUE(WriteWholeFile(out, "{\\rtf1 someone else's document}", 31));
    Command(ID_PAGE_EXPORTDOC, out);
    EXPECT_EQ(L"doc", Saves().extensions.at(0));
    EXPECT_EQ(L"文档文件(*.doc)|*.doc|", Saves().filters.at(0));
    EXPECT_EQ(1u, Boxes().texts.size());  // the replace question only
    const std::string bytes = Bytes(out);
    EXPECT_EQ(0u, bytes.find("{\\rtf"));
    EXPECT_EQ(std::string::npos, bytes.find("someone else"));
    const std::wstring text = LoadedText(out);
    const size_t first = text.find(L"first box"), inner = text.find(L"inner"), second = text.find(L"second box");
    ASSERT_NE(std::wstring::npos, first) << text;
    ASSERT_NE(std::wstring::npos, second) << text;
    // A missing "inner" is caught by the second comparison: find then gives npos, the largest
    // size_t, which passes the first check but is not less than second.
    EXPECT_LT(first, inner);
    EXPECT_LT(inner, second);
    EXPECT_TRUE(FilesIn(temp_).empty());
}

TEST_F(PageExportTest, APageWithoutBoxesWritesAnEmptyTextAndNoDocument) {
    Open();
    const std::wstring txt = dir_.File(L"empty.txt"), doc = dir_.File(L"empty.doc");
    Command(ID_PAGE_EXPORTTXT, txt);
    Command(ID_PAGE_EXPORTDOC, doc);
    // The two kinds differ on a page without boxes: the text export still creates its file, with
    // no bytes, while the document export creates none. Neither shows a message.
    EXPECT_TRUE(FileExists(txt));
    EXPECT_EQ("", Bytes(txt));
    EXPECT_FALSE(FileExists(doc));
    EXPECT_TRUE(Boxes().texts.empty());
}

// Template 60 x 40 red; the page's snapshot 30 x 50, blue above and clear below: the picture is the
// 30 x 40 overlap on the template, within a 14-pixel black shadow.
TEST_F(PageExportTest, ThePictureIsTheSnapshotOnTheTemplateCutToTheOverlapWithAShadow) {
    const std::wstring templ = dir_.File(L"template.png");
    ASSERT_TRUE(pagetest::WritePng(templ, 60, 40, 0xFFFF0000));
    ASSERT_TRUE(WriteBlobField(book_, db::col::kImagePageR, db::kTmpS, db::col::kIdt, L"def_tmp", templ));
    CDlgDiary& page = Open();
    {
        CLSID png;
        ASSERT_GE(GetEncoderClsid(L"image/png", &png), 0);
        Gdiplus::Bitmap shot(30, 50, PixelFormat32bppARGB);
        // Rows 0 to 24 are opaque blue and rows 25 to 49 fully clear. The cut at 40 leaves 15
        // clear rows, 25 to 39, through which the template must show.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 30; ++x) shot.SetPixel(x, y, Gdiplus::Color(y < 25 ? 0xFF0000FF : 0x00000000));
        const std::wstring shotFile = dir_.File(L"shot.png");
        ASSERT_EQ(Gdiplus::Ok, shot.Save(shotFile.c_str(), &png, nullptr));
        ASSERT_TRUE(WriteBlobField(book_, db::col::kImageShot, db::kPageS, db::col::kIdt, page.CurrentPage(), shotFile));
    }
    const std::wstring out = dir_.File(L"page.png");
    Command(ID_PAGE_EXPORTPNG, out);
    EXPECT_EQ(L"png", Saves().extensions.at(0));
    EXPECT_EQ(L"图像文件(*.png)|*.png|", Saves().filters.at(0));
    std::unique_ptr<Gdiplus::Image> loaded = LoadImageDetached(out);
    ASSERT_TRUE(loaded);
    auto* picture = static_cast<Gdiplus::Bitmap*>(loaded.get());
    // The overlap is min(30, 60) by min(50, 40), so 30 x 40; 14 pixels of shadow on each side add
    // 28, giving 58 x 68.
    ASSERT_EQ(30u + 28u, picture->GetWidth());
    ASSERT_EQ(40u + 28u, picture->GetHeight());
    auto at = [&](int x, int y) {
        Gdiplus::Color c;
        picture->GetPixel(x, y, &c);
        return c.GetValue();
    };
    EXPECT_EQ(0xFF0000FFu, at(14 + 5, 14 + 5));      // the snapshot
    // Snapshot pixel (29, 24): the last column and the last blue row.
    EXPECT_EQ(0xFF0000FFu, at(14 + 29, 14 + 24));
    EXPECT_EQ(0xFFFF0000u, at(14 + 5, 14 + 30));     // the template beneath its clear part
    // Pixel (29, 39) is the bottom right corner of the overlap.
    EXPECT_EQ(0xFFFF0000u, at(14 + 29, 14 + 39));
    // One point in each margin, left, top, right and bottom. The picture covers x 14 to 43 and y
    // 14 to 53, so (50, 34) and (29, 60) lie about halfway into the right and bottom margins.
    for (POINT p : {POINT{7, 34}, POINT{14 + 15, 7}, POINT{14 + 30 + 6, 34}, POINT{29, 14 + 40 + 6}}) {
        const Gdiplus::ARGB c = at(p.x, p.y);
        EXPECT_GT(c >> 24, 0u) << p.x << "," << p.y;    // shadow
        EXPECT_LT(c >> 24, 255u) << p.x << "," << p.y;
        EXPECT_EQ(0u, c & 0x00FFFFFF) << p.x << "," << p.y;  // black
    }
    // The shadow fades outwards: the outermost corner is fainter than the middle of a side.
    EXPECT_LT(at(0, 0) >> 24, at(7, 34) >> 24);
    EXPECT_TRUE(FilesIn(temp_).empty());
}

TEST_F(PageExportTest, APageWithoutASnapshotWritesNoPicture) {
    Open();
    const std::wstring out = dir_.File(L"none.png");
    Command(ID_PAGE_EXPORTPNG, out);
    EXPECT_FALSE(FileExists(out));
    EXPECT_TRUE(FilesIn(temp_).empty());
}

TEST_F(PageExportTest, TheExportMenuOffersTheThreeKindsAndAChosenEntryExportsThroughThePage) {
    Open();
    Box(L"menu text", L"2024-01-01 00:00:00");
    CDlgMenuExport menu(Page());
    ASSERT_TRUE(menu.CreateModeless());
    const struct {
        int id;
        const wchar_t* text;
    } entries[] = {{241, L"文本 .txt"}, {243, L"文档 .doc"}, {242, L"图片 .png"}};
    for (const auto& e : entries) EXPECT_EQ(e.text, CDlg::GetItemText(menu.Handle(), e.id, false));
    const std::wstring out = dir_.File(L"from menu.txt");
    // The click does not go through Command, so the path is set by hand before it.
    Saves().path = out;
    // The message carries BN_CLICKED and the control's handle, just what a button sends its parent
    // when clicked.
    HWND text = ::GetDlgItem(menu.Handle(), CDlgMenuExport::kText);
    ::SendMessageW(menu.Handle(), WM_COMMAND, MAKEWPARAM(CDlgMenuExport::kText, BN_CLICKED),
                   reinterpret_cast<LPARAM>(text));
    // Queued messages run before the checks, so an export that the menu passes on by posting is
    // finished by then.
    pagetest::Pump();
    EXPECT_EQ((std::vector<std::wstring>{L"txt"}), Saves().extensions);
    EXPECT_EQ("menu text\r\n", Bytes(out));
}

}  // namespace
