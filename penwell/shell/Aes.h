// AES block cipher (FIPS-197) for one key: single blocks, no chaining.
#pragma once
#include <cstddef>

enum class AesKeySize { Aes128 = 16, Aes192 = 24, Aes256 = 32 };

class AES {
public:
    static const size_t kBlockBytes = 16;

    // Expands the key: the first 16, 24 or 32 bytes at the pointer, by key size.
    explicit AES(const unsigned char* key, AesKeySize size = AesKeySize::Aes128);
    // Wipes the expanded key.
    virtual ~AES();
    AES(const AES&) = delete;
    AES& operator=(const AES&) = delete;

    // One 16-byte block enciphered or deciphered in place.
    void EncryptBlock(unsigned char* block) const;
    void DecryptBlock(unsigned char* block) const;

    int Rounds() const { return m_rounds; }

private:
    void ExpandKey(const unsigned char* key, int keyWords);
    void AddRoundKey(unsigned char* state, int round) const;

    static const unsigned char s_sbox[256];
    static const unsigned char s_invSbox[256];

    int m_rounds = 10;
    unsigned char m_roundKeys[16 * 15] = {};  // up to 15 round keys (AES-256)
};
