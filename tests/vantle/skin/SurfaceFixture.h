// A library surface of the test's own: a memory device context with a 32-bit premultiplied DIB.
#pragma once
#include <windows.h>

#include "Raii.h"
#include "VantleApi.h"

struct Surface {
    Surface(int w, int h, DWORD argb = 0) : dc(TCreateColorHDC(nullptr, w, h, argb)) {}
    raii::SurfaceDc dc;
    HDC get() const { return dc.get(); }
};
