// Owner of a memory device context made by the library (TCreateColorHDC): closing frees it with its surface.
#pragma once
#include <windows.h>

#include "Raii.h"
#include "VantleApi.h"

struct VantleDcTraits {
    static HDC Invalid() { return nullptr; }
    static void Close(HDC dc) { TDeleteMemHDC(dc); }
};
using VantleDc = raii::Owner<HDC, VantleDcTraits>;
