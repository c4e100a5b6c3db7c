/*
 * Keeps a borrowed database pointer and checks at each request that it is open.
 */
#include "PagesUserDb.h"

namespace {
CSqlite* g_pagesUserDb = nullptr;
}

void SetPagesUserDb(CSqlite* db) { g_pagesUserDb = db; }

CSqlite* PagesUserDb() { return g_pagesUserDb && g_pagesUserDb->IsOpen() ? g_pagesUserDb : nullptr; }
