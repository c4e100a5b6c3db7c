// A book's file under the things that happen to files over years: moved to another folder, repeated
// wrong passwords, truncation and overwriting. Nothing but the right password opens it, and a failed
// open changes no byte of it or of its folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>

#include "Connections.h"
#include "DbNames.h"
#include "FileIo.h"
#include "FileUtils.h"
#include "ShellFolders.h"
#include "SqlFunctions.h"

namespace {

using namespace db;

// The key of every book made here. The refused passwords of the first test sit close to it:
// another last digit, a trailing space, or capitals.
const wchar_t kPassword[] = L"旧日记 pass 7";

// A closed book made from the shipped template, keyed, with a page row that names `marker`.
std::wstring MakeBook(const ShellFolders& folders, const std::wstring& name, const std::wstring& marker) {
    // An older file of that name is overwritten. The template opens with an empty password and is
    // keyed before the marker row is written. A failure at any step gives an empty path, which
    // callers must check before going on.
    const std::wstring path = folders.DataFile(name + L".ddb");
    if (!::CopyFileW(folders.ProgramFile(L"DiaryData.db").c_str(), path.c_str(), FALSE)) return std::wstring();
    CSqlite book;
    if (!book.Open(path, L"") || !SetDbKey(book, kPassword) || !SysConfSet(book, key::kCurPageIdt, marker, nullptr))
        return std::wstring();
    return path;
}

std::string Bytes(const std::wstring& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

// Every file of a folder with its bytes.
std::map<std::wstring, std::string> Snapshot(const std::wstring& folder) {
    // Comparing two snapshots compares the file names as well as the bytes, so a side file left
    // behind by an open counts as a change too.
    std::vector<std::wstring> files;
    ListFiles(folder, L"*", files);
    std::map<std::wstring, std::string> all;
    for (const std::wstring& f : files) all[f] = Bytes(f);
    return all;
}

class BookFileDamageTest : public testing::Test {
protected:
    // The diary connection is reached through global functions and outlives a test body, so it is
    // closed here, while folders_ still exists.
    void TearDown() override { CloseDiaryDb(); }
    ShellFolders folders_;
};

TEST_F(BookFileDamageTest, RepeatedWrongPasswordsChangeNoByte) {
    const std::wstring path = MakeBook(folders_, L"我的日记", L"idt_page_1");
    ASSERT_FALSE(path.empty());
    const auto before = Snapshot(folders_.data);
    for (const wchar_t* wrong : {L"", L"x", L"旧日记 pass 8", L"旧日记 pass 7 ", L"旧日记 PASS 7"}) {
        SCOPED_TRACE(testing::Message() << "password length " << wcslen(wrong));
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Each of the 15 attempts starts without a connection left from the one before.
            CloseDiaryDb();
            EXPECT_FALSE(OpenDiaryDb(path, wrong).IsOpen());
            // A wrong password must not be reported as damage, since the file itself is intact.
            EXPECT_FALSE(DiaryDbFoundDamaged());
        }
    }
    CloseDiaryDb();
    EXPECT_EQ(before, Snapshot(folders_.data)) << "a refused password wrote to the data folder";
    ASSERT_TRUE(OpenDiaryDb(path, kPassword).IsOpen());
    // With both arguments empty, OpenDiaryDb is used to reach the book opened on the line above.
    // Reading the marker shows that the right book was decrypted, not just that some connection
    // exists.
    EXPECT_EQ(L"idt_page_1", SysConfGet(OpenDiaryDb(L"", L""), key::kCurPageIdt, nullptr));
}

TEST_F(BookFileDamageTest, ACopiedOrMovedBookOpensElsewhereWithItsPassword) {
    const std::wstring path = MakeBook(folders_, L"旅行", L"idt_page_copy");
    ASSERT_FALSE(path.empty());
    TempDir other;
    const std::wstring copied = other.File(L"旅行.ddb");
    const std::wstring moved = other.File(L"搬走的.ddb");
    // The copy has to come before the move, which takes the source file away.
    ASSERT_TRUE(::CopyFileW(path.c_str(), copied.c_str(), TRUE));
    ASSERT_TRUE(::MoveFileW(path.c_str(), moved.c_str()));
    for (const std::wstring& p : {copied, moved}) {
        SCOPED_TRACE(std::string(p.begin(), p.end()));
        CloseDiaryDb();
        EXPECT_FALSE(OpenDiaryDb(p, L"wrong").IsOpen());
        CloseDiaryDb();
        ASSERT_TRUE(OpenDiaryDb(p, kPassword).IsOpen());
        EXPECT_EQ(L"idt_page_copy", SysConfGet(OpenDiaryDb(L"", L""), key::kCurPageIdt, nullptr));
        std::wstring check;
        EXPECT_TRUE(QueryValue(OpenDiaryDb(L"", L""), {L"PRAGMA integrity_check", {}}, check, nullptr, false));
        EXPECT_EQ(L"ok", check);
    }
}

TEST_F(BookFileDamageTest, TruncatedOrOverwrittenBooksAreRefusedAndLeftAsTheyAre) {
    struct Case {
        const char* name;
        // What DiaryDbFoundDamaged() must say after the refused open; false means the failure
        // looks the same as a wrong password.
        bool toldDamaged;
        void (*damage)(std::string& bytes);
    };
    // The offsets count in pages of 4096 bytes. Cutting off the last pages keeps half of them,
    // rounded down: a book of 11 pages, 45056 bytes, gives 11 / 2 = 5 pages, 20480 bytes. The size
    // stays a multiple of the page size, unlike in the case that drops 2048 bytes.
    const Case cases[] = {
        // Damage that the size shows is told apart from a wrong password.
        {"empty", true, [](std::string& b) { b.clear(); }},
        {"first 100 bytes", true, [](std::string& b) { b.resize(100); }},
        {"half a page short", true, [](std::string& b) { b.resize(b.size() - 2048); }},
        {"the last pages cut off", true, [](std::string& b) { b.resize(b.size() / 4096 / 2 * 4096); }},
        {"a middle page overwritten", true, [](std::string& b) { std::fill(b.begin() + 4096, b.begin() + 8192, 'x'); }},
        // Without the first page nothing tells damage from another password.
        {"first page zeroed", false, [](std::string& b) { std::fill(b.begin(), b.begin() + 4096, '\0'); }},
        {"overwritten with text", false, [](std::string& b) { b.assign(8192, 'a'); }},
        {"header of a plain database", false, [](std::string& b) { b.replace(0, 16, std::string("SQLite format 3\0", 16)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh book, so damage does not add up from one case to the next.
        const std::wstring path = MakeBook(folders_, L"坏的", L"idt_damaged");
        ASSERT_FALSE(path.empty());
        std::string bytes = Bytes(path);
        c.damage(bytes);
        ASSERT_TRUE(WriteWholeFile(path, bytes.data(), bytes.size()));
        // Taken after the damage is written, so the comparison below shows only what the open did.
        const auto before = Snapshot(folders_.data);
        CloseDiaryDb();
        // The password is the right one, so the refusal can come only from the damage.
        EXPECT_FALSE(OpenDiaryDb(path, kPassword).IsOpen());
        EXPECT_EQ(c.toldDamaged, DiaryDbFoundDamaged());
        CloseDiaryDb();
        EXPECT_EQ(before, Snapshot(folders_.data));
        ::DeleteFileW(path.c_str());
    }
}

}  // namespace
