/*
 * Decides whether a downloaded installer may run, and starts it if so. StartVerifiedInstaller
 * opens the file with read sharing only and passes the handle to CheckInstaller, which asks
 * Windows about the signature and then compares the SHA-256 of the signing certificate with the
 * pinned one. The handle stays open from the check through the launch, so that nobody can write to
 * the file in between. A file that does not pass is closed, deleted and reported to the user. The
 * pin and the launcher are shared by the whole process and can be replaced for tests.
 */
#include "InstallerCheck.h"

#include <shellapi.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <atomic>
#include <cwctype>
#include <vector>

#include "MsgBox.h"
#include "OverridableText.h"
#include "Raii.h"

#ifndef PENWELL_INSTALLER_SIGNER_SHA256
// With this empty default no signer is accepted: CheckInstaller answers OtherSigner even for a
// file whose signature passes.
#define PENWELL_INSTALLER_SIGNER_SHA256 L""
#endif

namespace {

// A static inside the function is built on first use, so the pin does not depend on the order in
// which globals are initialized.
OverridableText& Pin() {
    static OverridableText pin(PENWELL_INSTALLER_SIGNER_SHA256);
    return pin;
}
std::atomic<InstallerLauncher> g_launcher{nullptr};

// Hex digits only, in upper case: "AB:cd 01" and "ABCD01" name the same certificate.
std::wstring NormalThumbprint(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text)
        if (iswxdigit(c)) out += static_cast<wchar_t>(towupper(c));
    return out;
}

// The traits tell raii::Owner which value means "nothing held" and how to release the rest; each
// Windows type here has its own closing function.
struct CertTraits {
    static PCCERT_CONTEXT Invalid() { return nullptr; }
    static void Close(PCCERT_CONTEXT c) { ::CertFreeCertificateContext(c); }
};
struct StoreTraits {
    static HCERTSTORE Invalid() { return nullptr; }
    static void Close(HCERTSTORE s) { ::CertCloseStore(s, 0); }
};
struct MsgTraits {
    static HCRYPTMSG Invalid() { return nullptr; }
    static void Close(HCRYPTMSG m) { ::CryptMsgClose(m); }
};

// Returns an empty text on failure, which CheckInstaller can never match because it refuses an
// empty pin.
std::wstring Sha256Hex(const BYTE* data, DWORD size) {
    BYTE hash[32];
    DWORD length = sizeof(hash);
    if (!::CryptHashCertificate(0, CALG_SHA_256, 0, data, size, hash, &length) || length != sizeof(hash)) return L"";
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring out;
    for (BYTE b : hash) {
        // High half first: the byte 0xA7 becomes "A7". The digits are upper case to match what
        // NormalThumbprint makes of the pin.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The platform's check without any user interface and without network revocation checks.
LONG VerifyTrust(HANDLE file, const std::wstring& path) {
    WINTRUST_FILE_INFO fileInfo = {};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.c_str();
    // The check reads through the caller's open handle, the one that keeps writers out.
    fileInfo.hFile = file;
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    // Keeps the check from fetching anything over the network; only what is cached locally is
    // used.
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG result = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // The first call leaves state allocated in data, and this second call frees it. It is needed
    // after a refusal too, and its own result is ignored so that the verdict stays that of the
    // first call.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return result;
}

bool ShellLaunch(const std::wstring& path, HWND owner) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // Makes the call return only after the launch is done; the caller closes its hold on the file
    // right afterwards.
    info.fMask = SEE_MASK_NOASYNC;
    info.hwnd = owner;
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != FALSE;
}

}  // namespace

// Reads the signature embedded in the file, takes its first signer and looks up that signer's
// certificate among those stored with the signature. It does not judge whether the signature is
// valid; that is VerifyTrust's part.
std::wstring SignerThumbprint(const std::wstring& path) {
    DWORD encoding = 0, content = 0, format = 0;
    HCERTSTORE rawStore = nullptr;
    HCRYPTMSG rawMsg = nullptr;
    if (!::CryptQueryObject(CERT_QUERY_OBJECT_FILE, path.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                            CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &content, &format, &rawStore, &rawMsg,
                            nullptr))
        return L"";
    raii::Owner<HCERTSTORE, StoreTraits> store(rawStore);
    raii::Owner<HCRYPTMSG, MsgTraits> msg(rawMsg);
    DWORD size = 0;
    // The first call only asks for the size, the second fills the buffer.
    if (!::CryptMsgGetParam(msg.get(), CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size) || size == 0) return L"";
    std::vector<BYTE> buffer(size);
    if (!::CryptMsgGetParam(msg.get(), CMSG_SIGNER_INFO_PARAM, 0, buffer.data(), &size)) return L"";
    // Issuer and serial number are pointers into buffer, so it has to live until the certificate
    // has been found.
    const auto* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>(buffer.data());
    CERT_INFO wanted = {};
    wanted.Issuer = signer->Issuer;
    wanted.SerialNumber = signer->SerialNumber;
    raii::Owner<PCCERT_CONTEXT, CertTraits> cert(::CertFindCertificateInStore(
        store.get(), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, CERT_FIND_SUBJECT_CERT, &wanted, nullptr));
    if (!cert) return L"";
    // The hash covers the whole encoded certificate, so a renewed certificate of the same signer
    // has another thumbprint and needs a new pin.
    return Sha256Hex(cert.get()->pbCertEncoded, cert.get()->cbCertEncoded);
}

InstallerCheck CheckInstaller(HANDLE file, const std::wstring& path, const std::wstring& pinnedThumbprint) {
    if (file == INVALID_HANDLE_VALUE || !file) return InstallerCheck::Unreadable;
    // The platform's answer alone proves nothing about who signed: a self-signed file passes it too.
    if (VerifyTrust(file, path) != 0) return InstallerCheck::BadSignature;
    const std::wstring pin = NormalThumbprint(pinnedThumbprint);
    // The empty pin is tested first: a file without a readable signer also gives an empty
    // thumbprint, and the two would compare equal.
    if (pin.empty() || SignerThumbprint(path) != pin) return InstallerCheck::OtherSigner;
    return InstallerCheck::Trusted;
}

// The inner block closes the file before the deletion, which would fail while it is held without
// delete sharing. An installer that passed but did not start is kept on disk; one that cannot be
// opened takes the same path as a failed check.
bool StartVerifiedInstaller(const std::wstring& path, HWND owner) {
    bool started = false;
    {
        // Readers may share the file (the loader among them); nobody may change it until it started.
        raii::File held(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        const InstallerCheck check = CheckInstaller(held.get(), path, PinnedSignerThumbprint());
        if (check == InstallerCheck::Trusted) {
            InstallerLauncher launcher = g_launcher.load();
            started = launcher ? launcher(path, owner) : ShellLaunch(path, owner);
            if (!started) ShowMsgBox(L"启动安装程序失败，请稍后重试！", L"Penwell", owner, kMsgBoxIconInfo);
            return started;
        }
    }
    ::DeleteFileW(path.c_str());
    ShowMsgBox(L"下载的安装程序未通过数字签名校验，已删除，请从官方网站下载安装！", L"Penwell", owner,
               kMsgBoxIconInfo);
    return false;
}

std::wstring PinnedSignerThumbprint() { return Pin().Get(); }

void SetPinnedSignerForTest(const std::wstring& thumbprint) { Pin().Set(thumbprint); }

void SetInstallerLauncherForTest(InstallerLauncher launcher) { g_launcher = launcher; }
