// A book's file together with the side files SQLite keeps beside it ("-journal", "-wal", "-shm").
#pragma once
#include <string>

// True when the book file or one of its side files exists (the system's letter case rules apply).
bool BookFileTaken(const std::wstring& path);

// Deletes the book file, then its side files. False (with nothing deleted) when the book file cannot be
// deleted; a book file that is already missing counts as deleted.
bool DeleteBookFiles(const std::wstring& path);

// Renames the book file and its side files to `to` (also a change of letter case alone); never replaces anything. On any failure every file
// that was moved goes back and the result is false.
bool MoveBookFiles(const std::wstring& from, const std::wstring& to);
