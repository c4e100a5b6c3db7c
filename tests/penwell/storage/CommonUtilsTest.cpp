// Program folder, unique names from many threads, file extensions, fonts, encoders, file lists,
// versions and child windows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AppFiles.h"
#include "ChildWindows.h"
#include "FileIo.h"
#include "FileUtils.h"
#include "Fonts.h"
#include "GdiplusUtils.h"
#include "Raii.h"
#include "TempDir.h"

namespace {

// Cuts the extension off the end and reads the number after the last underscore, so
// `x_20000209_050607_4_12.rtf` with `.rtf` gives 12. The name must really end in that extension
// and carry a number there, because std::stoul throws when it finds no digits.
unsigned CounterOf(const std::wstring& name, const std::wstring& extension) {
    std::wstring stem = name.substr(0, name.size() - extension.size());
    return static_cast<unsigned>(std::stoul(stem.substr(stem.find_last_of(L'_') + 1)));
}

}  // namespace

TEST(ExeFolderTest, IsTheFolderOfTheProgramWithItsBackslash) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring folder = GetExeFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(L'\\', folder.back());
    EXPECT_EQ(0u, std::wstring(self).find(folder));
    // Nothing after the folder may hold another backslash, so a parent folder, which would also
    // pass the prefix check above, fails here.
    EXPECT_EQ(std::wstring::npos, std::wstring(self).substr(folder.size()).find(L'\\'));
}

TEST(UniqueNameTest, StampIsPrefixTimeMillisecondsAndCounter) {
    // SYSTEMTIME is filled in the order year, month, day of week, day, so {2024, 1, 3, 31, ...} is
    // 31 January and the 3 does not show in the stamp. Date and time are padded with zeros, while
    // milliseconds and counter are not: 4 stays "4". The separator is added even after a prefix
    // that ends in an underscore, hence the double one. The last counter is the largest 32-bit
    // value and must not come out negative.
    const struct { const wchar_t* prefix; SYSTEMTIME time; unsigned counter; const wchar_t* want; } cases[] = {
        {L"idt_page", {2024, 1, 3, 31, 23, 59, 59, 123}, 7, L"idt_page_20240131_235959_123_7"},
        {L"x", {2000, 2, 3, 9, 5, 6, 7, 4}, 0, L"x_20000209_050607_4_0"},
        {L"RichEdit_rtf_", {2025, 12, 0, 1, 0, 0, 0, 0}, 4294967295u, L"RichEdit_rtf__20251201_000000_0_4294967295"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, FormatUniqueStamp(c.prefix, c.time, c.counter));
}

// An empty prefix means no stamp at all, so the result is the same on every call and can even be
// empty.
TEST(UniqueNameTest, WithoutPrefixTheNameIsNameAndExtension) {
    EXPECT_EQ(L"page.png", MakeUniqueFileName(L"", L"", L"page", L".png"));
    EXPECT_EQ(L"", MakeUniqueFileName(L"", L"", L"", L""));
}

TEST(UniqueNameTest, EmptyFolderNeverTestsForFiles) {
    // A file of that name in the current folder does not change the name.
    TempDir dir;
    ::SetCurrentDirectoryW(dir.Path().c_str());
    ASSERT_TRUE(WriteWholeFile(dir.File(L"a.txt"), "x", 1));
    // The current folder is the temporary one, so a lookup of the bare name would find the file
    // and give a_1.txt. The test then moves to another folder, because Windows keeps a process's
    // current folder in use and it could not be removed.
    EXPECT_EQ(L"a.txt", MakeUniqueFileName(L"", L"", L"a", L".txt"));
    ::SetCurrentDirectoryW(L"C:\\");
}

TEST(UniqueNameTest, ExistingFilesAreSkippedByANumber) {
    TempDir dir;
    const std::wstring folder = dir.Path() + L"\\";
    // A free name comes back without a number.
    EXPECT_EQ(L"a.txt", MakeUniqueFileName(L"", folder, L"a", L".txt"));
    ASSERT_TRUE(WriteWholeFile(folder + L"a.txt", "x", 1));
    // With both a.txt and a_1.txt taken, the search has to go on past 1 to the first free number.
    ASSERT_TRUE(WriteWholeFile(folder + L"a_1.txt", "x", 1));
    EXPECT_EQ(L"a_2.txt", MakeUniqueFileName(L"", folder, L"a", L".txt"));
}

TEST(UniqueNameTest, MissingFolderIsCreated) {
    TempDir dir;
    const std::wstring folder = dir.Path() + L"\\KvDataSTemp\\";
    // The name part is empty here, so the stamp is followed directly by the extension.
    const std::wstring name = MakeUniqueFileName(L"RichEdit_rtf_", folder, L"", L".rtf");
    // No file was written, so the folder can only come from the call that made the name.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(folder.c_str()));
    EXPECT_EQ(0u, name.find(L"RichEdit_rtf__"));
    EXPECT_EQ(L".rtf", name.substr(name.size() - 4));
}

TEST(UniqueNameTest, SecondCallDiffersByItsCounter) {
    TempDir dir;
    const std::wstring folder = dir.Path() + L"\\";
    const std::wstring a = MakeUniqueFileName(L"RichEdit_rtf_", folder, L"", L".rtf");
    const std::wstring b = MakeUniqueFileName(L"RichEdit_rtf_", folder, L"", L".rtf");
    EXPECT_NE(a, b);
    // Neither name is turned into a file, so the difference cannot come from skipping existing
    // files. It comes from the counter, which rises by one for each stamped name.
    EXPECT_EQ(CounterOf(a, L".rtf") + 1, CounterOf(b, L".rtf"));
}

TEST(UniqueNameTest, ManyThreadsAtOnceNeverCollide) {
    const int kThreads = 8, kEach = 3000;
    // The outer vector has its full size before the threads start and each thread appends only to
    // its own list, so no lock is needed. The name maker is the one thing the threads share.
    std::vector<std::vector<std::wstring>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            // The empty folder rules out any file check, so the stamp alone must keep the names
            // apart, even for many calls within one millisecond.
            for (int i = 0; i < kEach; ++i) made[t].push_back(MakeUniqueFileName(L"123", L"", L"", L""));
        });
    for (auto& th : threads) th.join();
    std::set<std::wstring> all;
    for (const auto& list : made) all.insert(list.begin(), list.end());
    // The set drops duplicates, so a single collision among the 24000 names makes it smaller.
    EXPECT_EQ(static_cast<size_t>(kThreads * kEach), all.size());
}

