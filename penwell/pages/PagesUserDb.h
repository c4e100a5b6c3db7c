// The user database that the diary pages' windows read settings from and keep the paragraph icons in.
#pragma once
#include "Sqlite.h"

// Set by the program once its connections are open; null (the default) means none: reads give nothing.
void SetPagesUserDb(CSqlite* db);
// The database when one was set and it is open, else null.
CSqlite* PagesUserDb();
