// Where the page window finds the open book, the user settings, its temporary folder and its pictures.
#pragma once
#include <windows.h>

#include <string>

class CSqlite;

struct PageStores {
    CSqlite* book = nullptr;    // the open diary book
    CSqlite* user = nullptr;    // the user database: click and text-box settings
    std::wstring tempFolder;    // the program's temporary folder, with its trailing backslash
    std::wstring templateIdt;   // key of the book's current template row in T_TmpS
    HINSTANCE resources = nullptr;  // module with the default template picture; null: the program itself
};
