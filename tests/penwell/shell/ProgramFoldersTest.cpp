// The program folder's temporary files and the data folders that are refused.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "FileIo.h"
#include "ProgramFolders.h"
#include "TempDir.h"

namespace {

// Checks two jobs around the program folder on real temporary folders: clearing the leftovers of
// earlier runs, and judging whether a folder may hold the data. The removal tests care as much
// about what stays as about what goes, so they place neighbours and link targets that must
// survive. Exists is true for files and folders alike, which lets one helper check both.
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(TempFilesTest, FolderWithItsContentAndTheTempFileAreRemoved) {
    TempDir program;
    const std::wstring folder = program.Path() + L"\\";
    // Names are joined straight to this path below, so kTempFolderName has to end in a backslash
    // for them to land inside the folder.
    const std::wstring temp = folder + kTempFolderName;
    ASSERT_TRUE(::CreateDirectoryW(temp.c_str(), nullptr));
    // A subfolder with a file in it: Windows removes only empty folders, so the clean-up has to go
    // down and work upwards.
    ASSERT_TRUE(::CreateDirectoryW((temp + L"sub").c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(temp + L"sub\\a.png", "x", 1));
    ASSERT_TRUE(WriteWholeFile(temp + L"LoginImage_1.png", "x", 1));
    ASSERT_TRUE(WriteWholeFile(folder + kTempFileName, "x", 1));
    // A bystander that neither name covers and that must survive both calls.
    ASSERT_TRUE(WriteWholeFile(folder + L"conf.xml", "x", 1));
    RemoveTempFiles(folder);
    EXPECT_FALSE(Exists(temp));
    EXPECT_FALSE(Exists(folder + kTempFileName));
    EXPECT_TRUE(Exists(folder + L"conf.xml"));
    RemoveTempFiles(folder);  // nothing there: nothing happens
    EXPECT_TRUE(Exists(folder + L"conf.xml"));
}

TEST(TempFilesTest, AFolderNamedTempfileIsNotEmptied) {
    TempDir program;
    const std::wstring folder = program.Path() + L"\\";
    // Here a folder carries the name meant for a file. Only a file of that name may go, so the
    // folder and its content must remain.
    ASSERT_TRUE(::CreateDirectoryW((folder + kTempFileName).c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(folder + kTempFileName + L"\\keep.txt", "x", 1));
    RemoveTempFiles(folder);
    EXPECT_TRUE(Exists(folder + kTempFileName + L"\\keep.txt"));
}

TEST(TempFilesTest, LinkedTempFolderIsRemovedAsTheLinkOnly) {
    TempDir program;
    TempDir elsewhere;
    const std::wstring folder = program.Path() + L"\\";
    const std::wstring link = folder + L"KvDataSTemp";
    ASSERT_TRUE(WriteWholeFile(elsewhere.File(L"precious.txt"), "x", 1));
    // Creating a symbolic link can need a privilege the test's user lacks, so a refusal skips the
    // test instead of failing it.
    if (!::CreateSymbolicLinkW(link.c_str(), elsewhere.Path().c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
        GTEST_SKIP() << "no folder links on this system (error " << ::GetLastError() << ")";
    }
    // Makes sure that a link stands there; with an ordinary folder the check below would prove
    // nothing.
    ASSERT_TRUE(::GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    RemoveTempFiles(folder);
    EXPECT_FALSE(Exists(link));
    // Had the removal walked through the link as if it were a plain folder, this file in the
    // target would be gone.
    EXPECT_TRUE(Exists(elsewhere.File(L"precious.txt")));
}

TEST(DataFolderCheckTest, RefusedAndUsableFolders) {
    TempDir program;
    TempDir other;
    const std::wstring folder = program.Path() + L"\\";
    ASSERT_TRUE(::CreateDirectoryW((folder + L"KvDataSTemp").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((folder + L"KvDataSTemp\\deep").c_str(), nullptr));
    // Shares its first letters with the temporary folder but is another one. A comparison of bare
    // prefixes would refuse it; the match has to end at a separator.
    ASSERT_TRUE(::CreateDirectoryW((folder + L"KvDataSTempX").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((folder + L"数据").c_str(), nullptr));
    // A path that exists but is a file counts as a missing folder.
    ASSERT_TRUE(WriteWholeFile(folder + L"afile", "x", 1));
    struct Case {
        std::wstring data;
        DataFolderCheck expected;
    } cases[] = {
        {L"", DataFolderCheck::Missing},
        {folder + L"gone\\", DataFolderCheck::Missing},
        {folder + L"afile", DataFolderCheck::Missing},
        {folder, DataFolderCheck::ProgramFolder},
        {program.Path(), DataFolderCheck::ProgramFolder},
        {folder + L"KvDataSTemp\\", DataFolderCheck::InsideTemp},
        {folder + L"kvdatastemp", DataFolderCheck::InsideTemp},
        {folder + L"KvDataSTemp\\deep\\", DataFolderCheck::InsideTemp},
        {folder + L"KvDataSTemp\\deep\\..\\deep", DataFolderCheck::InsideTemp},
        {folder + L"KvDataSTempX\\", DataFolderCheck::Usable},
        {folder + L"数据\\", DataFolderCheck::Usable},
        {other.Path(), DataFolderCheck::Usable},
    };
    // The same folder is given in several spellings: with and without the last backslash, in small
    // letters, and with "..", as in "deep\..\deep". Each must get the same verdict, so paths are
    // compared by the place they name. The program folder itself is refused, yet an ordinary
    // subfolder of it is usable.
    for (const Case& c : cases) EXPECT_EQ(c.expected, CheckDataFolder(c.data, folder)) << std::string(c.data.begin(), c.data.end());
}

}  // namespace
