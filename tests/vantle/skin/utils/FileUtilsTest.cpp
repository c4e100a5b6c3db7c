// Folder deletion and version reading on real files.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "TempDir.h"
#include "VantleApi.h"

namespace {

void Touch(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD n;
    ::WriteFile(h, "x", 1, &n, nullptr);
    ::CloseHandle(h);
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsEmptyFolder(const std::wstring& path) {
    WIN32_FIND_DATAW fd;
    HANDLE f = ::FindFirstFileW((path + L"\\*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE) return false;
    bool empty = true;
    do {
        std::wstring n = fd.cFileName;
        if (n != L"." && n != L"..") empty = false;
    } while (::FindNextFileW(f, &fd));
    ::FindClose(f);
    return empty;
}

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
    if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY))
        GTEST_SKIP() << "no directory links on this system";
    TDeleteDir(root.c_str(), FALSE);
    EXPECT_TRUE(Exists(target + L"\\precious.txt"));
}

std::wstring OwnPath() {
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

TEST(FileUtils, FileVersionOfThisProgram) {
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
    Touch(plain);
    int a = 7, b = 7, c = 7, d = 7;
    EXPECT_FALSE(TGetFileVersion(plain.c_str(), &a, &b, &c, &d));
    EXPECT_FALSE(TGetFileVersion(tmp.File(L"missing.exe").c_str(), &a, &b, &c, &d));
    EXPECT_FALSE(TGetFileVersion(nullptr, &a, &b, &c, &d));
    EXPECT_EQ(7, a + b + c + d - 21);
}

}  // namespace
