/*
 * Starts GDI+ on demand and looks up image encoders by MIME type. GetEncoderClsid starts GDI+
 * itself, so its callers need no separate call.
 */
#include "GdiplusUtils.h"

#include <cwchar>
#include <vector>

namespace {

struct GdiplusSession {
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        ok = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }
    // No shutdown in a destructor: in the library it would run inside DllMain at unload.
    ULONG_PTR token = 0;
    bool ok = false;
};

}  // namespace

bool EnsureGdiplus() {
    // The one session is never deleted, and a failed start is kept as well: later calls return
    // false without trying again.
    static GdiplusSession* session = new GdiplusSession();  // thread-safe first-use start
    return session->ok;
}

int GetEncoderClsid(const wchar_t* mimeType, CLSID* clsid) {
    if (!mimeType || !EnsureGdiplus()) return -1;
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return -1;
    // The size covers more than count structures, because the strings they point to lie in the
    // same buffer.
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return -1;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, mimeType) == 0) {
            if (clsid) *clsid = codecs[i].Clsid;
            return static_cast<int>(i);
        }
    }
    return -1;
}
