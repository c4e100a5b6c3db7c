// GDI+ start-up on first use and the image-encoder lookup shared by the program and the library.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

// Starts GDI+ once for this module and keeps it running until the process ends. Called
// before any GDI+ use, never from DllMain: GdiplusStartup must not run under the loader lock.
bool EnsureGdiplus();

// Index of the GDI+ image encoder whose MIME type is exactly `mimeType`, its class id in
// `clsid`; -1 when there is none.
int GetEncoderClsid(const wchar_t* mimeType, CLSID* clsid);
