// One connection to one SQLite file, with the book's password as encryption key (SQLCipher 4 format).
#pragma once
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

using SqlRow = std::vector<std::wstring>;
using SqlRows = std::vector<SqlRow>;
using SqlValues = std::vector<std::wstring>;

// One statement of a transaction with its bound values.
struct SqlStatement {
    std::wstring sql;
    SqlValues values;
};

// The page size of every book (the SQLCipher 4 format): a book file is a whole number of these.
constexpr long long kBookPageSize = 4096;

class CSqlite {
public:
    // How long a statement waits for a lock another connection holds before it fails.
    static constexpr int kBusyWaitMs = 2000;

    CSqlite();
    virtual ~CSqlite();
    CSqlite(const CSqlite&) = delete;
    CSqlite& operator=(const CSqlite&) = delete;

    // Opens an existing file (never creates one); a non-empty password becomes the key.
    bool Open(const std::wstring& path, const std::wstring& password);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    bool Query(const std::wstring& sql, const SqlValues& values = SqlValues());
    bool ExecTransaction(const std::vector<SqlStatement>& statements);
    void GetColumnNames(std::vector<std::wstring>& out) const { out = columns_; }
    bool SelectColumns(const std::vector<std::wstring>& names, SqlRows& out) const;
    const std::wstring& GetPath() const { return path_; }

    bool WriteBlobFromFile(const std::wstring& sql, const std::wstring& blobParam, const std::wstring& file,
                           const SqlValues& values = SqlValues());
    bool ReadBlobToFile(const std::wstring& sql, int column, const std::wstring& file,
                        const SqlValues& values = SqlValues());

    bool CheckKey(const std::wstring& password);
    // Wipes the connection's copy of its password; the connection stays open with its key.
    void WipeHeldKey() { ForgetKey(); }
    // The password the connection's key was last made from ("" for a plain file); never logged or shown.
    const std::wstring& HeldKey() const { return key_; }
    // Re-encrypts the file from the key the connection holds (oldPassword, when given, is applied first).
    // True when the file opens with the new password; on false the file is still under the held key.
    bool ChangeKey(const std::wstring& oldPassword, const std::wstring& newPassword);

    // Test seam: asked before each proof that a re-keyed file opens with a password; false fails the proof.
    using KeyProofSeam = bool (*)(const std::wstring& password);
    static void SetKeyProofSeam(KeyProofSeam seam);

    const SqlRows& Rows() const { return rows_; }
    const std::string& LastError() const { return error_; }
    sqlite3* Handle() const { return db_; }

private:
    bool Exec(const char* sql);
    bool RunStatement(const SqlStatement& statement);
    static bool BindValues(sqlite3_stmt* stmt, const SqlValues& values, int skipIndex);
    void ApplyKey(const std::wstring& password);
    bool Rekey(const std::wstring& password);
    bool ReadsSchema();
    bool ProveKey(const std::wstring& password);
    void ForgetKey();

    sqlite3* db_ = nullptr;
    SqlRows rows_;
    std::vector<std::wstring> columns_;
    std::string error_;
    std::wstring path_;
    std::wstring key_;  // the password the connection's key was last made from; "" for a plain file
};
