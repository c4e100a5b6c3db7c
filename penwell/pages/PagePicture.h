// Pictures of diary pages for the page curl: the template with a page's snapshot over it, and the template's copy.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

// A 32-bit straight-alpha bitmap of `size`: the template stretched over all of it (when there is
// one), the snapshot over that at (0, 0) unscaled, cut to the smaller of the two sizes. Null for a
// size below 1 or when GDI+ cannot make the bitmap.
std::unique_ptr<Gdiplus::Bitmap> MakePagePicture(Gdiplus::Image* templatePicture, Gdiplus::Image* snapshot, SIZE size);

// A 32-bit straight-alpha copy of a picture at its own size; null for none.
std::unique_ptr<Gdiplus::Bitmap> CopyPicture(Gdiplus::Image* picture);
