// "conf.xml": values round-trip, a missing, empty, damaged or unreadable file gives a clear result
// and never loses what it held.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ConfFile.h"
#include "FileIo.h"
#include "FileUtils.h"
#include "Raii.h"
#include "ShellFolders.h"
#include "TextUtils.h"
#include "XmlDoc.h"

namespace {

// Exact bytes a fresh file must hold, the CR LF included. Tests compare whole content with it,
// look for it at offset 0, or put it in front of hand-written XML.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

class ConfFileTest : public testing::Test {
protected:
    std::wstring ConfPath() const { return folders.ProgramFile(L"conf.xml"); }
    // The read's result is dropped, so callers judge by the content that comes back.
    std::string ReadConf() const {
        std::string bytes;
        ReadWholeFile(ConfPath(), bytes);
        return bytes;
    }
    // ASSERT_TRUE returns only from this helper, which must therefore return void. The calling
    // test still runs on with the failure recorded.
    void WriteConf(const std::string& bytes) const {
        ASSERT_TRUE(WriteWholeFile(ConfPath(), bytes.data(), bytes.size()));
    }
    // Lists the copies that a repair leaves beside "conf.xml". An empty list means nothing was set
    // aside.
    std::vector<std::wstring> DamagedCopies() const {
        std::vector<std::wstring> files;
        ListFiles(folders.program.Path() + L"\\", L"conf_damaged_*.xml", files);
        return files;
    }
    // gtest builds a new fixture for each test, so each one starts with its own folders and
    // without a "conf.xml".
    ShellFolders folders{false};
};

TEST_F(ConfFileTest, MissingFileStartsAsTheDeclarationLineAlone) {
    // Status starts at a value other than the expected one, here and in the tests below, so a
    // getter that never writes it fails the check.
    ConfStatus status = ConfStatus::Ok;
    EXPECT_EQ(L"", ConfGetDBDir(&status));
    EXPECT_EQ(ConfStatus::Created, status);
    EXPECT_EQ(kDeclaration, ReadConf());
    // The new file reads as sound: nothing is set aside as damaged.
    EXPECT_EQ(L"", ConfGetCurDBFile(&status));
    EXPECT_EQ(ConfStatus::Ok, status);
    EXPECT_TRUE(DamagedCopies().empty());
}

TEST_F(ConfFileTest, EmptyFileStartsAnewLikeAMissingOne) {
    // Zero bytes count as a new file and not as damage: the status is Created, not Repaired, and
    // the declaration is written again.
    WriteConf("");
    ConfStatus status = ConfStatus::Ok;
    EXPECT_EQ(L"", ConfGetDBDir(&status));
    EXPECT_EQ(ConfStatus::Created, status);
    EXPECT_EQ(kDeclaration, ReadConf());
}

TEST_F(ConfFileTest, ValuesRoundTripAndLeaveEachOtherAlone) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* book;
    };
    // All rows go through the same file, so each one also overwrites the values before it. The
    // second row needs XML escaping for &, <, > and quotes, and the last proves that a value can
    // be set back to empty.
    const Case cases[] = {
        {L"C:\\Users\\张三\\我的 日记\\", L"我的日记"},
        {L"D:\\R&D <新>\\\"引号\"\\", L"a&b<c>"},
        {L"E:\\plain\\", L"book"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<const void*>(c.folder));
        ASSERT_TRUE(ConfSetDBDir(c.folder));
        ASSERT_TRUE(ConfSetCurDBFile(c.book));
        ConfStatus status = ConfStatus::Created;
        EXPECT_EQ(c.folder, ConfGetDBDir(&status));
        EXPECT_EQ(ConfStatus::Ok, status);
        EXPECT_EQ(c.book, ConfGetCurDBFile());
    }
    // The file is UTF-8 behind its declaration, one Conf root with one element of each name.
    std::string bytes = ReadConf();
    // Offset 0 means that nothing, not even a byte order mark, comes before the declaration.
    EXPECT_EQ(0u, bytes.find(kDeclaration));
    CXmlDoc doc;
    ASSERT_TRUE(doc.LoadFile(ConfPath()));
    EXPECT_TRUE(doc.IsWellFormed());
    ASSERT_TRUE(doc.FindElement(L"Conf"));
    ASSERT_TRUE(doc.EnterElement());
    // FindElement without a name steps through every child of Conf. Four rounds of setting two
    // values must leave 2 elements, not 8, so setting has to replace and not append.
    int count = 0;
    while (doc.FindElement()) ++count;
    EXPECT_EQ(2, count);
}

