// Book keys: the SQLCipher 4 format of every key and re-key, and re-keys that fail without ever
// leaving a book less protected than it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "CodePage.h"
#include "FileIo.h"
#include "RawBooks.h"
#include "ShippedFiles.h"
#include "SqlFunctions.h"
#include "Sqlite.h"
#include "TempDir.h"

namespace {

const char kSchema[] = "create table T_Item(ID integer primary key autoincrement, Idt text unique, Name text);"
                       "insert into T_Item(Idt, Name) values('first', '第一页');";
const wchar_t kNewPassword[] = L"新的密码②";

// The passwords whose proof the seam fails; empty: every proof runs for real.
std::vector<std::wstring> g_failedProofs;
bool g_failEveryProof = false;

bool SeamAnswer(const std::wstring& password) {
    if (g_failEveryProof) return false;
    for (const std::wstring& p : g_failedProofs)
        if (p == password) return false;
    return true;
}

// Installs the proof seam for one test and removes it at the end.
struct ProofSeam {
    explicit ProofSeam(std::vector<std::wstring> failed, bool failEvery = false) {
        g_failedProofs = std::move(failed);
        g_failEveryProof = failEvery;
        CSqlite::SetKeyProofSeam(&SeamAnswer);
    }
    ~ProofSeam() {
        CSqlite::SetKeyProofSeam(nullptr);
        g_failedProofs.clear();
        g_failEveryProof = false;
    }
};

// Makes a book holding the row "first", plain when the password is empty, and opens it as the login does.
void MakeOpenBook(const std::wstring& path, const std::wstring& password, CSqlite& db) {
    CreateRawDb(path, password.empty() ? RawFormat::Plain : RawFormat::SqlCipher4, WideToUtf8(password), kSchema);
    ASSERT_TRUE(db.Open(path, L""));
    ASSERT_TRUE(db.CheckKey(password));
}

// The names in T_Item of the book read by a fresh connection with the password, "" when it does not open.
std::wstring NamesWith(const std::wstring& path, const std::wstring& password) {
    CSqlite db;
    if (!db.Open(path, L"") || !db.CheckKey(password) || !db.Query(L"select Name from T_Item order by ID"))
        return L"";
    std::wstring names;
    for (const SqlRow& row : db.Rows()) names += row[0] + L";";
    return names;
}

// The file is exactly as protected as a book under the password: encrypted unless it is empty,
// open with it and with no other password tried.
void ExpectUnderPassword(const std::wstring& path, const std::wstring& password, const std::wstring& names,
                         const std::wstring& other) {
    if (password.empty())
        EXPECT_EQ(PlainHeader(), FileHead(path, 16));
    else
        EXPECT_NE(PlainHeader(), FileHead(path, 16));
    EXPECT_EQ(names, NamesWith(path, password));
    EXPECT_EQ(L"", NamesWith(path, other));
}

// The connection writes under the password: a fresh connection with it reads the row it adds.
void ExpectWritesUnder(CSqlite& db, const std::wstring& path, const std::wstring& password) {
    ASSERT_TRUE(db.ExecTransaction({{L"insert into T_Item(Idt, Name) values(?, ?)", {L"second", L"第二页"}}}));
    EXPECT_EQ(L"第一页;第二页;", NamesWith(path, password));
}

// A book made with MakeOpenBook under the held password, its connection in db.
struct OpenBook {
    explicit OpenBook(const std::wstring& held) : path(dir.File(L"日记本.ddb")) { MakeOpenBook(path, held, db); }
    TempDir dir;
    std::wstring path;
    CSqlite db;
};

struct KeyCase {
    const wchar_t* held;  // the password the book is under before the re-key ("" for a plain book)
    bool failEveryProof;  // the proof of the way back fails too
};

class FailedProofTest : public testing::TestWithParam<KeyCase> {};

TEST_P(FailedProofTest, BookStaysUnderTheHeldKeyAndTheConnectionGoesOn) {
    const KeyCase& c = GetParam();
    OpenBook book(c.held);
    {
        ProofSeam seam({kNewPassword}, c.failEveryProof);
        EXPECT_FALSE(SetDbKey(book.db, kNewPassword));
        EXPECT_FALSE(book.db.LastError().empty());
    }
    ExpectUnderPassword(book.path, c.held, L"第一页;", kNewPassword);
    ExpectWritesUnder(book.db, book.path, c.held);
    // And a later re-key still works.
    EXPECT_TRUE(SetDbKey(book.db, kNewPassword));
    ExpectUnderPassword(book.path, kNewPassword, L"第一页;第二页;", c.held);
}

INSTANTIATE_TEST_SUITE_P(Keys, FailedProofTest,
                         testing::Values(KeyCase{L"旧密码①", false}, KeyCase{L"旧密码①", true}, KeyCase{L"", false},
                                         KeyCase{L"", true}),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                             return std::string(*info.param.held ? "Encrypted" : "Plain") +
                                    (info.param.failEveryProof ? "_WayBackUnproven" : "_WayBackProven");
                         });

// A second connection holding a lock makes the re-key itself fail: the file is left byte for byte.
struct LockCase {
    const wchar_t* held;
    const char* lock;  // what the second connection runs and keeps open
    const char* name;
};

class LockedRekeyTest : public testing::TestWithParam<LockCase> {};

