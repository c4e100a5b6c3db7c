// Device-independent bitmaps from the clipboard: checked against their block, turned into BMP files.
#pragma once
#include <windows.h>

#include <string>

// Where the parts of a packed bitmap lie inside its memory block, once checked.
struct DibLayout {
    size_t headerSize = 0;  // biSize
    size_t tableSize = 0;   // colour table or colour masks after the header
    size_t bitsSize = 0;    // |height| x stride
    int width = 0;
    int height = 0;         // negative: top row first
};

// Whether the block holds a well-formed packed bitmap: a header of at least 40 bytes inside the block,
// a supported depth and compression, its colour table or masks, and all of its pixel rows.
bool CheckDib(const BYTE* data, size_t size, DibLayout* layout);

// Draws a checked bitmap into 32-bit pixels and saves them with the BMP encoder to `path`; false when
// nothing was written.
bool SaveDibAsBmp(const BYTE* data, const DibLayout& layout, const std::wstring& path);
