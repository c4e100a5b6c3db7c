// A book survives the program being killed in the middle of saving a text box and the page's snapshot:
// a child page window (save_kill_child.exe) saves boxes into an encrypted book and ends itself at a chosen
// write of SQLite, torn in half; the book then opens with its password, passes SQLite's integrity check,
// holds every earlier save whole, and the interrupted save whole or not at all.
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "DbNames.h"
#include "FileIo.h"
#include "GdiplusUtils.h"
#include "ShippedFiles.h"
#include "SqlFunctions.h"
#include "Sqlite.h"
#include "TempDir.h"

namespace {

const wchar_t kPassword[] = L"断电也不怕";
const int kSaves = 3;  // the kills fall into the last one (give or take a save)

std::wstring BoxText(int save) { return L"save number " + std::to_wstring(save); }

// Runs the child to its end or its kill; its exit code, or -1 when it did not end within a minute.
int RunChild(const std::wstring& book, const std::wstring& log, int saves, long long killAt) {
    std::wstring line = L"\"" + ProgramDirFile(L"save_kill_child.exe") + L"\" \"" + book + L"\" \"" + kPassword +
                        L"\" \"" + log + L"\" " + std::to_wstring(saves) + L" " + std::to_wstring(killAt);
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    ::CloseHandle(pi.hThread);
    DWORD code = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(pi.hProcess, &code);
    else
        ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

// What the child's log says: the write count at each "begin N" and "done N".
struct ChildLog {
    std::map<int, long long> begin, done;
};
ChildLog ReadLog(const std::wstring& path) {
    ChildLog log;
    std::string text;
    ReadWholeFile(path, text);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        int save = 0;
        long long writes = 0;
        if (std::sscanf(line.c_str(), "begin %d writes=%lld", &save, &writes) == 2) log.begin[save] = writes;
        if (std::sscanf(line.c_str(), "done %d writes=%lld", &save, &writes) == 2) log.done[save] = writes;
    }
    return log;
}

class KilledSaveTest : public testing::Test {
protected:
    void SetUp() override {
        // One encrypted book made from the shipped one; every run works on a fresh copy of it.
        original_ = CopyShipped(dir_, L"DiaryData.db", L"original.ddb");
        ASSERT_FALSE(original_.empty());
        CSqlite book;
        ASSERT_TRUE(book.Open(original_, L""));
        ASSERT_TRUE(ExecSql(book, {db::kCreateWndPosSql, {}}, nullptr, false));
        ASSERT_TRUE(book.ChangeKey(L"", kPassword));
    }
    // A fresh copy of the book and an empty log for one run.
    void Fresh(std::wstring* book, std::wstring* log) {
        *book = dir_.File(L"book.ddb");
        *log = dir_.File(L"child.log");
        ::DeleteFileW(log->c_str());
        for (const wchar_t* side : {L"", L"-journal", L"-wal", L"-shm"}) ::DeleteFileW((*book + side).c_str());
        ASSERT_TRUE(::CopyFileW(original_.c_str(), book->c_str(), FALSE));
    }
    // The bytes of a blob, through a file; empty for null.
    std::string Blob(CSqlite& book, const std::wstring& column, const std::wstring& table, const std::wstring& idt) {
        const std::wstring path = dir_.File(L"blob.bin");
        ::DeleteFileW(path.c_str());
        std::string bytes;
        if (ReadBlobField(book, column, table, db::col::kIdt, idt, path)) ReadWholeFile(path, bytes);
        ::DeleteFileW(path.c_str());
        return bytes;
    }
    bool IsPicture(const std::string& png) {
        const std::wstring path = dir_.File(L"shot.png");
        if (!WriteWholeFile(path, png.data(), png.size()) || !EnsureGdiplus()) return false;
        bool ok = false;
        {
            Gdiplus::Bitmap bitmap(path.c_str());
            ok = bitmap.GetLastStatus() == Gdiplus::Ok && bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0;
        }
        ::DeleteFileW(path.c_str());
        return ok;
    }
    // Checks the book after a run in which saves 1..whole ended; the save after them may have been cut.
    void ExpectBook(const std::wstring& path, int whole, const std::string& where) {
        SCOPED_TRACE(where);
        CSqlite book;
        ASSERT_TRUE(book.Open(path, kPassword));
        ASSERT_TRUE(book.CheckKey(kPassword)) << "the book opens with its password";
        std::wstring check;
        ASSERT_TRUE(QueryValue(book, {L"PRAGMA integrity_check", {}}, check, nullptr, false));
        EXPECT_EQ(L"ok", check);
        SqlRows rows;
        ASSERT_TRUE(QueryRows(book, {L"select Idt, Text, IdtPage from T_RichEditS", {}}, rows, nullptr, false));
        std::map<std::wstring, int> seen;
        for (const SqlRow& row : rows) {
            ASSERT_EQ(3u, row.size());
            const std::string rtf = Blob(book, db::col::kRtfData, db::kRichEditS, row[0]);
            if (row[1].empty()) {
                EXPECT_TRUE(rtf.empty()) << "a box without its text has no stored content either";
                continue;
            }
            ++seen[row[1]];
            // A stored box is whole: its text, its content and its page together.
            std::string ascii(row[1].begin(), row[1].end());
            EXPECT_NE(std::string::npos, rtf.find(ascii)) << "the box's content holds its text";
            EXPECT_FALSE(row[2].empty());
        }
        for (int save = 1; save <= whole; ++save) EXPECT_EQ(1, seen[BoxText(save)]) << "save " << save << " is kept";
        for (const auto& s : seen) {
            bool known = false;
            for (int save = 1; save <= whole + 1; ++save) known = known || s.first == BoxText(save);
            EXPECT_TRUE(known) << "no box of a save that never began";
        }
        SqlRows pages;
        ASSERT_TRUE(QueryRows(book, {L"select Idt from T_PageS", {}}, pages, nullptr, false));
        for (const SqlRow& page : pages) {
            const std::string shot = Blob(book, db::col::kImageShot, db::kPageS, page[0]);
            if (!shot.empty()) EXPECT_TRUE(IsPicture(shot)) << "a page's snapshot is a whole picture or none";
        }
    }

