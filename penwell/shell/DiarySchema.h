// The schema step of a book after its login: tables that newer program versions added.
#pragma once
#include "Sqlite.h"

// Brings the book up to the program revision (the fourth number of the program's version): below
// it, T_WndPos is created when missing and "VER" advanced to the revision, but only when that
// worked. A book at or above the revision keeps its "VER"; only a missing T_WndPos is created.
// True when the book is now up to date.
bool UpgradeDiarySchema(CSqlite& book, int revision);
// The same for the open book with the program file's own revision; nothing when the program has no version.
void UpgradeDiarySchema();
