// The daily log on real files: file per day, line format, ANSI bytes, the message cut and the size cap.
#include <gtest/gtest.h>

#include <string>

#include "AppFiles.h"
#include "CodePage.h"
#include "FileIo.h"
#include "Log.h"
#include "TempDir.h"

namespace {

// Drives a log object with fixed clock values so that file names and line prefixes are
// predictable, then reads the bytes back from disk. WriteLine takes its time from the caller,
// whereas Write is checked against today's file, found through the system clock. A fixture test
// builds its own folder and log object, so the checks on whole contents and sizes count on an
// empty start. The two moments lie 882 ms apart across a month end; SYSTEMTIME puts the day of the
// week before the day, so the 3 and 4 are Wednesday and Thursday.
const SYSTEMTIME kLastSecondOfJanuary = {2024, 1, 3, 31, 23, 59, 59, 123};
const SYSTEMTIME kFirstOfFebruary = {2024, 2, 4, 1, 0, 0, 0, 5};

class LogTest : public testing::Test {
protected:
    std::wstring Folder() const { return dir.Path() + L"\\LogS\\"; }
    // Ignores the read's result and returns what arrived in a string that began empty, so the
    // callers judge by the bytes alone.
    std::string Read(const SYSTEMTIME& day) const {
        std::string bytes;
        ReadWholeFile(log.FilePath(day), bytes);
        return bytes;
    }
    TempDir dir;
    // Must stay declared after dir: members are initialised in declaration order and this one
    // calls dir.Path().
    TLog log{dir.Path() + L"\\LogS\\", L"diary_log"};
};

}  // namespace