    TempDir dir_;
    std::wstring original_;
};

TEST_F(KilledSaveTest, EveryEarlierSaveStaysAndTheInterruptedOneIsWholeOrAbsent) {
    std::wstring book, log;
    Fresh(&book, &log);
    ASSERT_EQ(0, RunChild(book, log, kSaves, 0)) << "the child saves to its end when nothing stops it";
    const ChildLog full = ReadLog(log);
    ASSERT_EQ(static_cast<size_t>(kSaves), full.done.size());
    ExpectBook(book, kSaves, "an uninterrupted run");
    const long long first = full.begin.at(kSaves) + 1, last = full.done.at(kSaves);
    ASSERT_GT(last - first, 3) << "the last save writes several times";

    // Kill points spread over every write of the last save, its first and last write included.
    const long long points = std::min<long long>(16, last - first + 1);
    std::vector<long long> kills;
    for (long long i = 0; i < points; ++i) kills.push_back(first + (last - first) * i / (points - 1));
    kills.erase(std::unique(kills.begin(), kills.end()), kills.end());
    // A save's writes vary a little from run to run (the snapshot's picture is not always the same size),
    // so a killed run saves on past the last save, and its log tells which save the kill cut.
    for (long long killAt : kills) {
        Fresh(&book, &log);
        const int code = RunChild(book, log, kSaves + 2, killAt);
        std::string said;
        ReadWholeFile(log, said);
        ASSERT_EQ(9, code) << "killed at write " << killAt << "; the child's log:\n" << said;
        const ChildLog cut = ReadLog(log);
        const int whole = static_cast<int>(cut.done.size());
        ASSERT_EQ(static_cast<size_t>(whole + 1), cut.begin.size()) << "the kill fell into a save:\n" << said;
        ExpectBook(book, whole, "killed at write " + std::to_string(killAt) + " in save " + std::to_string(whole + 1) +
                                    ", which began after write " + std::to_string(cut.begin.at(whole + 1)));
    }
}

}  // namespace
