// The program's access to its databases: queries into text rows, statements in transactions,
// settings, records, window positions and blobs moved through files.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "Sqlite.h"

// (column name, value) pairs of a record; the list ends at the first pair whose column name is empty.
using SqlPair = std::pair<std::wstring, std::wstring>;
using SqlPairs = std::vector<SqlPair>;

// The open diary book's connection (defined with the program's other connections in the shell).
extern CSqlite g_DiaryDb;

// When a statement fails on an open connection and showError is set, "数据库语句执行失败！" is shown
// with owner as the box's owner (none: centred on the desktop).
bool QueryRows(CSqlite& db, const SqlStatement& statement, SqlRows& out, HWND owner, bool showError);
bool QueryFirstRow(CSqlite& db, const SqlStatement& statement, SqlRow& out, HWND owner, bool showError);
// True when a first row with at least one value came back; out is left alone otherwise.
bool QueryValue(CSqlite& db, const SqlStatement& statement, std::wstring& out, HWND owner, bool showError);
bool ExecSql(CSqlite& db, const SqlStatement& statement, HWND owner, bool showError);
// The row id of the row that the statement inserted; 0 when it failed or inserted nothing.
long long ExecInsert(CSqlite& db, const SqlStatement& statement, HWND owner, bool showError);
// All statements in one transaction.
bool ExecSqlList(CSqlite& db, HWND owner, bool showError, const std::vector<SqlStatement>& statements);

// T_SysConf: "" for an absent key.
std::wstring SysConfGet(CSqlite& db, const std::wstring& key, HWND owner);
bool SysConfSet(CSqlite& db, const std::wstring& key, const std::wstring& value, HWND owner);

// Updates the first row whose keyColumn equals keyValue, or inserts one with the key and the pairs.
bool SetRecord(CSqlite& db, const std::wstring& idColumn, const std::wstring& table, const std::wstring& keyColumn,
               const std::wstring& keyValue, HWND owner, const SqlPairs& pairs);
// Updates every row that matches all keys, or inserts the pairs alone (callers list the keys among them).
bool SetRecordByKeys(CSqlite& db, const std::wstring& idColumn, const std::wstring& table,
                     const std::vector<std::wstring>& keyColumns, const std::vector<std::wstring>& keyValues,
                     HWND owner, const SqlPairs& pairs);
// Deletes the rows that match every pair; an empty pair list deletes nothing and gives false.
bool DeleteRecords(CSqlite& db, const std::wstring& table, HWND owner, const SqlPairs& pairs);

// Blob columns copied from and to whole files; the key row is inserted when missing.
bool WriteBlobField(CSqlite& db, const std::wstring& blobColumn, const std::wstring& table,
                    const std::wstring& keyColumn, const std::wstring& keyValue, const std::wstring& path);
bool ReadBlobField(CSqlite& db, const std::wstring& blobColumn, const std::wstring& table,
                   const std::wstring& keyColumn, const std::wstring& keyValue, const std::wstring& path);

// Window positions in T_WndPos: a child's in its parent's client coordinates, a top-level window's on the screen.
bool SaveWndPos(const std::wstring& key, HWND wnd, CSqlite& db);
bool SaveWndPosList(CSqlite& db, const std::vector<HWND>& windows, const std::vector<std::wstring>& keys);
bool LoadWndPos(CSqlite& db, HWND wnd, const std::wstring& key);

// Opens g_DiaryDb on the book file when closed and proves the password; a wrong one closes it again.
// `corrupt` (when given) tells whether the refusal came from a damaged file rather than the password.
bool OpenAndCheckDiaryDb(const std::wstring& path, const std::wstring& password, bool* corrupt = nullptr);
// Re-encrypts the connection's file from its current key to a new password; true when it opens with it,
// and on false the file is still under the current key.
bool SetDbKey(CSqlite& db, const std::wstring& newPassword);

// The standard database message: "数据库语句执行失败！" with owner as the box's owner.
void ShowSqlError(HWND owner);
// Updates the first row whose keyColumn equals keyValue (or inserts one with the key) with the pairs and
// the file's bytes as blob, in one statement; on failure nothing is written and the message is shown.
bool SetRecordWithBlob(CSqlite& db, const std::wstring& table, const std::wstring& keyColumn,
                       const std::wstring& keyValue, HWND owner, const SqlPairs& pairs, const std::wstring& blobColumn,
                       const std::wstring& path);
