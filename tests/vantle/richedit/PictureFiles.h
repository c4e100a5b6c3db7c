// Picture files written by the tests: still pictures of one colour, metafiles and an animated GIF built byte by byte.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string>
#include <vector>

#include "FileIo.h"
#include "GdiDraw.h"
#include "GdiplusUtils.h"
#include "Raii.h"
#include "VantleApi.h"

inline bool EncoderClsid(const wchar_t* mime, CLSID* clsid) {
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    if (size == 0) return false;
    std::vector<BYTE> buf(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i)
        if (wcscmp(codecs[i].MimeType, mime) == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    return false;
}

// A picture of one opaque colour in the encoder's format ("image/png", "image/jpeg", "image/bmp").
inline bool WriteSolidPicture(const std::wstring& path, int w, int h, DWORD argb, const wchar_t* mime) {
    EnsureGdiplus();
    Gdiplus::Bitmap bmp(w, h, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&bmp);
        g.Clear(Gdiplus::Color(argb));
    }
    CLSID clsid;
    return EncoderClsid(mime, &clsid) && bmp.Save(path.c_str(), &clsid, nullptr) == Gdiplus::Ok;
}

inline bool WriteSolidPng(const std::wstring& path, int w, int h, DWORD argb) {
    return WriteSolidPicture(path, w, h, argb, L"image/png");
}

// A Windows metafile whose window is w x h units filled red: the bare metafile as RTF carries it,
// or with the placeable header of a .wmf file (the window taken as pixels at 96 per inch).
inline std::string BuildRedWindowsMetafile(int w, int h, bool placeable) {
    HDC dc = ::CreateMetaFileW(nullptr);
    if (!dc) return std::string();
    ::SetMapMode(dc, MM_ANISOTROPIC);
    ::SetWindowOrgEx(dc, 0, 0, nullptr);
    ::SetWindowExtEx(dc, w, h, nullptr);
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, red);
    ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    ::Rectangle(dc, 0, 0, w + 1, h + 1);
    ::SelectObject(dc, old);
    raii::Metafile wmf(::CloseMetaFile(dc));
    ::DeleteObject(red);
    if (!wmf) return std::string();
    UINT size = ::GetMetaFileBitsEx(wmf.get(), 0, nullptr);
    std::string bits(size, '\0');
    if (size == 0 || ::GetMetaFileBitsEx(wmf.get(), size, &bits[0]) != size) return std::string();
    if (!placeable) return bits;
    const WORD header[10] = {0xCDD7, 0x9AC6, 0, 0, 0, static_cast<WORD>(w), static_cast<WORD>(h), 96, 0, 0};
    WORD sum = 0;
    for (WORD v : header) sum ^= v;
    std::string out(reinterpret_cast<const char*>(header), sizeof(header));
    out.append(reinterpret_cast<const char*>(&sum), 2);
    return out + bits;
}

// An enhanced metafile of w x h pixels filled red.
inline bool WriteRedMetafile(const std::wstring& path, int w, int h) {
    HDC screen = ::GetDC(nullptr);
    int mmX = ::GetDeviceCaps(screen, HORZSIZE), mmY = ::GetDeviceCaps(screen, VERTSIZE);
    int pxX = ::GetDeviceCaps(screen, HORZRES), pxY = ::GetDeviceCaps(screen, VERTRES);
    RECT frame = {0, 0, w * mmX * 100 / pxX, h * mmY * 100 / pxY};  // 0.01 mm
    HDC dc = ::CreateEnhMetaFileW(screen, path.c_str(), &frame, nullptr);
    ::ReleaseDC(nullptr, screen);
    if (!dc) return false;
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    RECT r = {0, 0, w, h};
    ::FillRect(dc, &r, red);
    ::DeleteObject(red);
    HENHMETAFILE emf = ::CloseEnhMetaFile(dc);
    if (!emf) return false;
    ::DeleteEnhMetaFile(emf);
    return true;
}

// LZW data of a GIF image: literal codes only, with a clear code every two pixels so that the code
// size stays at 3 bits (minimum code size 2: clear 4, end 5, first free entry 6).
inline std::vector<BYTE> GifLzw(const std::vector<BYTE>& indices) {
    std::vector<int> codes{4};
    int sinceClear = 0;
    for (BYTE i : indices) {
        if (sinceClear == 2) {
            codes.push_back(4);
            sinceClear = 0;
        }
        codes.push_back(i);
        ++sinceClear;
    }
    codes.push_back(5);
    std::vector<BYTE> out;
    unsigned acc = 0;
    int bits = 0;
    for (int c : codes) {
        acc |= static_cast<unsigned>(c) << bits;
        bits += 3;
        while (bits >= 8) {
            out.push_back(static_cast<BYTE>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0) out.push_back(static_cast<BYTE>(acc & 0xFF));
    return out;
}

// An animated GIF of w x h pixels: frame k is one colour of the palette (red, green, blue, white)
// shown for delays[k] hundredths of a second.
inline std::string BuildGif(int w, int h, const std::vector<int>& colours, const std::vector<int>& delays) {
    std::string g = "GIF89a";
    auto u16 = [&g](int v) {
        g += static_cast<char>(v & 0xFF);
        g += static_cast<char>((v >> 8) & 0xFF);
    };
    u16(w);
    u16(h);
    g += static_cast<char>(0x91);  // global colour table of 4 entries
    g += '\0';
    g += '\0';
    const BYTE palette[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    g.append(reinterpret_cast<const char*>(palette), 12);
    g += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
    g += std::string("\x00\x00\x00", 3);  // loop for ever
    for (size_t k = 0; k < colours.size(); ++k) {
        g += "\x21\xF9\x04";
        g += static_cast<char>(0x04);  // disposal: leave in place
        u16(delays[k]);
        g += '\0';
        g += '\0';
        g += '\x2C';
        u16(0);
        u16(0);
        u16(w);
        u16(h);
        g += '\0';
        g += '\x02';  // minimum code size
        std::vector<BYTE> data = GifLzw(std::vector<BYTE>(static_cast<size_t>(w) * h, static_cast<BYTE>(colours[k])));
        for (size_t i = 0; i < data.size(); i += 255) {
            size_t n = std::min<size_t>(255, data.size() - i);
            g += static_cast<char>(n);
            g.append(reinterpret_cast<const char*>(data.data() + i), n);
        }
        g += '\0';
    }
    g += '\x3B';
    return g;
}
