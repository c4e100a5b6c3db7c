// Test pictures: PNG bytes of two-coloured pictures and a module that holds them as "PNG" resources.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GdiplusUtils.h"
#include "Raii.h"
#include "TempDir.h"

namespace pngtest {

// PNG bytes of a picture of w x h: left half `left`, right half `right` (ARGB).
inline std::vector<BYTE> MakePng(int w, int h, DWORD left, DWORD right) {
    EXPECT_TRUE(EnsureGdiplus());
    Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bitmap.SetPixel(x, y, Gdiplus::Color(x < w / 2 ? left : right));
    CLSID png;
    EXPECT_GE(GetEncoderClsid(L"image/png", &png), 0);
    raii::Com<IStream> stream;
    EXPECT_EQ(S_OK, ::CreateStreamOnHGlobal(nullptr, TRUE, stream.put()));
    EXPECT_EQ(Gdiplus::Ok, bitmap.Save(stream.get(), &png, nullptr));
    HGLOBAL memory = nullptr;
    ::GetHGlobalFromStream(stream.get(), &memory);
    STATSTG stat = {};
    stream->Stat(&stat, STATFLAG_NONAME);
    raii::GlobalLock lock(memory);
    const BYTE* p = static_cast<const BYTE*>(lock.get());
    return std::vector<BYTE>(p, p + stat.cbSize.QuadPart);
}

inline std::unique_ptr<Gdiplus::Image> ImageFromBytes(const std::vector<BYTE>& bytes) {
    raii::Com<IStream> stream;
    ::CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    ULONG written = 0;
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    LARGE_INTEGER zero = {};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    return std::unique_ptr<Gdiplus::Image>(new Gdiplus::Image(stream.get()));
}

// A module holding the PNG bytes as resource `id` of type "PNG": a copy of this test
// program with the resource added, loaded as a data file.
class PngModule {
public:
    PngModule(const TempDir& dir, UINT id, const std::vector<BYTE>& png) : PngModule(dir, {{id, png}}) {}
    PngModule(const TempDir& dir, const std::vector<std::pair<UINT, std::vector<BYTE>>>& pictures) {
        wchar_t self[MAX_PATH];
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        path_ = dir.File(L"pictures.dll");
        if (!::CopyFileW(self, path_.c_str(), FALSE)) return;
        HANDLE update = ::BeginUpdateResourceW(path_.c_str(), FALSE);
        if (!update) return;
        bool ok = true;
        for (const auto& p : pictures)
            ok = ok && ::UpdateResourceW(update, L"PNG", MAKEINTRESOURCEW(p.first),
                                         MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), const_cast<BYTE*>(p.second.data()),
                                         static_cast<DWORD>(p.second.size()));
        if (!::EndUpdateResourceW(update, !ok) || !ok) return;
        module_.reset(::LoadLibraryExW(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    }
    HINSTANCE get() const { return module_.get(); }

private:
    std::wstring path_;
    raii::Module module_;
};

}  // namespace pngtest

namespace pngtest {

// PNG bytes of square frames of `side` stacked top to bottom, each in one colour.
inline std::vector<BYTE> MakeFramesPng(int side, const std::vector<DWORD>& frames) {
    EXPECT_TRUE(EnsureGdiplus());
    const int h = side * static_cast<int>(frames.size());
    Gdiplus::Bitmap bitmap(side, h, PixelFormat32bppARGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < side; ++x) bitmap.SetPixel(x, y, Gdiplus::Color(frames[y / side]));
    CLSID png;
    EXPECT_GE(GetEncoderClsid(L"image/png", &png), 0);
    raii::Com<IStream> stream;
    EXPECT_EQ(S_OK, ::CreateStreamOnHGlobal(nullptr, TRUE, stream.put()));
    EXPECT_EQ(Gdiplus::Ok, bitmap.Save(stream.get(), &png, nullptr));
    HGLOBAL memory = nullptr;
    ::GetHGlobalFromStream(stream.get(), &memory);
    STATSTG stat = {};
    stream->Stat(&stat, STATFLAG_NONAME);
    raii::GlobalLock lock(memory);
    const BYTE* p = static_cast<const BYTE*>(lock.get());
    return std::vector<BYTE>(p, p + stat.cbSize.QuadPart);
}

}  // namespace pngtest
