// The page window's stores for a program of its own (the demo, test children): one book, a temporary
// folder "tmp" inside the given folder, the built-in template.
#pragma once
#include <windows.h>

#include "PageStores.h"
#include "Sqlite.h"
#include "TempDir.h"

inline PageStores StandaloneStores(CSqlite& book, const TempDir& dir) {
    PageStores stores;
    stores.book = &book;
    stores.tempFolder = dir.Path() + L"\\tmp\\";
    ::CreateDirectoryW(stores.tempFolder.c_str(), nullptr);
    stores.templateIdt = L"def_tmp";
    return stores;
}
