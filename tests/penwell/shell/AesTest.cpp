// AES against the example vectors of FIPS-197 (appendices B and C).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Aes.h"

namespace {

// Hex text is turned into bytes two digits at a time ("2b7e" gives 0x2b, 0x7e; a last odd digit is
// dropped), and AES is run on the results. The table test enciphers and deciphers one block per
// key size, and two further tests pin the default key size and the absence of state between calls.
// Blocks are changed in place, so each test keeps or rebuilds the value it compares with.
std::vector<unsigned char> Bytes(const std::string& hex) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

struct Vector {
    const char* name;
    AesKeySize size;
    // Rounds follow from the key length in 32-bit words plus 6: a 16-byte key has 4 words, so 10
    // rounds.
    int rounds;
    const char* key;
    const char* plain;
    const char* cipher;
};

const Vector kVectors[] = {
    {"B cipher example", AesKeySize::Aes128, 10, "2b3f4c92420bce57e3989dce43c2c7c5", "323fd1244b63c45e9786469d152ab801",
     "3925841d02dc09fbdc118597196a0b32"},
    {"C.1 AES-128", AesKeySize::Aes128, 10, "009e604a6e419cd6a010ed980eea3d8a", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"C.2 AES-192", AesKeySize::Aes192, 12, "00409c63d0243109bd5b24f2db8e7218a2f4230f377e400e",
     "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"C.3 AES-256", AesKeySize::Aes256, 14, "000819304d06603ce44daf5fc05ed62e689b1ee62bc7f7831c7e8cec6557a7c0",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
};

}  // namespace

TEST(AesTest, StandardVectorsEncipherAndDecipher) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.name);
        std::vector<unsigned char> key = Bytes(v.key);
        std::vector<unsigned char> plain = Bytes(v.plain);
        std::vector<unsigned char> cipher = Bytes(v.cipher);
        // The constructor gets a pointer without a length, so the key text must hold as many bytes
        // as the size asks for.
        AES aes(key.data(), v.size);
        EXPECT_EQ(v.rounds, aes.Rounds());

        std::vector<unsigned char> block = plain;
        aes.EncryptBlock(block.data());
        EXPECT_EQ(cipher, block);
        // Deciphers the block just produced, not the table's cipher text, so this checks the round
        // trip.
        aes.DecryptBlock(block.data());
        EXPECT_EQ(plain, block);
    }
}

// The remembered password uses AES-128 with the first 16 bytes at the key pointer only.
TEST(AesTest, DefaultIsAes128FromTheFirstSixteenKeyBytes) {
    // 24 bytes are given: had the last eight been used, the cipher text would differ from the C.1
    // result expected below.
    std::vector<unsigned char> key = Bytes("009e604a6e419cd6a010ed980eea3d8affeeddccbbaa9988");
    std::vector<unsigned char> block = Bytes("00112233445566778899aabbccddeeff");
    AES aes(key.data());
    EXPECT_EQ(10, aes.Rounds());
    aes.EncryptBlock(block.data());
    EXPECT_EQ(Bytes("69c4e0d86a7b0430d8cdb78070b4c55a"), block);
}

// Each block is enciphered on its own: no chaining between calls.
TEST(AesTest, BlocksAreIndependent) {
    std::vector<unsigned char> key = Bytes("009e604a6e419cd6a010ed980eea3d8a");
    AES aes(key.data());
    std::vector<unsigned char> first = Bytes("00112233445566778899aabbccddeeff");
    std::vector<unsigned char> second = first;
    aes.EncryptBlock(first.data());
    aes.EncryptBlock(second.data());
    EXPECT_EQ(first, second);
}
