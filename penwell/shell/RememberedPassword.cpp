#include "RememberedPassword.h"

#include <wincrypt.h>

#include <cwchar>

#include "DbNames.h"
#include "PasswordCipher.h"
#include "Raii.h"
#include "SqlFunctions.h"

const wchar_t kProtectedLoginKeyPrefix[] = L"@DPAPI1:";

namespace {

struct LocalMemTraits {  // memory that the system hands out with LocalAlloc
    static BYTE* Invalid() { return nullptr; }
    static void Close(BYTE* p) { ::LocalFree(p); }
};
using LocalMem = raii::Owner<BYTE*, LocalMemTraits>;

// Extra secret mixed into the protection, so that the value opens only for this program's
// reader and not for any other caller of the same user's protection.
const char kEntropy[] = "Penwell LoginKey";

DATA_BLOB EntropyBlob() {
    DATA_BLOB blob;
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(kEntropy));
    blob.cbData = sizeof(kEntropy) - 1;
    return blob;
}

void Wipe(void* data, size_t size) {
    if (data && size) ::SecureZeroMemory(data, size);
}

// The protected blob's plaintext is the password's UTF-16 units and one zero unit, so that the
// empty password is data too and a plaintext of another shape is recognised as foreign.
bool PlaintextToPassword(const BYTE* data, DWORD size, std::wstring& password) {
    password.clear();
    if (size < sizeof(wchar_t) || size % sizeof(wchar_t) != 0) return false;
    const size_t units = size / sizeof(wchar_t) - 1;
    std::wstring text(units + 1, L'\0');
    memcpy(&text[0], data, size);
    const bool framed = text[units] == L'\0' && text.find(L'\0') == units;
    if (framed) password.assign(text, 0, units);
    Wipe(&text[0], text.size() * sizeof(wchar_t));
    return framed;
}

}  // namespace

std::wstring ProtectLoginKey(const std::wstring& password) {
    std::wstring plain = password + L'\0';
    DATA_BLOB in;
    in.pbData = reinterpret_cast<BYTE*>(&plain[0]);
    in.cbData = static_cast<DWORD>(plain.size() * sizeof(wchar_t));
    DATA_BLOB entropy = EntropyBlob();
    DATA_BLOB out = {};
    const BOOL ok = ::CryptProtectData(&in, L"Penwell", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    Wipe(&plain[0], plain.size() * sizeof(wchar_t));
    if (!ok) return std::wstring();
    LocalMem blob(out.pbData);
    return kProtectedLoginKeyPrefix + BytesToHex(blob.get(), out.cbData);
}

RememberedPassword ReadLoginKey(const std::wstring& value) {
    RememberedPassword result;
    if (value.empty()) return result;
    result.form = LoginKeyForm::Unreadable;
    const size_t prefixLen = wcslen(kProtectedLoginKeyPrefix);
    if (value.compare(0, prefixLen, kProtectedLoginKeyPrefix) != 0) {
        if (DecodeLoginKey(value, result.password)) result.form = LoginKeyForm::Legacy;
        return result;
    }
    std::string bytes;
    if (!HexToBytes(value.data() + prefixLen, value.size() - prefixLen, bytes) || bytes.empty()) return result;
    DATA_BLOB in;
    in.pbData = reinterpret_cast<BYTE*>(&bytes[0]);
    in.cbData = static_cast<DWORD>(bytes.size());
    DATA_BLOB entropy = EntropyBlob();
    DATA_BLOB out = {};
    // Fails for a value protected by another user, on another machine or with other entropy,
    // and for damaged bytes.
    if (!::CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return result;
    LocalMem plain(out.pbData);
    if (PlaintextToPassword(plain.get(), out.cbData, result.password)) result.form = LoginKeyForm::Protected;
    Wipe(plain.get(), out.cbData);
    return result;
}

RememberedPassword LoadRememberedPassword(CSqlite& userDb, HWND owner) {
    return ReadLoginKey(SysConfGet(userDb, db::key::kLoginKey, owner));
}

bool StoreRememberedPassword(CSqlite& userDb, const std::wstring& password, bool remember, HWND owner) {
    std::wstring value = remember ? ProtectLoginKey(password) : std::wstring();
    const bool stored = SysConfSet(userDb, db::key::kLoginKey, value, owner);
    return stored && (!remember || !value.empty());
}