TEST_P(LockedRekeyTest, FailingChangeKeyLeavesTheFileAsItWas) {
    const LockCase& c = GetParam();
    OpenBook book(c.held);
    const std::wstring& path = book.path;
    CSqlite& db = book.db;
    std::string before;
    ASSERT_TRUE(ReadWholeFile(path, before));

    sqlite3* other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(WideToUtf8(path).c_str(), &other, SQLITE_OPEN_READWRITE, nullptr));
    std::string key = WideToUtf8(c.held);
    if (!key.empty()) {
        SelectRawFormat(other, RawFormat::SqlCipher4);
        sqlite3_key(other, key.data(), static_cast<int>(key.size()));
    }
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, c.lock, nullptr, nullptr, nullptr));

    EXPECT_FALSE(db.ChangeKey(L"", kNewPassword));
    EXPECT_FALSE(db.LastError().empty());
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_TRUE(before == after);
    ExpectUnderPassword(path, c.held, L"第一页;", kNewPassword);
    ExpectWritesUnder(db, path, c.held);
}

INSTANTIATE_TEST_SUITE_P(Locks, LockedRekeyTest,
                         testing::Values(LockCase{L"旧密码①", "begin; select count(*) from sqlite_master;", "EncryptedShared"},
                                         LockCase{L"旧密码①", "begin immediate;", "EncryptedReserved"},
                                         LockCase{L"旧密码①", "begin exclusive;", "EncryptedExclusive"},
                                         LockCase{L"", "begin; select count(*) from sqlite_master;", "PlainShared"},
                                         LockCase{L"", "begin exclusive;", "PlainExclusive"}),
                         [](const testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

TEST(RekeyTest, KeyThatDoesNotReadTheFileIsNeverRekeyedFrom) {
    TempDir dir;
    std::wstring path = dir.File(L"book.ddb");
    CreateRawDb(path, RawFormat::SqlCipher4, WideToUtf8(L"正确的密码"), kSchema);
    std::string before;
    ASSERT_TRUE(ReadWholeFile(path, before));
    for (const wchar_t* wrong : {L"错误的密码", L""}) {
        CSqlite db;
        ASSERT_TRUE(db.Open(path, L""));
        EXPECT_FALSE(db.CheckKey(wrong));
        EXPECT_FALSE(SetDbKey(db, kNewPassword));
        EXPECT_FALSE(db.ChangeKey(wrong, kNewPassword));
    }
    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_TRUE(before == after);
    EXPECT_EQ(L"第一页;", NamesWith(path, L"正确的密码"));
}

TEST(RekeyTest, ExplicitOldPasswordIsAppliedAndProvenFirst) {
    TempDir dir;
    std::wstring path = dir.File(L"book.ddb");
    CreateRawDb(path, RawFormat::SqlCipher4, WideToUtf8(L"旧密码"), kSchema);
    CSqlite db;
    ASSERT_TRUE(db.Open(path, L""));
    EXPECT_TRUE(db.ChangeKey(L"旧密码", kNewPassword));
    ExpectUnderPassword(path, kNewPassword, L"第一页;", L"旧密码");
}

// Every file the program keys is a standard SQLCipher 4 file, not the library's own variant.
struct FormatCase {
    const wchar_t* from;  // the book's password before the program keys it ("" for the shipped template)
    const wchar_t* to;
};

class KeyFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(KeyFormatTest, ProgramKeyedBookIsSqlCipher4) {
    const FormatCase& c = GetParam();
    TempDir dir;
    std::wstring path;
    if (*c.from) {
        path = dir.File(L"book.ddb");
        CreateRawDb(path, RawFormat::SqlCipher4, WideToUtf8(c.from), kSchema);
    } else {
        path = CopyShipped(dir, L"DiaryData.db", L"新日记.ddb");
        ASSERT_FALSE(path.empty());
    }
    {
        CSqlite db;
        ASSERT_TRUE(db.Open(path, L""));
        ASSERT_TRUE(db.CheckKey(c.from));
        ASSERT_TRUE(SetDbKey(db, c.to));
        ASSERT_TRUE(db.Query(L"create table T_Check(Text text)"));
        ASSERT_TRUE(db.ExecTransaction({{L"insert into T_Check(Text) values(?)", {L"今天晴"}}}));
    }
    const std::string key = WideToUtf8(c.to);
    EXPECT_NE(PlainHeader(), FileHead(path, 16));
    EXPECT_EQ(WideToUtf8(L"今天晴"), RawValue(path, RawFormat::SqlCipher4, key, "select Text from T_Check"));
    EXPECT_EQ("ok", RawValue(path, RawFormat::SqlCipher4, key, "pragma integrity_check"));
    EXPECT_EQ("<unreadable>", RawValue(path, RawFormat::LibraryDefault, key, "select Text from T_Check"));
    // SQLCipher 4 pages are 4096 bytes.
    EXPECT_EQ(0, FileSize(path) % 4096);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyFormatTest,
                         testing::Values(FormatCase{L"", L"日记密码"}, FormatCase{L"旧密码", L"新密码 with Latin"}),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             return std::string(*info.param.from ? "ReKeyedBook" : "NewBookFromTemplate");
                         });

TEST(KeyFormatTest, SqlCipher4FileOpensAndTheLibraryVariantDoesNot) {
    TempDir dir;
    std::wstring standard = dir.File(L"standard.ddb"), variant = dir.File(L"variant.ddb");
    CreateRawDb(standard, RawFormat::SqlCipher4, WideToUtf8(L"密码"), kSchema);
    CreateRawDb(variant, RawFormat::LibraryDefault, WideToUtf8(L"密码"), kSchema);
    EXPECT_EQ(L"第一页;", NamesWith(standard, L"密码"));
    EXPECT_EQ(L"", NamesWith(variant, L"密码"));
}

}  // namespace