TEST_F(ConfFileTest, ChineseTextIsStoredAsUtf8) {
    ASSERT_TRUE(ConfSetDBDir(L"C:\\日记\\"));
    std::string bytes = ReadConf();
    // 日 is E6 97 A5 and 记 is E8 AE B0 in UTF-8. Searching the raw bytes catches a wrong encoding
    // that a round trip through the same code would hide.
    EXPECT_NE(std::string::npos, bytes.find("<DBDir>C:\\\xE6\x97\xA5\xE8\xAE\xB0\\</DBDir>"));
}

// With a duplicated name, the getter reads the first element and the setter changes that same one.
// After the set, "first" is gone from the file while the second DBDir stays as it was.
TEST_F(ConfFileTest, OnlyTheFirstElementOfANameCounts) {
    WriteConf(std::string(kDeclaration) +
              "<Conf>\r\n<DBDir>C:\\first\\</DBDir>\r\n<DBDir>C:\\second\\</DBDir>\r\n</Conf>\r\n");
    EXPECT_EQ(L"C:\\first\\", ConfGetDBDir());
    ASSERT_TRUE(ConfSetDBDir(L"C:\\third\\"));
    EXPECT_EQ(L"C:\\third\\", ConfGetDBDir());
    std::string bytes = ReadConf();
    EXPECT_NE(std::string::npos, bytes.find("<DBDir>C:\\second\\</DBDir>"));
    EXPECT_EQ(std::string::npos, bytes.find("first"));
}

TEST_F(ConfFileTest, MissingConfIsAddedAndOtherContentKept) {
    // A declaration and a comment without any root element count as sound: the status is Ok and
    // not Repaired. The setter then has to add Conf itself without dropping the comment.
    WriteConf(std::string(kDeclaration) + "<!-- settings -->\r\n");
    ConfStatus status = ConfStatus::Created;
    EXPECT_EQ(L"", ConfGetDBDir(&status));
    EXPECT_EQ(ConfStatus::Ok, status);
    ASSERT_TRUE(ConfSetCurDBFile(L"书"));
    EXPECT_EQ(L"书", ConfGetCurDBFile());
    EXPECT_NE(std::string::npos, ReadConf().find("<!-- settings -->"));
}

// DBDir holds a child element instead of text, so it reads as empty. Setting it must replace the
// whole element, child included, yet leave its sibling UpdateDate readable.
TEST_F(ConfFileTest, AnElementWithMarkupInsideIsReplacedBySetting) {
    WriteConf(std::string(kDeclaration) + "<Conf><DBDir><x/></DBDir><UpdateDate>2024-01-02</UpdateDate></Conf>");
    EXPECT_EQ(L"", ConfGetDBDir());
    ASSERT_TRUE(ConfSetDBDir(L"C:\\d\\"));
    EXPECT_EQ(L"C:\\d\\", ConfGetDBDir());
    SYSTEMTIME day = {};
    EXPECT_TRUE(ConfGetUpdateDate(&day));
    EXPECT_EQ(2024, day.wYear);
}

