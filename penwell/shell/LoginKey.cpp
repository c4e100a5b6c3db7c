// The program's two cipher keys for the remembered password; the build supplies their bytes.
#include "PasswordCipher.h"

#include <windows.h>

#ifndef PENWELL_CIPHER_KEY1_BYTES
#error "the build supplies PENWELL_CIPHER_KEY1_BYTES"
#endif
#ifndef PENWELL_CIPHER_KEY2_BYTES
#error "the build supplies PENWELL_CIPHER_KEY2_BYTES"
#endif

namespace {

// Copies the keys only for the duration of one use and wipes the copies afterwards.
struct LoginKeys {
    LoginKeys() : first{{PENWELL_CIPHER_KEY1_BYTES}}, second{{PENWELL_CIPHER_KEY2_BYTES}} {}
    ~LoginKeys() {
        ::SecureZeroMemory(first.data(), first.size());
        ::SecureZeroMemory(second.data(), second.size());
    }
    CipherKey first;
    CipherKey second;
};

}  // namespace

std::wstring EncodeLoginKey(const std::wstring& password) {
    LoginKeys keys;
    return EncipherTwice(keys.first, keys.second, password);
}

bool DecodeLoginKey(const std::wstring& value, std::wstring& password) {
    LoginKeys keys;
    return DecipherTwice(keys.first, keys.second, value, password);
}

std::wstring DecodeLoginKey(const std::wstring& value) {
    std::wstring password;
    DecodeLoginKey(value, password);
    return password;
}
