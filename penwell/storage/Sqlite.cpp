#include "Sqlite.h"
#include "SecretText.h"

#include <sqlite3.h>
#include <windows.h>

#include "CodePage.h"
#include "DbLock.h"
#include "FileIo.h"

namespace {

// Finalizes a prepared statement at scope end.
struct StmtOwner {
    sqlite3_stmt* stmt = nullptr;
    ~StmtOwner() { if (stmt) sqlite3_finalize(stmt); }
};

bool Prepare(sqlite3* db, const std::wstring& sql, StmtOwner& out) {
    std::string utf8 = WideToUtf8(sql);
    return sqlite3_prepare_v2(db, utf8.c_str(), static_cast<int>(utf8.size()), &out.stmt, nullptr) == SQLITE_OK &&
           out.stmt != nullptr;
}

// Overwrites a password's bytes before its memory goes back to the heap.
template <class Text>
void Wipe(Text& text) {
    WipeTextCapacity(text);
}

// Selects the standard SQLCipher 4 format for every key and re-key of the connection: AES-256 with
// 4096-byte pages, PBKDF2-HMAC-SHA512 key derivation and HMAC-SHA512 page checks, the salt alone in
// front, so that any SQLCipher 4 tool opens a book with its password. They are set as the connection's
// defaults because the library resets its per-call values after each key it makes.
bool UseSqlCipher4(sqlite3* db) {
    const int sqlcipher = sqlite3mc_cipher_index("sqlcipher");
    return sqlcipher > 0 && sqlite3mc_config(db, "default:cipher", sqlcipher) == sqlcipher &&
           sqlite3mc_config_cipher(db, "sqlcipher", "default:legacy", 4) == 4;
}

CSqlite::KeyProofSeam g_keyProofSeam = nullptr;

}  // namespace

void CSqlite::SetKeyProofSeam(KeyProofSeam seam) { g_keyProofSeam = seam; }

CSqlite::CSqlite() = default;

CSqlite::~CSqlite() { Close(); }

bool CSqlite::Open(const std::wstring& path, const std::wstring& password) {
    path_ = path;
    if (db_) Close();
    // Opening never creates a file: a missing book must not silently become an empty one.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(WideToUtf8(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        if (db) sqlite3_close(db);
        return false;
    }
    db_ = db;
    // Another connection reading the book (a search, a backup, the settings page's proof) holds its lock
    // for a moment: a write waits for it rather than failing with "database is locked".
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    Exec("PRAGMA foreign_keys = ON");
    ApplyKey(password);
    return true;
}

void CSqlite::Close() {
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    ForgetKey();
}

void CSqlite::ForgetKey() { Wipe(key_); }

void CSqlite::ApplyKey(const std::wstring& password) {
    if (!db_ || password.empty()) return;
    // Never a key in another format: without the SQLCipher 4 settings the file stays unread.
    if (!UseSqlCipher4(db_)) return;
    std::string key = WideToUtf8(password);
    int rc = sqlite3_key(db_, key.data(), static_cast<int>(key.size()));
    Wipe(key);
    if (rc != SQLITE_OK) return;
    ForgetKey();
    key_ = password;
}

bool CSqlite::Rekey(const std::wstring& password) {
    if (!UseSqlCipher4(db_)) {
        error_ = "the SQLCipher 4 settings cannot be selected";
        return false;
    }
    std::string key = WideToUtf8(password);
    int rc = sqlite3_rekey(db_, key.data(), static_cast<int>(key.size()));  // an empty key decrypts
    Wipe(key);
    if (rc != SQLITE_OK) {
        // The library keeps the key it had when a re-key fails.
        error_ = sqlite3_errmsg(db_);
        return false;
    }
    ForgetKey();
    key_ = password;
    return true;
}

bool CSqlite::Exec(const char* sql) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && msg) error_ = msg;
    if (msg) sqlite3_free(msg);
    return rc == SQLITE_OK;
}

bool CSqlite::BindValues(sqlite3_stmt* stmt, const SqlValues& values, int skipIndex) {
    int count = sqlite3_bind_parameter_count(stmt);
    size_t next = 0;
    for (int i = 1; i <= count && next < values.size(); ++i) {
        if (i == skipIndex) continue;
        std::string v = WideToUtf8(values[next++]);
        if (sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            return false;
    }
    return true;
}

bool CSqlite::Query(const std::wstring& sql, const SqlValues& values) {
    if (!db_) return false;
    TLockGuard guard(g_DbLock);
    rows_.clear();
    columns_.clear();
    error_.clear();

    StmtOwner st;
    if (!Prepare(db_, sql, st) || !BindValues(st.stmt, values, 0)) {
        error_ = sqlite3_errmsg(db_);
        return false;
    }
    for (;;) {
        int rc = sqlite3_step(st.stmt);
        if (rc == SQLITE_DONE) return true;
        if (rc != SQLITE_ROW) {
            error_ = sqlite3_errmsg(db_);
            return false;
        }
        int n = sqlite3_column_count(st.stmt);
        size_t known = columns_.size();
        SqlRow row;
        row.reserve(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            const unsigned char* text = sqlite3_column_text(st.stmt, c);
            int bytes = sqlite3_column_bytes(st.stmt, c);
            row.push_back(text ? Utf8ToWide(std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)))
                               : std::wstring());
            const char* name = sqlite3_column_name(st.stmt, c);
            if (name && *name) {
                std::wstring wname = Utf8ToWide(name);
                bool seen = false;
                for (size_t k = 0; k < known && !seen; ++k) seen = columns_[k] == wname;
                if (!seen) columns_.push_back(wname);
            }
        }
        rows_.push_back(std::move(row));
    }
}

