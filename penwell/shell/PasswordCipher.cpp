/*
 * Turns a password into hexadecimal AES cipher text and back. Enciphering takes the text's ANSI
 * bytes, adds a zero fill, enciphers the blocks in place and writes them as digits; deciphering
 * runs the same steps backwards and uses the zero fill to tell a real result from garbage. The
 * two-key functions chain two such passes, the digits of the first being the text of the second,
 * so the keys must be undone in reverse order.
 */
#include "PasswordCipher.h"

#include <windows.h>

#include <memory>

#include "CodePage.h"

namespace {

// The -1 lets HexToBytes refuse a bad character before it combines the two halves of a byte.
int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Clears a buffer that held a password before it is released.
void Wipe(std::string& bytes) {
    // SecureZeroMemory is not optimised away as a plain memset on a dying buffer can be. It has to
    // come before clear(), after which size() is 0.
    if (!bytes.empty()) ::SecureZeroMemory(&bytes[0], bytes.size());
    bytes.clear();
}

void Wipe(std::wstring& text) {
    if (!text.empty()) ::SecureZeroMemory(&text[0], text.size() * sizeof(wchar_t));
    text.clear();
}

}  // namespace

std::wstring BytesToHex(const void* bytes, size_t count) {
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    std::wstring hex;
    hex.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        hex += kDigits[p[i] >> 4];
        hex += kDigits[p[i] & 0x0f];
    }
    return hex;
}

bool HexToBytes(const wchar_t* text, size_t length, std::string& bytes) {
    bytes.clear();
    // An odd count would leave half a byte. A zero length is accepted even with a null text and
    // gives true with no bytes.
    if (length % 2 != 0 || (length != 0 && text == nullptr)) return false;
    bytes.resize(length / 2);
    for (size_t i = 0; i < length / 2; ++i) {
        int high = HexDigit(text[2 * i]);
        int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            Wipe(bytes);
            return false;
        }
        bytes[i] = static_cast<char>((high << 4) | low);
    }
    return true;
}

std::wstring EncryptTextHex(const AES& cipher, const std::wstring& text) {
    std::string buffer = WideToAnsi(text);
    const size_t n = buffer.size();
    // Rounds down to whole blocks, then adds one: 5 bytes become 16, and 16 become 32. The extra
    // block for an exact multiple guarantees the zero byte that DecryptTextHex looks for.
    buffer.resize(n - n % AES::kBlockBytes + AES::kBlockBytes, '\0');
    for (size_t at = 0; at < buffer.size(); at += AES::kBlockBytes)
        cipher.EncryptBlock(reinterpret_cast<unsigned char*>(&buffer[at]));
    std::wstring hex = BytesToHex(buffer.data(), buffer.size());
    Wipe(buffer);
    return hex;
}

bool DecryptTextHex(const AES& cipher, const std::wstring& hex, std::wstring& text) {
    text.clear();
    // One block is 32 digits, so a value of 48 digits is refused before any deciphering. Refusing
    // the empty value also keeps the subtraction in the frame check from going below zero.
    if (hex.empty() || hex.size() % (2 * AES::kBlockBytes) != 0) return false;
    std::string buffer;
    if (!HexToBytes(hex.data(), hex.size(), buffer)) return false;
    for (size_t at = 0; at < buffer.size(); at += AES::kBlockBytes)
        cipher.DecryptBlock(reinterpret_cast<unsigned char*>(&buffer[at]));
    // The text ends at the first zero byte, which lies in the last block; only zeros follow it.
    size_t end = buffer.find('\0');
    // For 32 deciphered bytes the first zero must lie at 16 to 31. Position 16 is valid: a 16-byte
    // text is followed by a whole block of zeros.
    bool framed = end != std::string::npos && end >= buffer.size() - AES::kBlockBytes &&
                  buffer.find_first_not_of('\0', end) == std::string::npos;
    if (framed) {
        buffer.resize(end);
        text = AnsiToWide(buffer);
    }
    Wipe(buffer);
    return framed;
}

std::wstring DecryptTextHex(const AES& cipher, const std::wstring& hex) {
    std::wstring text;
    DecryptTextHex(cipher, hex, text);
    return text;
}

CipherKey CipherKeyFromText(const std::string& text) {
    CipherKey key{};
    for (size_t i = 0; i < key.size() && i < text.size(); ++i) key[i] = static_cast<unsigned char>(text[i]);
    return key;
}

std::wstring EncipherTwice(const CipherKey& first, const CipherKey& second, const std::wstring& password) {
    // The inner text is plain digits and grows again in the second pass: a 5-byte password gives
    // 32 digits, which are filled to 48 bytes and written as 96 digits.
    std::wstring inner = EncryptTextHex(*std::make_unique<AES>(first.data()), password);
    std::wstring value = EncryptTextHex(*std::make_unique<AES>(second.data()), inner);
    Wipe(inner);
    return value;
}

bool DecipherTwice(const CipherKey& first, const CipherKey& second, const std::wstring& value, std::wstring& password) {
    password.clear();
    std::wstring inner;
    // The second key comes off first. If that pass fails, the other one is not run and the
    // password stays empty.
    bool ok = DecryptTextHex(*std::make_unique<AES>(second.data()), value, inner) &&
              DecryptTextHex(*std::make_unique<AES>(first.data()), inner, password);
    Wipe(inner);
    return ok;
}