// A value survives only if its element was closed properly inside the first Conf root. In the
// first row DBDir is complete and kept, while the text 书 has no end tag and is lost. The second
// row swaps the order, so the book survives and the folder is lost. DBDir under Settings is not
// taken over, because the root has another name.
TEST_F(ConfFileTest, DamagedFileIsSetAsideAndWhatCanBeReadIsKept) {
    struct Case {
        const char* name;
        std::string bytes;
        const wchar_t* folder;  // what survives
        const wchar_t* book;
    };
    const std::string decl = kDeclaration;
    const Case cases[] = {
        {"cut off in an element", decl + "<Conf>\r\n<DBDir>C:\\数据\\</DBDir>\r\n<CurDBFile>书", L"C:\\数据\\", L""},
        {"cut off in a tag", decl + "<Conf>\r\n<CurDBFile>我的</CurDBFile>\r\n<DBDir>C:\\d", L"", L"我的"},
        {"mismatched end tag", decl + "<Conf><DBDir>C:\\x\\</DBDir><CurDBFile>b</Cur></Conf>", L"C:\\x\\", L""},
        {"no markup at all", "just some words", L"", L""},
        {"another root", decl + "<Settings><DBDir>C:\\y\\</DBDir></Settings>", L"", L""},
        {"two roots", decl + "<Conf><DBDir>C:\\z\\</DBDir></Conf><Conf/>", L"C:\\z\\", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies from the row before are removed first, so the count of 1 below belongs to this
        // row alone.
        for (const std::wstring& old : DamagedCopies()) ::DeleteFileW(old.c_str());
        WriteConf(c.bytes);
        ConfStatus status = ConfStatus::Ok;
        EXPECT_EQ(c.folder, ConfGetDBDir(&status));
        // Repaired is reported by the call that does the repair. The next call finds a sound file
        // and reports Ok, so a caller that ignores the first status gets no second notice.
        EXPECT_EQ(ConfStatus::Repaired, status);
        // The old file is kept whole beside the new one.
        std::vector<std::wstring> kept = DamagedCopies();
        ASSERT_EQ(1u, kept.size());
        std::string keptBytes;
        ASSERT_TRUE(ReadWholeFile(kept[0], keptBytes));
        // The copy is compared byte for byte, so text that could not be parsed can still be
        // recovered by hand.
        EXPECT_EQ(c.bytes, keptBytes);
        // The new file is sound and holds what could be read.
        EXPECT_EQ(c.book, ConfGetCurDBFile(&status));
        EXPECT_EQ(ConfStatus::Ok, status);
        EXPECT_EQ(c.folder, ConfGetDBDir());
        // Further reads of the repaired file must not set it aside again, so there is still one
        // copy.
        EXPECT_EQ(1u, DamagedCopies().size());
        EXPECT_EQ(0u, ReadConf().find(kDeclaration));
    }
}

TEST_F(ConfFileTest, UnreadableFileIsLeftUntouched) {
    const std::string bytes = std::string(kDeclaration) + "<Conf><DBDir>C:\\keep\\</DBDir></Conf>";
    WriteConf(bytes);
    {
        // Share mode 0 makes other attempts to open the file fail while this handle lives. The
        // file exists but cannot be read, which must not be taken for missing or damaged. The
        // inner block ends the lock before the content is checked.
        raii::File lock(::CreateFileW(ConfPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock);
        ConfStatus status = ConfStatus::Ok;
        EXPECT_EQ(L"", ConfGetDBDir(&status));
        EXPECT_EQ(ConfStatus::Unreadable, status);
        // A setter that cannot read the old content has to fail. Writing a new file here would
        // lose the other values.
        EXPECT_FALSE(ConfSetDBDir(L"C:\\other\\"));
        EXPECT_FALSE(ConfSetUpdateDate());
        SYSTEMTIME day;
        EXPECT_FALSE(ConfGetUpdateDate(&day, &status));
        EXPECT_EQ(ConfStatus::Unreadable, status);
    }
    EXPECT_EQ(bytes, ReadConf());
    EXPECT_TRUE(DamagedCopies().empty());
    EXPECT_EQ(L"C:\\keep\\", ConfGetDBDir());
}

TEST_F(ConfFileTest, FolderInPlaceOfTheFileIsUnreadable) {
    // A folder with the file's name is the second way to be Unreadable: the path exists, but there
    // is nothing to read or replace.
    ASSERT_TRUE(::CreateDirectoryW(ConfPath().c_str(), nullptr));
    ConfStatus status = ConfStatus::Ok;
    EXPECT_EQ(L"", ConfGetCurDBFile(&status));
    EXPECT_EQ(ConfStatus::Unreadable, status);
    EXPECT_FALSE(ConfSetCurDBFile(L"书"));
    EXPECT_NE(0u, ::GetFileAttributesW(ConfPath().c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(ConfFileTest, UpdateDate) {
    SYSTEMTIME day = {};
    // Missing: invalid, and added empty.
    EXPECT_FALSE(ConfGetUpdateDate(&day));
    EXPECT_NE(std::string::npos, ReadConf().find("<UpdateDate/>"));
    EXPECT_FALSE(ConfGetUpdateDate(&day));

    ASSERT_TRUE(ConfSetUpdateDate());
    ASSERT_TRUE(ConfGetUpdateDate(&day));
    // ConfSetUpdateDate takes no argument and stores the current day, so the value read back is
    // formatted and compared with today's text.
    EXPECT_EQ(GetTodayText(), FormatDateText(day));

    struct Case {
        const char* text;
        bool valid;
    };
    // 2024 is a leap year and 2023 is not, so the same day and month is valid in one and refused
    // in the other. A time after the date is refused too: the whole text has to be a date.
    const Case cases[] = {{"2024-02-29", true}, {"2023-02-29", false}, {"2024-13-01", false},
                          {"yesterday", false}, {"2024-01-02 10:00:00", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteConf(std::string(kDeclaration) + "<Conf><UpdateDate>" + c.text + "</UpdateDate></Conf>");
        EXPECT_EQ(c.valid, ConfGetUpdateDate(&day));
    }
}

}  // namespace
