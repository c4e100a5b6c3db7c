// A record and its blob written in one statement: inserted, updated, or neither on failure.
#include <gtest/gtest.h>

#include <string>

#include "DbNames.h"
#include "FileIo.h"
#include "MsgBox.h"
#include "ShippedFiles.h"
#include "SqlFunctions.h"
#include "TempDir.h"

namespace {

// Runs SetRecordWithBlob on a copy of the shipped diary database, with the blob's bytes taken from
// a small file. Rows reads back the text columns and the blob's length, which shows whether a call
// inserted, updated or left the row alone. Message boxes are replaced by a counter that SetUp
// resets, so a reported failure can be checked without a dialog.
int g_boxes = 0;
// The comma operator counts the call, then answers as if OK had been pressed.
int CountBox(const std::wstring&, const std::wstring&, HWND, unsigned, bool) { return ++g_boxes, kMsgBoxResultOk; }

class RecordWithBlobTest : public testing::Test {
protected:
    void SetUp() override {
        g_boxes = 0;
        SetMsgBoxImpl(&CountBox);
        const std::wstring path = CopyShipped(dir, L"DiaryData.db", L"book.ddb");
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(book.Open(path, L""));
        file = dir.File(L"data.bin");
        // Six bytes with a zero in second place: a stored length of 6 proves the blob is not cut
        // there.
        ASSERT_TRUE(WriteWholeFile(file, "\x01\x00\x02rtf", 6));
    }
    void TearDown() override { SetMsgBoxImpl(nullptr); }
    SqlRows Rows() {
        SqlRows rows;
        QueryRows(book, {L"select Idt, Text, IdtPage, length(RtfData) from T_RichEditS", {}}, rows, nullptr, false);
        return rows;
    }
    bool Write(const std::wstring& text, const std::wstring& from) {
        return SetRecordWithBlob(book, db::kRichEditS, db::col::kIdt, L"RichEdit_1", nullptr,
                                 {{db::col::kText, text}, {db::col::kIdtPage, L"p1"}}, db::col::kRtfData, from);
    }
    TempDir dir;
    CSqlite book;
    std::wstring file;
};

TEST_F(RecordWithBlobTest, InsertsThenUpdatesTheSameRow) {
    ASSERT_TRUE(Write(L"first", file));
    EXPECT_EQ((SqlRows{{L"RichEdit_1", L"first", L"p1", L"6"}}), Rows());
    ASSERT_TRUE(WriteWholeFile(file, "abc", 3));
    ASSERT_TRUE(Write(L"second", file));
    // Still a single row, and the length went from 6 to 3, so the old blob was replaced whole.
    EXPECT_EQ((SqlRows{{L"RichEdit_1", L"second", L"p1", L"3"}}), Rows());
    EXPECT_EQ(0, g_boxes);
}

TEST_F(RecordWithBlobTest, AFileThatCannotBeReadWritesNothingAndSaysSo) {
    ASSERT_TRUE(Write(L"kept", file));
    EXPECT_FALSE(Write(L"lost", dir.File(L"missing.bin")));
    EXPECT_EQ((SqlRows{{L"RichEdit_1", L"kept", L"p1", L"6"}}), Rows());
    EXPECT_EQ(1, g_boxes);
    book.Close();
    EXPECT_FALSE(Write(L"closed", file));
}

}  // namespace
