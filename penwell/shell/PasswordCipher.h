// The remembered login password: texts enciphered block by block with AES and kept as hexadecimal.
#pragma once
#include <array>
#include <cstddef>
#include <string>

#include "Aes.h"

using CipherKey = std::array<unsigned char, 16>;

// Two uppercase hexadecimal digits per byte.
std::wstring BytesToHex(const void* bytes, size_t count);
// One byte per two digits (0-9, a-f, A-F). False, with no bytes, for an odd count or any other character.
bool HexToBytes(const wchar_t* text, size_t length, std::string& bytes);

// The text's ANSI bytes, zero-filled to the next whole block (always at least one zero byte),
// enciphered block by block and written as hexadecimal.
std::wstring EncryptTextHex(const AES& cipher, const std::wstring& text);
// The reverse. False, with an empty text, when the digits are not whole blocks of valid
// hexadecimal or the deciphered blocks do not end in the zero fill (other keys, damaged value).
bool DecryptTextHex(const AES& cipher, const std::wstring& hex, std::wstring& text);
std::wstring DecryptTextHex(const AES& cipher, const std::wstring& hex);

// A cipher key from a text: its first 16 bytes, zero-filled when it is shorter.
CipherKey CipherKeyFromText(const std::string& text);

// The two passes: the password under the first key, that hexadecimal text under the second.
std::wstring EncipherTwice(const CipherKey& first, const CipherKey& second, const std::wstring& password);
// Undoes EncipherTwice with the same two keys; false, with an empty text, when the value does not decipher.
bool DecipherTwice(const CipherKey& first, const CipherKey& second, const std::wstring& value, std::wstring& password);

// The two passes under the program's own keys: the stored form of "LoginKey" and back.
std::wstring EncodeLoginKey(const std::wstring& password);
bool DecodeLoginKey(const std::wstring& value, std::wstring& password);
std::wstring DecodeLoginKey(const std::wstring& value);
