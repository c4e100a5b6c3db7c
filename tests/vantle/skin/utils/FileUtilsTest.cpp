// Folder deletion and version reading on real files.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "CodePage.h"
#include "DeletableFolder.h"
#include "ScratchRoots.h"
#include "TempDir.h"
#include "VantleApi.h"

namespace {

// The parent folder must already exist, and an existing file is cut back to the single byte. A
// failed ASSERT here returns from this helper alone; the calling test runs on with the failure
// recorded.
void Touch(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD n;
    ::WriteFile(h, "x", 1, &n, nullptr);
    ::CloseHandle(h);
}

// True for files and folders alike. A failed attribute query of whatever cause counts as absent.
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A missing folder gives false, not true, so a caller can tell "emptied" from "removed".
bool IsEmptyFolder(const std::wstring& path) {
    WIN32_FIND_DATAW fd;
    HANDLE f = ::FindFirstFileW((path + L"\\*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE) return false;
    bool empty = true;
    // FindFirstFileW has already filled fd, so the body must run before the first FindNextFileW.
    // The entries "." and ".." are in the listing of an empty folder too and must not count.
    do {
        std::wstring n = fd.cFileName;
        if (n != L"." && n != L"..") empty = false;
    } while (::FindNextFileW(f, &fd));
    ::FindClose(f);
    return empty;
}

// CreateDirectoryW makes one level at a time, so root's parent must exist and each folder is
// created before what goes inside it. The tree mixes nested folders, non-ASCII names, files
// without an extension and a folder with nothing in it.
void MakeTree(const std::wstring& root) {
    ::CreateDirectoryW(root.c_str(), nullptr);
    Touch(root + L"\\a.txt");
    Touch(root + L"\\无扩展名");
    ::CreateDirectoryW((root + L"\\sub").c_str(), nullptr);
    Touch(root + L"\\sub\\b.dat");
    ::CreateDirectoryW((root + L"\\sub\\深层").c_str(), nullptr);
    Touch(root + L"\\sub\\深层\\c");
    ::CreateDirectoryW((root + L"\\empty").c_str(), nullptr);
}

TEST(FileUtils, DeleteDirEmptiesTheTreeAndRemovesTheFolderOnlyWhenAsked) {
    for (BOOL removeSelf : {FALSE, TRUE}) {
        // Each pass gets its own temporary folder, since the FALSE pass leaves root behind.
        TempDir tmp;
        std::wstring root = tmp.File(L"KvDataSTemp");
        MakeTree(root);
        TDeleteDir(root.c_str(), removeSelf);
        if (removeSelf) {
            EXPECT_FALSE(Exists(root));
        } else {
            EXPECT_TRUE(Exists(root));
            EXPECT_TRUE(IsEmptyFolder(root));
        }
        EXPECT_TRUE(Exists(tmp.Path()));  // nothing above the folder is touched
    }
}

TEST(FileUtils, DeleteDirIgnoresMissingFolders) {
    TempDir tmp;
    // For a missing, null or empty name there is no result to compare: the test requires that the
    // calls return and that the parent folder is still there.
    TDeleteDir(tmp.File(L"missing").c_str(), TRUE);
    TDeleteDir(nullptr, TRUE);
    TDeleteDir(L"", FALSE);
    EXPECT_TRUE(Exists(tmp.Path()));
}

TEST(FileUtils, DeleteDirRemovesLinkedFoldersWithoutEmptyingTheirTarget) {
    TempDir tmp;
    std::wstring target = tmp.File(L"keep");
    ::CreateDirectoryW(target.c_str(), nullptr);
    Touch(target + L"\\precious.txt");
    std::wstring root = tmp.File(L"del");
    ::CreateDirectoryW(root.c_str(), nullptr);
    std::wstring link = root + L"\\link";
    // Creating a symbolic link can need a privilege the account lacks, so failure skips the test.
    if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY))
        GTEST_SKIP() << "no directory links on this system";
    TDeleteDir(root.c_str(), FALSE);
    // This file can be reached through root\link, so a deletion that descended into the link would
    // have removed it.
    EXPECT_TRUE(Exists(target + L"\\precious.txt"));
}

TEST(FileUtils, DeletableFoldersAreAbsoluteAndBelowTheirRoot) {
    const struct {
        const wchar_t* folder;
        const wchar_t* resolved;  // null: refused
    } cases[] = {
        {L"C:\\x", L"C:\\x"},
        {L"c:\\x\\y\\", L"c:\\x\\y"},
        {L"C:/x/y", L"C:\\x\\y"},
        {L"C:\\x\\y\\..", L"C:\\x"},
        {L"C:\\x\\.\\y", L"C:\\x\\y"},
        {L"\\\\server\\share\\x", L"\\\\server\\share\\x"},
        {L"//server/share/x/", L"\\\\server\\share\\x"},
        {L"\\\\?\\C:\\x", L"\\\\?\\C:\\x"},
        {L"\\\\?\\UNC\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
        // Drive roots.
        {L"C:\\", nullptr},
        {L"C:/", nullptr},
        {L"C:\\\\", nullptr},
        {L"D:\\.", nullptr},
        {L"C:\\x\\..", nullptr},
        {L"C:\\x\\..\\", nullptr},
        {L"C:\\x\\..\\..\\..", nullptr},
        {L"\\\\?\\C:\\", nullptr},
        {L"\\\\?\\C:", nullptr},
        {L"\\\\?\\C:\\x\\..", nullptr},
        {L"\\\\.\\C:\\", nullptr},
        {L"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\", nullptr},
        // Share roots.
        {L"\\\\server\\share", nullptr},
        {L"\\\\server\\share\\", nullptr},
        {L"//server/share", nullptr},
        {L"\\\\server\\share\\x\\..", nullptr},
        {L"\\\\server", nullptr},
        {L"\\\\server\\", nullptr},
        {L"\\\\?\\UNC\\server\\share", nullptr},
        {L"\\\\?\\UNC\\server\\share\\", nullptr},
        {L"\\\\", nullptr},
        // Not absolute.
        {L"x", nullptr},
        {L"x\\y", nullptr},
        {L".\\x", nullptr},
        {L"..\\x", nullptr},
        {L".", nullptr},
        {L"\\x\\y", nullptr},
        {L"/x/y", nullptr},
        {L"C:x", nullptr},
        {L"C:", nullptr},
        {L"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // The null row needs a label of its own, as there is no string to convert.
        SCOPED_TRACE(c.folder ? WideToUtf8(c.folder) : "null");
        // Starting from text that matches no row shows that a refusal clears the output: for "C:\"
        // the call must return false and leave resolved empty.
        std::wstring resolved = L"left over";
        EXPECT_EQ(c.resolved != nullptr, ResolveDeletableFolder(c.folder, resolved));
        EXPECT_EQ(c.resolved ? c.resolved : L"", resolved);
    }
}

TEST(FileUtils, DeleteDirTakesTheVerbatimForm) {
    TempDir tmp;
    MakeTree(tmp.File(L"tree"));
    TDeleteDir((L"\\\\?\\" + tmp.File(L"tree")).c_str(), TRUE);
    EXPECT_FALSE(Exists(tmp.File(L"tree")));
    EXPECT_TRUE(Exists(tmp.Path()));
}

// A folder named by a relative path is left alone, however the path is written.
TEST(FileUtils, DeleteDirRefusesPathsThatAreNotAbsolute) {
    TempDir tmp;
    MakeTree(tmp.File(L"rel"));
    wchar_t saved[MAX_PATH];
    // The current directory belongs to the whole process. It is saved so it can be put back before
    // tmp is destroyed, because Windows will not remove a folder that is a process's current
    // directory.
    ASSERT_NE(0u, ::GetCurrentDirectoryW(MAX_PATH, saved));
    // From here the relative names really lead to the tree, so its survival comes from a refusal
    // and not from a name that finds nothing.
    ASSERT_TRUE(::SetCurrentDirectoryW(tmp.Path().c_str()));
    // The two substr calls below rely on a path that starts with a drive letter and colon. With
    // C:\t\a they give "C:rel" and "\t\a\rel".
    ASSERT_EQ(L':', tmp.Path()[1]);
    const std::wstring driveRelative = tmp.Path().substr(0, 2) + L"rel";      // "C:rel"
    const std::wstring rootRelative = tmp.Path().substr(2) + L"\\rel";      // "\\users\\...\\rel"
    for (const std::wstring& folder : {std::wstring(L"rel"), std::wstring(L".\\rel"), std::wstring(L"rel\\"),
                                       std::wstring(L"rel/sub/.."), driveRelative, rootRelative}) {
        SCOPED_TRACE(WideToUtf8(folder));
        TDeleteDir(folder.c_str(), TRUE);
        TDeleteDir(folder.c_str(), FALSE);
        // One file at the top and one at the deepest level are checked, so a partial deletion
        // shows up as well.
        EXPECT_TRUE(Exists(tmp.File(L"rel\\a.txt")));
        EXPECT_TRUE(Exists(tmp.File(L"rel\\sub\\深层\\c")));
    }
    ::SetCurrentDirectoryW(saved);
    // Deleting the tree by its full path proves that it could be deleted all along.
    TDeleteDir(tmp.File(L"rel").c_str(), TRUE);  // the same folder, named absolutely
    EXPECT_FALSE(Exists(tmp.File(L"rel")));
}

// A tree and a file on a root: every spelling of the root leaves them alone; a folder on the
// root is deleted.
void ExpectRootRefused(const std::wstring& root, const std::vector<std::wstring>& spellings) {
    // root comes without a trailing backslash, as "X:" or "\\server\share", so names are appended
    // with one.
    MakeTree(root + L"\\tree");
    Touch(root + L"\\top.txt");
    // Without this the survival checks in the loop would say nothing about the deletion.
    ASSERT_TRUE(Exists(root + L"\\tree\\sub\\b.dat"));
    for (const std::wstring& folder : spellings) {
        SCOPED_TRACE(WideToUtf8(folder));
        for (BOOL removeSelf : {FALSE, TRUE}) TDeleteDir(folder.c_str(), removeSelf);
        EXPECT_TRUE(Exists(root + L"\\top.txt"));
        EXPECT_TRUE(Exists(root + L"\\tree\\sub\\b.dat"));
    }
    TDeleteDir((root + L"\\tree").c_str(), TRUE);
    EXPECT_FALSE(Exists(root + L"\\tree"));
    EXPECT_TRUE(Exists(root + L"\\top.txt"));
}

// On a drive of the test's own whose root is a temporary folder.
TEST(FileUtils, DeleteDirRefusesADriveRoot) {
    scratch::Drive drive;
    if (drive.Root().empty()) GTEST_SKIP() << "no drive letter can be defined here";
    const std::wstring root = drive.Root();  // "X:"
    // The spellings containing "tree\.." pass through a folder that exists and end at the root
    // again, so they test the resolved path and not the text as given.
    ExpectRootRefused(root, {root + L"\\", root + L"/", root, root + L"\\tree\\..", root + L"\\tree\\..\\",
                             root + L"\\.", L"\\\\?\\" + root + L"\\", L"\\\\.\\" + root + L"\\"});
    // Looking through the folder's ordinary path, without the drive letter, shows that the calls
    // above acted on this folder.
    EXPECT_TRUE(Exists(drive.Folder().File(L"top.txt")));  // the drive's root is that folder
}

// On a share of the test's own: \\server\share, with or without its backslash.
TEST(FileUtils, DeleteDirRefusesAShareRoot) {
    scratch::Share share;
    if (share.Root().empty()) GTEST_SKIP() << "no share of the test's own can be made here";
    const std::wstring root = share.Root();  // "\\\\server\\share"
    std::wstring forward = root;
    for (wchar_t& c : forward) c = c == L'\\' ? L'/' : c;
    // substr(2) drops the two leading backslashes, so "\\server\share" becomes
    // "\\?\UNC\server\share\".
    ExpectRootRefused(root, {root, root + L"\\", forward, forward + L"/", root + L"\\tree\\..",
                             L"\\\\?\\UNC\\" + root.substr(2) + L"\\"});
}

// A null module handle stands for the running executable.
std::wstring OwnPath() {
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

TEST(FileUtils, FileVersionOfThisProgram) {
    // The expected parts are 1 to 4, so a part that is never written stays at -1 and fails its
    // check.
    int v[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(TGetFileVersion(OwnPath().c_str(), &v[0], &v[1], &v[2], &v[3]));
    EXPECT_EQ(1, v[0]);
    EXPECT_EQ(2, v[1]);
    EXPECT_EQ(3, v[2]);
    EXPECT_EQ(4, v[3]);
}

TEST(FileUtils, FileVersionIsFalseWithoutVersionInformation) {
    TempDir tmp;
    std::wstring plain = tmp.File(L"plain.txt");
    // This file exists but holds one byte and no version resource, a different failure from the
    // missing file below.
    Touch(plain);
    int a = 7, b = 7, c = 7, d = 7;
    EXPECT_FALSE(TGetFileVersion(plain.c_str(), &a, &b, &c, &d));
    EXPECT_FALSE(TGetFileVersion(tmp.File(L"missing.exe").c_str(), &a, &b, &c, &d));
    EXPECT_FALSE(TGetFileVersion(nullptr, &a, &b, &c, &d));
    // Failed calls must leave the outputs alone: four sevens make 28, and 28 - 21 = 7. Had one
    // been zeroed, the result would be 0.
    EXPECT_EQ(7, a + b + c + d - 21);
}

}  // namespace