TEST(FileExtTest, FromTheLastDotOfTheFileName) {
    // Only a dot after the last slash or backslash counts, so the dot in my.folder gives no
    // extension. The result includes the dot, keeps its case, and may be a lone dot or the whole
    // name.
    const struct { const wchar_t* path; const wchar_t* want; } cases[] = {
        {L"picture.png", L".png"},
        {L"C:\\a\\archive.tar.gz", L".gz"},
        {L"README", L""},
        {L"C:\\my.folder\\file", L""},
        {L"name.", L"."},
        {L".hidden", L".hidden"},
        {L"D:/x.y/z.EMF", L".EMF"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, GetFileExt(c.path)) << c.path;
}

TEST(FontFamilyTest, SortedIgnoringCaseWithoutDuplicates) {
    std::vector<std::wstring> list;
    ListFontFamilies(list, ANSI_CHARSET);
    ASSERT_FALSE(list.empty());
    // Strictly less than checks order and duplicates at once: two names that differ only in case
    // compare as 0 and fail.
    for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(_wcsicmp(list[i - 1].c_str(), list[i].c_str()), 0) << i;
    // A second pass, or the same face in another case, adds nothing.
    const size_t count = list.size();
    std::wstring shouted = list[0];
    for (auto& ch : shouted) ch = static_cast<wchar_t>(::towupper(ch));
    // The upper-case copy takes the place of the first entry, so the size stays the same. A
    // comparison that minded case would miss it and add the family again.
    list.insert(list.begin(), shouted);
    list.erase(list.begin() + 1);
    ListFontFamilies(list, ANSI_CHARSET);
    EXPECT_EQ(count, list.size());
    // Families of another character set merge into the same order.
    ListFontFamilies(list, GB2312_CHARSET);
    for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(_wcsicmp(list[i - 1].c_str(), list[i].c_str()), 0) << i;
}

TEST(EncoderTest, FindsEncodersByExactMimeType) {
    CLSID png = {}, bmp = {}, none = {};
    // A found encoder is reported by its index, which may be 0; only -1 means that there is none.
    EXPECT_GE(GetEncoderClsid(L"image/png", &png), 0);
    EXPECT_GE(GetEncoderClsid(L"image/bmp", &bmp), 0);
    EXPECT_FALSE(IsEqualCLSID(png, bmp));
    // The type is compared exactly, so neither a different case nor a trailing space is forgiven.
    EXPECT_EQ(-1, GetEncoderClsid(L"image/PNG", &none));
    EXPECT_EQ(-1, GetEncoderClsid(L"image/png ", &none));
    EXPECT_EQ(-1, GetEncoderClsid(L"text/plain", &none));
}

TEST(ListFilesTest, AppendsMatchingFilesOnly) {
    TempDir dir;
    for (const wchar_t* name : {L"a.ddb", L"b.ddb", L"c.txt"}) ASSERT_TRUE(WriteWholeFile(dir.File(name), "x", 1));
    // This folder matches the pattern by name and must still be left out.
    ASSERT_TRUE(::CreateDirectoryW(dir.File(L"folder.ddb").c_str(), nullptr));
    std::vector<std::wstring> list = {L"kept"};
    ListFiles(dir.Path(), L"*.ddb", list);  // no trailing backslash
    // The entries are compared as a set because the order in which a folder is listed is not
    // fixed.
    std::set<std::wstring> found(list.begin() + 1, list.end());
    EXPECT_EQ(L"kept", list[0]);
    EXPECT_EQ((std::set<std::wstring>{dir.File(L"a.ddb"), dir.File(L"b.ddb")}), found);
    list.clear();
    ListFiles(dir.Path() + L"\\", L"*.none", list);
    EXPECT_TRUE(list.empty());
}

TEST(FileVersionTest, ReadsTheFixedVersionOfASystemFile) {
    wchar_t system[MAX_PATH];
    ::GetSystemDirectoryW(system, MAX_PATH);
    // Starting at -1 makes the checks below fail for any number that the call did not fill in.
    int major = -1, minor = -1, build = -1, revision = -1;
    EXPECT_TRUE(QueryFileVersion(std::wstring(system) + L"\\kernel32.dll", &major, &minor, &build, &revision));
    EXPECT_GE(major, 1);
    EXPECT_GE(minor, 0);
    TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.File(L"plain.txt"), "text", 4));
    // An existing file without version information fails just as a missing one does.
    EXPECT_FALSE(QueryFileVersion(dir.File(L"plain.txt"), &major, &minor, &build, &revision));
    EXPECT_FALSE(QueryFileVersion(dir.File(L"missing.exe"), &major, &minor, &build, &revision));
}

