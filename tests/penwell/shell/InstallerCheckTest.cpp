// The installer's signature check: only a file signed by the pinned certificate starts (a marker file
// written by the test's launcher proves it), held against writers until it started; others are deleted.
#include <gtest/gtest.h>

#include "FakeMsgBox.h"
#include "UpdateFixture.h"

namespace {

// Runs the installer check and start on test installers placed in the update folder, with a
// launcher that starts nothing and writes a marker file instead. The launcher is a plain function
// pointer, so the marker's path and its finding about write access travel through these globals,
// which SetUp resets for each test. A test places an installer, calls StartVerifiedInstaller, then
// looks at the marker, the installer file and the recorded message boxes.
std::wstring g_marker;
// Begins as true, so a false seen later can come only from a launcher that ran and was refused
// write access.
bool g_writableWhileStarting = true;

bool MarkerLauncher(const std::wstring& path, HWND) {
    // While the installer starts nobody may change it.
    raii::File writer(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
    // The attempt shares everything itself, so a handle that another holder opened without write
    // sharing is what makes it fail.
    g_writableWhileStarting = static_cast<bool>(writer);
    const std::string text(path.begin(), path.end());
    return WriteWholeFile(g_marker, text.data(), text.size());
}

class InstallerCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_marker = marker_.File(L"started.txt");
        g_writableWhileStarting = true;
        SetInstallerLauncherForTest(&MarkerLauncher);
        ::CreateDirectoryW(UpdateFolder().c_str(), nullptr);
    }
    void TearDown() override { SetInstallerLauncherForTest(nullptr); }

    // Writes the file anew on each call, which the tests need because a refused installer is
    // deleted. The checks are EXPECT ones since gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    std::wstring Place(const std::wstring& name) {
        const std::wstring path = UpdateFolder() + L"Penwell_" + name + L".exe";
        const std::string bytes = InstallerBytes(name);
        EXPECT_FALSE(bytes.empty()) << "test installer " << Narrow(name);
        EXPECT_TRUE(WriteWholeFile(path, bytes.data(), bytes.size()));
        return path;
    }
    bool Started() const { return FileExists(g_marker); }

    ShellFolders folders_{false};
    UpdateSettings settings_;
    TempDir marker_;
};

TEST_F(InstallerCheckTest, ThePinnedSignerIsKnownByItsCertificate) {
    const std::wstring pinned = PinnedTestSigner();
    ASSERT_EQ(64u, pinned.size());
    std::wstring upper;
    // The pinned text may be in small letters, while SignerThumbprint answers in capitals.
    for (wchar_t c : pinned) upper += static_cast<wchar_t>(towupper(c));
    EXPECT_EQ(upper, SignerThumbprint(Place(L"signed")));
    EXPECT_EQ(upper, SignerThumbprint(Place(L"tampered")));  // the signature is intact, the code is not
    const std::wstring other = SignerThumbprint(Place(L"other"));
    EXPECT_EQ(64u, other.size());
    EXPECT_NE(upper, other);
    // No signature gives an empty thumbprint, which differs from every pinned one of 64 digits.
    EXPECT_EQ(L"", SignerThumbprint(Place(L"unsigned")));
}

TEST_F(InstallerCheckTest, OnlyTheInstallerSignedByThePinnedCertificateStarts) {
    const struct { const wchar_t* name; InstallerCheck check; } cases[] = {
        {L"signed", InstallerCheck::Trusted},
        {L"other", InstallerCheck::OtherSigner},
        {L"tampered", InstallerCheck::BadSignature},
        {L"unsigned", InstallerCheck::BadSignature},
    };
    // The marker goes first in each round; otherwise the one left by the "signed" case would make
    // Started() true for the refused cases after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        ::DeleteFileW(g_marker.c_str());
        const std::wstring path = Place(c.name);
        {
            // Shares reading only, and therefore has to be closed before StartVerifiedInstaller
            // below: an open handle without delete sharing would keep a refused file from being
            // deleted.
            raii::File held(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
            EXPECT_EQ(c.check, CheckInstaller(held.get(), path, PinnedTestSigner()));
        }
        // Made anew in each round, so the count of one message below belongs to this installer
        // alone.
        FakeMsgBox boxes;
        const bool trusted = c.check == InstallerCheck::Trusted;
        EXPECT_EQ(trusted, StartVerifiedInstaller(path, nullptr));
        EXPECT_EQ(trusted, Started());
        EXPECT_EQ(trusted, FileExists(path));  // a failing file is deleted
        if (trusted) {
            EXPECT_TRUE(boxes.Calls().empty());
            // Shows that the file was still held against writers at the moment the launcher ran,
            // not just while it was checked.
            EXPECT_FALSE(g_writableWhileStarting);
        } else {
            ASSERT_EQ(1u, boxes.Calls().size());
            EXPECT_EQ(L"Penwell", boxes.Calls()[0].caption);
            EXPECT_NE(std::wstring::npos, boxes.Calls()[0].text.find(L"数字签名"));
        }
    }
}

TEST_F(InstallerCheckTest, WithoutAPinnedSignerNothingStarts) {
    // With an empty pin even a properly signed installer must be refused and deleted; an empty pin
    // does not mean that any signer will do.
    SetPinnedSignerForTest(L"");
    ASSERT_EQ(L"", PinnedSignerThumbprint());  // the build pins none here
    FakeMsgBox boxes;
    const std::wstring path = Place(L"signed");
    EXPECT_FALSE(StartVerifiedInstaller(path, nullptr));
    EXPECT_FALSE(Started());
    EXPECT_FALSE(FileExists(path));
    // A thumbprint written with colons and small letters pins the same certificate.
    std::wstring spaced;
    const std::wstring pinned = PinnedTestSigner();
    // Puts a colon before every even position except the first and lowers the letters, so "AB12CD"
    // becomes "ab:12:cd".
    for (size_t i = 0; i < pinned.size(); ++i) spaced += (i && i % 2 == 0 ? L":" : L"") + std::wstring(1, towlower(pinned[i]));
    SetPinnedSignerForTest(spaced);
    // Placed again because the refusal above deleted the first copy.
    EXPECT_TRUE(StartVerifiedInstaller(Place(L"signed"), nullptr));
    EXPECT_TRUE(Started());
}

TEST_F(InstallerCheckTest, AMissingFileIsUnreadable) {
    FakeMsgBox boxes;
    EXPECT_EQ(InstallerCheck::Unreadable, CheckInstaller(INVALID_HANDLE_VALUE, L"x", PinnedTestSigner()));
    EXPECT_FALSE(StartVerifiedInstaller(UpdateFolder() + L"none.exe", nullptr));
    EXPECT_FALSE(Started());
    // Of the two calls above, together they leave one message: a start that fails for want of a
    // file still tells the user.
    EXPECT_EQ(1u, boxes.Calls().size());
}

}  // namespace
