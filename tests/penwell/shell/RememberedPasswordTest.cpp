// The remembered password's protected form, the older form still read, and values that cannot be read here.
#include <gtest/gtest.h>
#include <windows.h>
#include <wincrypt.h>

#include <cwchar>
#include <string>

#include "ShippedFiles.h"
#include "CodePage.h"
#include "DbNames.h"
#include "PasswordCipher.h"
#include "RememberedPassword.h"
#include "SqlFunctions.h"
#include "TempDir.h"

namespace {

const CipherKey kKey1 = CipherKeyFromText("sky over harbours");
const CipherKey kKey2 = CipherKeyFromText("pmr7xvb94tqw");

const std::wstring kPasswords[] = {L"diary2024", L"", L"我的日记密码", L"0123456789abcdef", L"  blanks kept  ",
                                   L"\u00e9t\u00e9 \u0100\U0001F600"};  // not all of it in code page 936

size_t PrefixLength() { return wcslen(kProtectedLoginKeyPrefix); }

std::string ProtectedBytes(const std::wstring& value) {
    std::string bytes;
    HexToBytes(value.data() + PrefixLength(), value.size() - PrefixLength(), bytes);
    return bytes;
}

// A value in the protected form made directly with the system's protection: another program's
// entropy, or plaintext of a shape other than ours.
std::wstring ProtectForeign(const std::string& plain, const char* entropy, DWORD flags = CRYPTPROTECT_UI_FORBIDDEN) {
    DATA_BLOB in = {static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB extra = {entropy ? static_cast<DWORD>(strlen(entropy)) : 0,
                       reinterpret_cast<BYTE*>(const_cast<char*>(entropy))};
    DATA_BLOB out = {};
    if (!::CryptProtectData(&in, L"other", entropy ? &extra : nullptr, nullptr, nullptr, flags, &out)) return L"";
    std::wstring value = kProtectedLoginKeyPrefix + BytesToHex(out.pbData, out.cbData);
    ::LocalFree(out.pbData);
    return value;
}

bool Contains(const std::string& haystack, const void* needle, size_t size) {
    return size != 0 && haystack.find(std::string(static_cast<const char*>(needle), size)) != std::string::npos;
}

}  // namespace

TEST(RememberedPasswordTest, PrefixIsNoHexadecimalText) {
    ASSERT_GT(PrefixLength(), 0u);
    EXPECT_EQ(nullptr, wcschr(L"0123456789abcdefABCDEF", kProtectedLoginKeyPrefix[0]));
    std::string bytes;
    EXPECT_FALSE(HexToBytes(kProtectedLoginKeyPrefix, PrefixLength(), bytes));
}

TEST(RememberedPasswordTest, ProtectedFormRoundTripsEveryPassword) {
    for (const std::wstring& password : kPasswords) {
        SCOPED_TRACE(WideToUtf8(password));
        const std::wstring value = ProtectLoginKey(password);
        ASSERT_EQ(0u, value.find(kProtectedLoginKeyPrefix));
        EXPECT_GT(value.size(), PrefixLength() + 32);
        RememberedPassword read = ReadLoginKey(value);
        EXPECT_EQ(LoginKeyForm::Protected, read.form);
        EXPECT_TRUE(read.Found());
        EXPECT_FALSE(read.NeedsRestore());
        EXPECT_EQ(password, read.password);  // characters outside the ANSI code page survive
    }
}

// Neither the older reader nor the two keys get anything out of a protected value, and the
// password is nowhere in it in the clear.
TEST(RememberedPasswordTest, ProtectedValueIsUnreadableAsTheOlderFormAndByTheKeys) {
    for (const std::wstring& password : kPasswords) {
        SCOPED_TRACE(WideToUtf8(password));
        const std::wstring value = ProtectLoginKey(password);
        ASSERT_FALSE(value.empty());
        std::wstring out = L"left over";
        EXPECT_FALSE(DecodeLoginKey(value, out));
        EXPECT_TRUE(out.empty());
        const std::wstring digits = value.substr(PrefixLength());
        EXPECT_FALSE(DecodeLoginKey(digits, out));
        EXPECT_FALSE(DecipherTwice(kKey1, kKey2, digits, out));
        EXPECT_TRUE(out.empty());
        const std::string bytes = ProtectedBytes(value);
        ASSERT_FALSE(bytes.empty());
        const std::string ansi = WideToAnsi(password);
        EXPECT_FALSE(Contains(bytes, ansi.data(), ansi.size()));
        EXPECT_FALSE(Contains(bytes, password.data(), password.size() * sizeof(wchar_t)));
        const std::wstring legacy = EncodeLoginKey(password);
        EXPECT_EQ(std::wstring::npos, value.find(legacy.substr(0, 32)));
    }
}

TEST(RememberedPasswordTest, OlderFormIsStillReadAndAskedToBeStoredAgain) {
    for (const std::wstring& password : {std::wstring(L"diary2024"), std::wstring(L""), std::wstring(L"我的日记密码")}) {
        SCOPED_TRACE(WideToUtf8(password));
        RememberedPassword read = ReadLoginKey(EncodeLoginKey(password));
        EXPECT_EQ(LoginKeyForm::Legacy, read.form);
        EXPECT_TRUE(read.Found());
        EXPECT_TRUE(read.NeedsRestore());
        EXPECT_EQ(password, read.password);
    }
    // A value computed independently under the example keys.
    RememberedPassword known =
        ReadLoginKey(L"C4FE5E667FBE79D312B5181F5B77D9925EAC9A160EA4E79527795F08D4AA0F7473CF4861834800EB9B07CAD74B805652");
    EXPECT_EQ(LoginKeyForm::Legacy, known.form);
    EXPECT_EQ(L"diary2024", known.password);
}

// A data folder carried to another machine or opened by another user holds values that the
// system's protection will not open here; they, and damaged values, give an empty password.
TEST(RememberedPasswordTest, ValuesThatNoLongerDecryptGiveAnEmptyPassword) {
    const std::wstring good = ProtectLoginKey(L"diary2024");
    ASSERT_FALSE(good.empty());
    const std::wstring digits = good.substr(PrefixLength());
    std::wstring flippedEnd = good;
    flippedEnd.back() = flippedEnd.back() == L'0' ? L'1' : L'0';
    const std::string ours = std::string("d\0i\0a\0r\0y\0\0\0", 12);  // the plaintext this program writes
    const struct {
        const char* name;
        std::wstring value;
    } cases[] = {
        {"other entropy", ProtectForeign(ours, "Another program")},
        {"no entropy", ProtectForeign(ours, nullptr)},
        {"machine-wide, other entropy", ProtectForeign(ours, "x", CRYPTPROTECT_UI_FORBIDDEN | CRYPTPROTECT_LOCAL_MACHINE)},
        {"not our plaintext: no zero unit", ProtectForeign(std::string("d\0i\0a\0", 6), "Penwell LoginKey")},
        {"not our plaintext: odd size", ProtectForeign(std::string("abc", 3), "Penwell LoginKey")},
        {"not our plaintext: zero inside", ProtectForeign(std::string("a\0\0\0b\0\0\0", 8), "Penwell LoginKey")},
        {"last digit changed", flippedEnd},
        {"cut short", good.substr(0, good.size() - 8)},
        {"cut to half", good.substr(0, PrefixLength() + digits.size() / 2)},
        {"prefix only", kProtectedLoginKeyPrefix},
        {"odd digit count", good.substr(0, good.size() - 1)},
        {"not hexadecimal", std::wstring(kProtectedLoginKeyPrefix) + L"密码密码"},
        {"random bytes", std::wstring(kProtectedLoginKeyPrefix) + std::wstring(200, L'7')},
        {"older form damaged", EncodeLoginKey(L"diary2024").substr(0, 64) + std::wstring(32, L'F')},
        {"neither form", L"hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.value.empty());
        RememberedPassword read = ReadLoginKey(c.value);
        EXPECT_EQ(LoginKeyForm::Unreadable, read.form);
        EXPECT_FALSE(read.Found());
        EXPECT_FALSE(read.NeedsRestore());
        EXPECT_TRUE(read.password.empty());
    }
    EXPECT_EQ(LoginKeyForm::None, ReadLoginKey(L"").form);
}

// The login's two steps on a user database: a value of the older form is read, and the next
// store after a successful login writes the protected form in its place.
TEST(RememberedPasswordTest, LoginStoresTheProtectedFormInTheUserDatabase) {
    TempDir dir;
    const std::wstring path = CopyShipped(dir, L"UserData.db");
    ASSERT_FALSE(path.empty());
    CSqlite userDb;
    ASSERT_TRUE(userDb.Open(path, L""));

    EXPECT_EQ(LoginKeyForm::None, LoadRememberedPassword(userDb, nullptr).form);

    ASSERT_TRUE(SysConfSet(userDb, db::key::kLoginKey, EncodeLoginKey(L"日记密码1"), nullptr));
    RememberedPassword read = LoadRememberedPassword(userDb, nullptr);
    EXPECT_EQ(L"日记密码1", read.password);
    ASSERT_TRUE(read.NeedsRestore());
    // The password read from the older form opens a book keyed with it.
    const std::wstring bookPath = CopyShipped(dir, L"DiaryData.db", L"book.ddb");
    {
        CSqlite book;
        ASSERT_TRUE(book.Open(bookPath, L""));
        ASSERT_TRUE(SetDbKey(book, L"日记密码1"));
    }
    {
        CSqlite book;
        ASSERT_TRUE(book.Open(bookPath, read.password));
        EXPECT_TRUE(book.Query(L"select count(*) from sqlite_master"));
        CSqlite wrong;
        EXPECT_FALSE(wrong.Open(bookPath, L"日记密码2") && wrong.Query(L"select count(*) from sqlite_master"));
    }

    ASSERT_TRUE(StoreRememberedPassword(userDb, read.password, true, nullptr));
    const std::wstring stored = SysConfGet(userDb, db::key::kLoginKey, nullptr);
    EXPECT_EQ(0u, stored.find(kProtectedLoginKeyPrefix));
    read = LoadRememberedPassword(userDb, nullptr);
    EXPECT_EQ(LoginKeyForm::Protected, read.form);
    EXPECT_EQ(L"日记密码1", read.password);
    EXPECT_FALSE(read.NeedsRestore());

    // Unticked at the next login: nothing stays remembered.
    ASSERT_TRUE(StoreRememberedPassword(userDb, L"日记密码1", false, nullptr));
    EXPECT_EQ(L"", SysConfGet(userDb, db::key::kLoginKey, nullptr));
    EXPECT_EQ(LoginKeyForm::None, LoadRememberedPassword(userDb, nullptr).form);

    // A value this machine cannot open leaves the field empty; the next login replaces it.
    ASSERT_TRUE(SysConfSet(userDb, db::key::kLoginKey, ProtectForeign("x\0\0\0", "elsewhere"), nullptr));
    read = LoadRememberedPassword(userDb, nullptr);
    EXPECT_EQ(LoginKeyForm::Unreadable, read.form);
    EXPECT_TRUE(read.password.empty());
    ASSERT_TRUE(StoreRememberedPassword(userDb, L"新密码", true, nullptr));
    EXPECT_EQ(L"新密码", LoadRememberedPassword(userDb, nullptr).password);
}

// Any single damaged byte gives the password unchanged (a byte that the protection does not
// check) or nothing: never another text, never a crash.
TEST(RememberedPasswordTest, EveryDamagedByteGivesThePasswordOrNothing) {
    const std::wstring good = ProtectLoginKey(L"diary2024");
    const std::string bytes = ProtectedBytes(good);
    ASSERT_GT(bytes.size(), 32u);
    size_t unreadable = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        SCOPED_TRACE(i);
        std::string damaged = bytes;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
        RememberedPassword read = ReadLoginKey(kProtectedLoginKeyPrefix + BytesToHex(damaged.data(), damaged.size()));
        if (read.form == LoginKeyForm::Unreadable) {
            ++unreadable;
            EXPECT_TRUE(read.password.empty());
        } else {
            EXPECT_EQ(LoginKeyForm::Protected, read.form);
            EXPECT_EQ(L"diary2024", read.password);
        }
    }
    EXPECT_GT(unreadable, bytes.size() / 2) << "of " << bytes.size();
}