TEST(ChildWindowsTest, DirectChildrenOrAllLevelsBeforeTheEntriesAlreadyListed) {
    HWND top = ::CreateWindowExW(0, L"STATIC", L"top", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top);
    HWND a = ::CreateWindowExW(0, L"STATIC", L"a", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    HWND b = ::CreateWindowExW(0, L"STATIC", L"b", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    HWND a1 = ::CreateWindowExW(0, L"STATIC", L"a1", WS_CHILD, 0, 0, 5, 5, a, nullptr, nullptr, nullptr);
    // A made-up handle that is only compared, to show where the new entries go relative to the old
    // ones.
    HWND marker = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    std::vector<HWND> direct = {marker};
    GetChildWindows(direct, top, false);
    EXPECT_EQ(3u, direct.size());
    // The new handles stand in front of the marker; the order among siblings is left open.
    EXPECT_EQ((std::set<HWND>{a, b}), std::set<HWND>(direct.begin(), direct.begin() + 2));
    EXPECT_EQ(marker, direct.back());
    std::vector<HWND> all;
    GetChildWindows(all, top, true);
    EXPECT_EQ((std::set<HWND>{a, b, a1}), std::set<HWND>(all.begin(), all.end()));
    // The set above would hide a window listed twice, for instance once as a child of top and
    // again while going through a; the count does not.
    EXPECT_EQ(3u, all.size());
    std::vector<HWND> none;
    GetChildWindows(none, a1, true);
    EXPECT_TRUE(none.empty());
    ::DestroyWindow(top);
    GetChildWindows(none, top, true);  // no longer a window
    EXPECT_TRUE(none.empty());
}
