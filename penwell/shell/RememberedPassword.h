// The remembered login password ("LoginKey"): kept protected for this user on this machine, the older two-key form still read.
#pragma once
#include <windows.h>

#include <string>

#include "Sqlite.h"

// Starts every value of the protected form. No hexadecimal text starts with it, so a value of
// the older form (hexadecimal digits only) is never taken for one.
extern const wchar_t kProtectedLoginKeyPrefix[];

// What a stored value turned out to be.
enum class LoginKeyForm {
    None,        // the empty value: no password remembered
    Protected,   // the protected form, read
    Legacy,      // the older two-key hexadecimal form, read
    Unreadable,  // neither form gives a password: written by another user or on another machine, or damaged
};

struct RememberedPassword {
    std::wstring password;  // empty unless a password was read
    LoginKeyForm form = LoginKeyForm::None;

    // A password was read (possibly the empty one): fill it in and tick "记住密码".
    bool Found() const { return form == LoginKeyForm::Protected || form == LoginKeyForm::Legacy; }
    // The value is in the older form: after the next successful login it is stored again
    // (StoreRememberedPassword), which writes the protected form.
    bool NeedsRestore() const { return form == LoginKeyForm::Legacy; }
};

// The protected form of a password: the system's per-user data protection over its UTF-16
// text, written as the prefix and hexadecimal digits. Empty when the system cannot protect it;
// nothing is then remembered, rather than a weaker form.
std::wstring ProtectLoginKey(const std::wstring& password);
// Reads a stored value of either form; never fails in any other way than an Unreadable result
// with an empty password.
RememberedPassword ReadLoginKey(const std::wstring& value);

// The login dialog's two uses of "LoginKey" in the user database. At start: the remembered
// password, empty when none is stored or it cannot be read here.
RememberedPassword LoadRememberedPassword(CSqlite& userDb, HWND owner);
// After a successful login: with remember set, the password in the protected form (this also
// re-stores a value that was read in the older form); otherwise the empty value. False when the
// database refused the value or, with remember set, the password could not be protected (the
// empty value is stored then).
bool StoreRememberedPassword(CSqlite& userDb, const std::wstring& password, bool remember, HWND owner);
