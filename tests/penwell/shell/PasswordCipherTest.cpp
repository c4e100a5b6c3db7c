// The remembered-password cipher: hexadecimal framing, round trips, damaged values, known stored values.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <string>

#include "CodePage.h"
#include "PasswordCipher.h"

namespace {

// Tests the password cipher from the inside out: hexadecimal text, then one pass of AES over a
// zero-filled text, then the two passes that make a stored login key. Fixed keys serve the stored
// values written out below, while EncodeLoginKey and DecodeLoginKey are called without keys and
// are judged by lengths and round trips. Decoders get an output string that already holds text, so
// a failure that leaves old content behind is noticed.
const CipherKey kKey1 = CipherKeyFromText("sky over harbours");
const CipherKey kKey2 = CipherKeyFromText("pmr7xvb94tqw");

// True for an empty text as well, so the callers check the length separately.
bool IsUpperHex(const std::wstring& text) {
    return text.find_first_not_of(L"0123456789ABCDEF") == std::wstring::npos;
}

std::wstring Repeat(const std::wstring& piece, size_t times) {
    std::wstring out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

TEST(HexTest, BytesToHexWritesTwoUppercaseDigitsPerByte) {
    // The values sit at the edges: 0x00 and 0x01 need their leading zero, and from 0x80 on a
    // signed char would be negative and must not widen into extra digits.
    const unsigned char bytes[] = {0x00, 0x01, 0x7f, 0x80, 0xab, 0xff};
    EXPECT_EQ(L"00017F80ABFF", BytesToHex(bytes, sizeof(bytes)));
    EXPECT_EQ(L"", BytesToHex(bytes, 0));
}

TEST(HexTest, HexToBytesReadsEitherCaseAndRoundTripsEveryByte) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // All 256 byte values, zero included, so the length has to be passed along; the text cannot be
    // measured by its terminator.
    std::wstring hex = BytesToHex(all.data(), all.size());
    std::string back;
    ASSERT_TRUE(HexToBytes(hex.data(), hex.size(), back));
    EXPECT_EQ(all, back);

    std::wstring mixed = L"aBcDeF09";
    ASSERT_TRUE(HexToBytes(mixed.data(), mixed.size(), back));
    EXPECT_EQ(std::string("\xab\xcd\xef\x09"), back);

    ASSERT_TRUE(HexToBytes(L"", 0, back));
    EXPECT_TRUE(back.empty());
}

TEST(HexTest, HexToBytesRefusesDamagedText) {
    const std::wstring damaged[] = {
        L"A",                      // odd count
        L"ABC",                    // odd count
        L"0G",                     // letter beyond F
        L"0x12",                   // prefix
        L"12 34",                  // blank
        L"12-3",                   // sign
        std::wstring(L"1\0", 2),   // embedded zero
        L"\xff10\xff11",           // full-width digits
        L"\x00e9" L"0",            // accented letter
    };
    for (const std::wstring& text : damaged) {
        // PrintToString escapes the text, which keeps the case with the embedded zero readable in
        // the trace.
        SCOPED_TRACE(testing::PrintToString(WideToUtf8(text)));
        std::string bytes = "left over";
        EXPECT_FALSE(HexToBytes(text.data(), text.size(), bytes));
        // Refusal must also empty the output, even when the bad digit comes after good ones, so no
        // partial result is mistaken for bytes.
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(TextCipherTest, PasswordsRoundTripInWholeBlocks) {
    // The block counts below depend on it: in code page 936 a Chinese character takes two bytes,
    // in another code page it could take more or be lost.
    ASSERT_EQ(936u, ::GetACP()) << "the tests run with the Chinese ANSI code page";
    struct Case {
        const wchar_t* name;
        std::wstring text;
        size_t blocks;
    };
    // The count is bytes / 16 + 1, since at least one zero byte always follows the text. Fifteen
    // bytes fit one block, sixteen need two, and 20 times the 10 bytes of "pass 密码 " are 200
    // bytes, 200 / 16 + 1 = 13.
    const Case cases[] = {
        {L"ascii", L"diary2024", 1},
        {L"chinese", L"我的日记密码", 1},           // 12 bytes in code page 936
        {L"empty", L"", 1},                         // one block of zeros
        {L"fifteen bytes", L"abcdefghijklmno", 1},
        {L"exactly one block", L"0123456789abcdef", 2},  // a whole block of zeros follows
        {L"chinese one block", L"密码abcdefghijkl", 2},  // 4 + 12 bytes
        {L"seventeen bytes", L"0123456789abcdefg", 2},
        {L"many blocks", Repeat(L"pass 密码 ", 20), 13},  // 200 bytes
    };
    const unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    AES aes(key);
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        std::wstring hex = EncryptTextHex(aes, c.text);
        // A block is 16 bytes, each written as two digits, so 32 digits per block.
        EXPECT_EQ(c.blocks * 32, hex.size());
        EXPECT_TRUE(IsUpperHex(hex));
        // Old content makes the empty password a real test: the output must be cleared, not just
        // left alone.
        std::wstring back = L"left over";
        EXPECT_TRUE(DecryptTextHex(aes, hex, back));
        EXPECT_EQ(c.text, back);
        EXPECT_EQ(c.text, DecryptTextHex(aes, hex));
    }
}

// Electronic-codebook framing: a text of 16 bytes gets a whole zero block after it, which
// enciphers exactly like the empty text's only block.
TEST(TextCipherTest, EnciphersEachBlockOnItsOwn) {
    const unsigned char key[16] = {};
    AES aes(key);
    std::wstring hex = EncryptTextHex(aes, L"");
    ASSERT_EQ(32u, hex.size());
    std::wstring twoBlocks = EncryptTextHex(aes, L"ABCDEFGHIJKLMNOP");
    ASSERT_EQ(64u, twoBlocks.size());
    // Digits 32 to 63 are the second block. They match the empty text's block because no block is
    // mixed with the one before it.
    EXPECT_EQ(hex, twoBlocks.substr(32));
}

TEST(TextCipherTest, FailsOnBlocksThatDoNotEndInTheZeroFill) {
    const unsigned char key[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    AES aes(key);
    // Enciphers the given bytes as they are, without the usual zero fill, so that badly filled
    // blocks can be made. The text is taken by value because EncryptBlock works in place, and its
    // length must be a multiple of 16, as each step hands over a whole block.
    auto encipher = [&](std::string plain) {
        for (size_t at = 0; at < plain.size(); at += 16) aes.EncryptBlock(reinterpret_cast<unsigned char*>(&plain[at]));
        return BytesToHex(plain.data(), plain.size());
    };
    struct Case {
        const char* name;
        std::string plain;
        bool ok;
        std::wstring text;
    };
    // A valid text has its first zero in the last block and nothing but zeros after it. Two zero
    // blocks fail because the empty text has just one. Strings with a zero inside are built with
    // an explicit length, as a literal would otherwise end at that zero.
    const Case cases[] = {
        {"zero fill", std::string("abc") + std::string(13, '\0'), true, L"abc"},
        {"no zero at all", "0123456789abcdef", false, L""},
        {"text after a zero", std::string("ab\0cd", 5) + std::string(11, '\0'), false, L""},
        {"zero in an earlier block", std::string("ab") + std::string(14, '\0') + "0123456789abcde" + std::string(1, '\0'),
         false, L""},
        {"whole zero block", "0123456789abcdef" + std::string(16, '\0'), true, L"0123456789abcdef"},
        {"two zero blocks", std::string(32, '\0'), false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring text = L"left over";
        EXPECT_EQ(c.ok, DecryptTextHex(aes, encipher(c.plain), text));
        // A refused value must leave an empty text, not the part before the first zero.
        EXPECT_EQ(c.text, text);
    }
}

TEST(LoginKeyTest, StoredLengthsFollowThePasswordLength) {
    struct Case {
        size_t bytes;
        size_t digits;
    };
    // The lengths fit a second pass over the hexadecimal digits of the first. A password of 16
    // bytes makes 2 blocks, or 64 digits; those 64 bytes make 64 / 16 + 1 = 5 blocks, or 160
    // digits. For 0 to 15 bytes it is 1 block, 32 digits, 3 blocks and 96 digits.
    const Case cases[] = {{0, 96}, {1, 96}, {15, 96}, {16, 160}, {31, 160}, {32, 224}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // One byte per letter, so the count of letters is the count of bytes.
        std::wstring password(c.bytes, L'k');
        std::wstring value = EncodeLoginKey(password);
        EXPECT_EQ(c.digits, value.size());
        EXPECT_TRUE(IsUpperHex(value));
        std::wstring back = L"left over";
        EXPECT_TRUE(DecodeLoginKey(value, back));
        EXPECT_EQ(password, back);
    }
    EXPECT_EQ(L"我的日记密码", DecodeLoginKey(EncodeLoginKey(L"我的日记密码")));
}

// Values computed independently (AES-128 in electronic-codebook mode) under the example keys.
TEST(LoginKeyTest, KnownStoredValuesUnderTheExampleKeys) {
    struct Case {
        std::wstring password;
        std::wstring value;
    };
    // The values show the block-by-block framing. All three end in the same 32 digits, the
    // enciphered zero block of the second pass. The third value's last 96 digits are the whole
    // value of the empty password, because its first pass ends in the same zero block.
    const Case cases[] = {
        {L"diary2024",
         L"C4FE5E667FBE79D312B5181F5B77D9925EAC9A160EA4E79527795F08D4AA0F7473CF4861834800EB9B07CAD74B805652"},
        {L"",
         L"644B6084328B81499623B335585B82D9CFB81D1D43C716A8515DD926384F534B73CF4861834800EB9B07CAD74B805652"},
        {L"0123456789abcdef",
         L"7EFB87CFBF3CD41C2FE9FE59544CF9EABDECFD12D5301A78189D25331D38349B644B6084328B81499623B335585B82D9"
         L"CFB81D1D43C716A8515DD926384F534B73CF4861834800EB9B07CAD74B805652"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.password));
        // Fixed results catch a change that round trips cannot: if both directions changed alike,
        // passwords would still come back, but values already stored would no longer be readable.
        EXPECT_EQ(c.value, EncipherTwice(kKey1, kKey2, c.password));
        std::wstring back = L"left over";
        EXPECT_TRUE(DecipherTwice(kKey1, kKey2, c.value, back));
        EXPECT_EQ(c.password, back);
    }
}

TEST(LoginKeyTest, KeysInTheOtherOrderDoNotGiveThePasswordBack) {
    const std::wstring passwords[] = {L"diary2024", L"", L"0123456789abcdef", L"我的日记密码"};
    for (const std::wstring& password : passwords) {
        SCOPED_TRACE(WideToUtf8(password));
        std::wstring swapped = EncipherTwice(kKey2, kKey1, password);
        std::wstring back = L"left over";
        // Taking the passes off in the wrong order must be reported as a failure, not as a garbled
        // password.
        EXPECT_FALSE(DecipherTwice(kKey1, kKey2, swapped, back));
        EXPECT_TRUE(back.empty());
        EXPECT_FALSE(DecodeLoginKey(swapped, back));
    }
}

TEST(LoginKeyTest, DamagedStoredValuesGiveNoPassword) {
    const std::wstring good = EncodeLoginKey(L"diary2024");
    ASSERT_EQ(96u, good.size());
    std::wstring flipped = good;
    // Digit 80 lies in the third block, digits 64 to 95, which holds only zero fill. Changing one
    // digit garbles that whole block when it is deciphered, so the fill check fails. The choice
    // between 0 and 1 makes sure the digit really changes.
    flipped[80] = flipped[80] == L'0' ? L'1' : L'0';
    std::wstring badDigit = good;
    badDigit[10] = L'G';
    std::wstring blank = good;
    blank[50] = L' ';
    // Three kinds of damage: digits that cannot be read, lengths that are not whole blocks (80
    // digits are 40 bytes, two and a half blocks), and readable whole blocks whose fill is wrong.
    // Cutting to 64 digits removes exactly the fill block.
    const struct {
        const char* name;
        std::wstring value;
    } cases[] = {
        {"empty", L""},
        {"odd count", good.substr(0, 95)},
        {"not whole blocks", good.substr(0, 80)},
        {"half a block more", good + L"0123456789ABCDEF"},
        {"truncated to whole blocks", good.substr(0, 64)},
        {"extra zero block", good + std::wstring(32, L'0')},
        {"digit beyond F", badDigit},
        {"blank inside", blank},
        {"one digit changed", flipped},
        {"all zeros", std::wstring(96, L'0')},
        {"not hexadecimal", std::wstring(96, L'日')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring back = L"left over";
        EXPECT_FALSE(DecodeLoginKey(c.value, back));
        EXPECT_TRUE(back.empty());
        // The form without an output parameter reports the same failures as an empty password.
        EXPECT_EQ(L"", DecodeLoginKey(c.value));
    }
    std::wstring lower = good;
    for (wchar_t& ch : lower) ch = static_cast<wchar_t>(towlower(ch));
    EXPECT_EQ(L"diary2024", DecodeLoginKey(lower));  // digits of either case are read
}
