// Book files made and read with the raw SQLite API in a chosen encryption format, apart from CSqlite.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "CodePage.h"
#include "FileIo.h"

// The formats a file on disk can have: plain, standard SQLCipher 4, and the encryption library's own
// default variant of the SQLCipher scheme, which standard SQLCipher readers do not open.
enum class RawFormat { Plain, SqlCipher4, LibraryDefault };

// Selects the format on a raw connection before its key, the way a SQLCipher 4 tool is set up.
inline void SelectRawFormat(sqlite3* db, RawFormat format) {
    if (format != RawFormat::SqlCipher4) return;
    ASSERT_GT(sqlite3mc_config(db, "cipher", sqlite3mc_cipher_index("sqlcipher")), 0);
    ASSERT_EQ(4, sqlite3mc_config_cipher(db, "sqlcipher", "legacy", 4));
}

// Creates a file and runs the schema in it, keyed with key (UTF-8) unless the format is plain.
inline void CreateRawDb(const std::wstring& path, RawFormat format, const std::string& key, const char* schema) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(WideToUtf8(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                         nullptr));
    if (format != RawFormat::Plain) {
        SelectRawFormat(db, format);
        sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    }
    char* msg = nullptr;
    int rc = sqlite3_exec(db, schema, nullptr, nullptr, &msg);
    std::string why = msg ? msg : "";
    sqlite3_free(msg);
    sqlite3_close(db);
    ASSERT_EQ(SQLITE_OK, rc) << why;
}

// The first value of a query on the file read in the given format and key, or "<unreadable>".
inline std::string RawValue(const std::wstring& path, RawFormat format, const std::string& key, const char* sql) {
    sqlite3* db = nullptr;
    std::string value = "<unreadable>";
    if (sqlite3_open_v2(WideToUtf8(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        if (format != RawFormat::Plain) {
            SelectRawFormat(db, format);
            sqlite3_key(db, key.data(), static_cast<int>(key.size()));
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            value = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// The first n bytes of a file.
inline std::string FileHead(const std::wstring& path, size_t n) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes.substr(0, n);
}

// The 16 bytes with which every plain SQLite file begins; an encrypted one starts with its salt instead.
inline std::string PlainHeader() { return std::string("SQLite format 3\0", 16); }