bool CSqlite::RunStatement(const SqlStatement& statement) {
    StmtOwner st;
    if (!Prepare(db_, statement.sql, st) || !BindValues(st.stmt, statement.values, 0)) {
        error_ = sqlite3_errmsg(db_);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        error_ = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

bool CSqlite::ExecTransaction(const std::vector<SqlStatement>& statements) {
    if (!db_) return false;
    TLockGuard guard(g_DbLock);
    error_.clear();
    if (!Exec("begin transaction")) return false;
    bool ok = true;
    for (const SqlStatement& s : statements) {
        if (!RunStatement(s)) {
            ok = false;
            break;
        }
    }
    // A failed commit counts as a failed transaction: nothing of it may stay.
    if (ok && !Exec("commit transaction")) ok = false;
    if (!ok) {
        std::string kept = error_;
        Exec("rollback transaction");
        error_ = kept;
    }
    return ok;
}

bool CSqlite::SelectColumns(const std::vector<std::wstring>& names, SqlRows& out) const {
    std::vector<size_t> picks;
    for (const std::wstring& name : names) {
        for (size_t i = 0; i < columns_.size(); ++i) {
            if (::CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), columns_[i].c_str(),
                                       static_cast<int>(columns_[i].size()), TRUE) == CSTR_EQUAL) {
                picks.push_back(i);
                break;
            }
        }
    }
    for (const SqlRow& row : rows_) {
        SqlRow picked;
        for (size_t i : picks)
            if (i < row.size()) picked.push_back(row[i]);
        if (picked.size() == picks.size()) out.push_back(std::move(picked));
    }
    return !out.empty();
}

bool CSqlite::WriteBlobFromFile(const std::wstring& sql, const std::wstring& blobParam, const std::wstring& file,
                                const SqlValues& values) {
    if (!db_) return false;
    // Read first, so that the buffer outlives the statement that binds it and no file is read under the lock.
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) return false;
    // The write and the change count it is judged by form one sequence: another statement in between
    // would lend its count, or open a transaction that would take this write along when rolled back.
    TLockGuard guard(g_DbLock);
    StmtOwner st;
    if (!Prepare(db_, sql, st)) return false;
    int blobIndex = sqlite3_bind_parameter_index(st.stmt, WideToUtf8(blobParam).c_str());
    if (blobIndex <= 0 || !BindValues(st.stmt, values, blobIndex)) return false;
    // A zero-byte file is an empty blob, not NULL.
    if (sqlite3_bind_blob(st.stmt, blobIndex, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_STATIC) != SQLITE_OK)
        return false;
    sqlite3_int64 before = sqlite3_total_changes64(db_);
    int rc = sqlite3_step(st.stmt);
    // Only this statement's own, finished change counts; an earlier statement's count never does.
    return rc == SQLITE_DONE && sqlite3_total_changes64(db_) > before && sqlite3_changes(db_) > 0;
}

bool CSqlite::ReadBlobToFile(const std::wstring& sql, int column, const std::wstring& file, const SqlValues& values) {
    if (!db_) return false;
    TLockGuard guard(g_DbLock);
    StmtOwner st;
    if (!Prepare(db_, sql, st) || !BindValues(st.stmt, values, 0)) return false;
    while (sqlite3_step(st.stmt) == SQLITE_ROW) {
        const void* blob = sqlite3_column_blob(st.stmt, column);
        int bytes = sqlite3_column_bytes(st.stmt, column);
        if (!blob || bytes <= 0) continue;
        if (WriteWholeFile(file, blob, static_cast<size_t>(bytes))) return true;
    }
    return false;
}

bool CSqlite::ReadsSchema() { return Query(L"select * from sqlite_master "); }

bool CSqlite::CheckKey(const std::wstring& password) {
    if (!db_) return false;
    // A zero-byte file reads as an empty plain database with any key: that proves nothing.
    if (FileSize(path_) <= 0) return false;
    ApplyKey(password);
    return ReadsSchema();
}

// A file proves a password when a connection of its own reads it with that password, and this
// connection goes on reading it.
bool CSqlite::ProveKey(const std::wstring& password) {
    if (g_keyProofSeam && !g_keyProofSeam(password)) {
        error_ = "the re-keyed file did not open with its password";
        return false;
    }
    CSqlite probe;
    if (!probe.Open(path_, L"")) {
        error_ = "the re-keyed file cannot be opened";
        return false;
    }
    if (!probe.CheckKey(password)) {
        error_ = probe.error_;
        return false;
    }
    probe.Close();
    return ReadsSchema();
}

bool CSqlite::ChangeKey(const std::wstring& oldPassword, const std::wstring& newPassword) {
    if (!db_) return false;
    // The re-key, its proof and a rollback are one sequence: no other statement comes between them.
    TLockGuard guard(g_DbLock);
    if (!oldPassword.empty()) ApplyKey(oldPassword);
    // Only a key that reads the file is re-keyed from: it is the key a failure returns the file to.
    if (!ReadsSchema()) return false;
    std::wstring held = key_;
    bool ok = Rekey(newPassword) && ProveKey(newPassword);
    if (!ok && key_ != held) {
        // Re-keyed but not proven: back to the held key, proven in its turn. When even the way back
        // fails, the result says truthfully whether the file opens with the new password.
        std::string why = error_;
        if (Rekey(held) && ProveKey(held))
            error_ = why;
        else if (key_ != held)
            ok = ProveKey(newPassword);
    }
    Wipe(held);
    return ok;
}
