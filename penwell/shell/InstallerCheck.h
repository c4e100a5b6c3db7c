// The downloaded installer: its code signature and signer are checked before it is started.
#pragma once
#include <windows.h>

#include <string>

enum class InstallerCheck {
    Trusted,      // the platform trusts the signature and the signer is the pinned certificate
    Unreadable,   // the file cannot be opened
    BadSignature, // unsigned, tampered or otherwise refused by the platform's check
    OtherSigner,  // a valid signature by another certificate (or no signer pinned)
};

// The SHA-256 of the file's signing certificate in upper-case hex; empty when there is none.
std::wstring SignerThumbprint(const std::wstring& path);

// Checks a file that the caller holds open (read access, no writers) through `file`.
InstallerCheck CheckInstaller(HANDLE file, const std::wstring& path, const std::wstring& pinnedThumbprint);

// The installer's way to start: held against writers from the check until it started, started only
// when trusted ("open" verb, shown normally, owner given). A file that fails is deleted and the user
// told; true when the installer was started.
bool StartVerifiedInstaller(const std::wstring& path, HWND owner);

// The pinned signer: the build's setting unless a test pinned another (empty restores the build's).
std::wstring PinnedSignerThumbprint();
void SetPinnedSignerForTest(const std::wstring& thumbprint);
// For tests: the launcher in place of the shell's (null restores it); true when it started the file.
using InstallerLauncher = bool (*)(const std::wstring& path, HWND owner);
void SetInstallerLauncherForTest(InstallerLauncher launcher);