TEST(LogLineTest, LevelWordTimeAndMessage) {
    // The last two rows pass levels outside the three named ones, 3 and -1; they must fall back to
    // the word msg.
    const struct { int level; const wchar_t* want; } cases[] = {
        {TLog::Msg, L"msg : 2024-01-31 23:59:59 : text"},
        {TLog::Warning, L"warning : 2024-01-31 23:59:59 : text"},
        {TLog::Error, L"error : 2024-01-31 23:59:59 : text"},
        {3, L"msg : 2024-01-31 23:59:59 : text"},
        {-1, L"msg : 2024-01-31 23:59:59 : text"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, TLog::FormatLine(kLastSecondOfJanuary, c.level, L"text"));
}

TEST(LogLineTest, ProgramLogLiesInLogSOfTheProgramFolder) {
    // The literal is split after each hex escape because an escape takes every hex digit that
    // follows: \x5E74 joined to 01 would be read as one longer number.
    EXPECT_EQ(GetExeFolder() + L"LogS\\diary_log_2024\x5E74" L"01\x6708" L"31\x65E5.log",
              g_Log.FilePath(kLastSecondOfJanuary));
}

TEST_F(LogTest, FirstLineCreatesTheFolderAndTheDaysFile) {
    log.WriteLine(kLastSecondOfJanuary, TLog::Warning, L"started");
    log.WriteLine(kLastSecondOfJanuary, TLog::Msg, L"second");
    EXPECT_EQ(Folder() + L"diary_log_2024年01月31日.log", log.FilePath(kLastSecondOfJanuary));
    EXPECT_EQ("warning : 2024-01-31 23:59:59 : started\r\nmsg : 2024-01-31 23:59:59 : second\r\n",
              Read(kLastSecondOfJanuary));
}

TEST_F(LogTest, LineAfterMidnightGoesToTheNewDaysFile) {
    log.WriteLine(kLastSecondOfJanuary, TLog::Msg, L"late");
    log.WriteLine(kFirstOfFebruary, TLog::Msg, L"early");
    // The old day's file is read only after the second write, so this also shows that the early
    // line did not land there.
    EXPECT_EQ("msg : 2024-01-31 23:59:59 : late\r\n", Read(kLastSecondOfJanuary));
    EXPECT_EQ("msg : 2024-02-01 00:00:00 : early\r\n", Read(kFirstOfFebruary));
    EXPECT_EQ(Folder() + L"diary_log_2024年02月01日.log", log.FilePath(kFirstOfFebruary));
}

TEST_F(LogTest, WriteFormatsWideArgumentsIntoTodaysFile) {
    log.Write(TLog::Error, L"open %s failed: %d", L"日记.ddb", 26);
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    std::string bytes = Read(now);
    if (bytes.empty()) {  // midnight passed between the write and the clock read
        now = {};
        ::GetLocalTime(&now);
        bytes = Read(now);
    }
    // The time of the write is not known exactly, so only the level word at the front and this
    // tail are compared.
    const std::string tail = " : " + WideToAnsi(L"open 日记.ddb failed: 26") + "\r\n";
    // Being strictly longer leaves room for level and time, and keeps the unsigned subtraction
    // below from wrapping.
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(0u, bytes.find("error : "));
    EXPECT_EQ(tail, bytes.substr(bytes.size() - tail.size()));
}

TEST_F(LogTest, TextIsWrittenInTheAnsiCodePage) {
    // U+0E01 (Thai) is in no Chinese or Western code page: it becomes the replacement character.
    const std::wstring message = L"日记 \x0E01";
    log.WriteLine(kLastSecondOfJanuary, TLog::Msg, message);
    const std::string bytes = Read(kLastSecondOfJanuary);
    // The expected bytes go through WideToAnsi, so the test does not depend on which of those code
    // pages the machine uses.
    EXPECT_EQ("msg : 2024-01-31 23:59:59 : " + WideToAnsi(message) + "\r\n", bytes);
    EXPECT_EQ("?\r\n", bytes.substr(bytes.size() - 3));
    if (::GetACP() == 936) {
        EXPECT_NE(std::string::npos, bytes.find("\xC8\xD5\xBC\xC7"));  // 日记 in GBK
    }
}

TEST_F(LogTest, LongMessagesAreCutTo1023Characters) {
    const std::wstring longText(1500, L'x');
    log.WriteLine(kLastSecondOfJanuary, TLog::Msg, longText);
    // The same text goes through the formatting path too, so both ways of writing must apply the
    // cut.
    log.Write(TLog::Msg, L"%s", longText.c_str());
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    const std::string head = "msg : 2024-01-31 23:59:59 : ";
    EXPECT_EQ(head + std::string(1023, 'x') + "\r\n", Read(kLastSecondOfJanuary));
    const std::string today = Read(now);
    ASSERT_FALSE(today.empty());
    // The date differs from head's but has the same width, so the size is still 28 + 1023 + 2 =
    // 1053 bytes.
    EXPECT_EQ(head.size() + 1023 + 2, today.size());
}

TEST_F(LogTest, ExactlyFullMessageIsKeptWhole) {
    // The longest text that is not cut; together with the 1500-character case it pins the limit
    // from both sides.
    const std::wstring text(1023, L'y');
    log.WriteLine(kLastSecondOfJanuary, TLog::Msg, text);
    EXPECT_EQ("msg : 2024-01-31 23:59:59 : " + std::string(1023, 'y') + "\r\n", Read(kLastSecondOfJanuary));
}

TEST_F(LogTest, DaysFileStopsGrowingAtThreeMebibytes) {
    log.WriteLine(kLastSecondOfJanuary, TLog::Msg, L"first");
    const std::wstring path = log.FilePath(kLastSecondOfJanuary);
    // Grow the file to one byte below the cap: one more line still goes in.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    bytes.resize(TLog::kSizeCap - 1, '.');
    ASSERT_TRUE(WriteWholeFile(path, bytes.data(), bytes.size()));
    log.WriteLine(kLastSecondOfJanuary, TLog::Msg, L"last");
    const long long full = FileSize(path);
    // The size is tested before a line is added, not after, so a file may end slightly above the
    // cap: this 34-byte line takes it from kSizeCap - 1 to kSizeCap + 33.
    EXPECT_GT(full, static_cast<long long>(TLog::kSizeCap - 1));
    for (int i = 0; i < 20; ++i) log.WriteLine(kLastSecondOfJanuary, TLog::Error, L"dropped");
    EXPECT_EQ(full, FileSize(path));
    // The next day starts a new file.
    log.WriteLine(kFirstOfFebruary, TLog::Msg, L"new day");
    EXPECT_EQ("msg : 2024-02-01 00:00:00 : new day\r\n", Read(kFirstOfFebruary));
}

TEST_F(LogTest, FileExactlyAtTheCapTakesNoLine) {
    const std::string big(TLog::kSizeCap, 'z');
    // The log has written nothing yet, so the folder must be made by hand before the file can be
    // placed in it.
    ASSERT_TRUE(::CreateDirectoryW(Folder().c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(log.FilePath(kLastSecondOfJanuary), big.data(), big.size()));
    log.WriteLine(kLastSecondOfJanuary, TLog::Msg, L"dropped");
    EXPECT_EQ(static_cast<long long>(TLog::kSizeCap), FileSize(log.FilePath(kLastSecondOfJanuary)));
}
