// Interned character formats: identity, metrics from the font at its pixel size, face checks per character.
#include "FormatChar.h"

#include <cmath>

#include "Raii.h"
#include "GdiDraw.h"
#include "GdiplusUtils.h"
#include "VantleApi.h"

// Formats are looked up by value and created at most once per distinct value while the table holds
// them, so equal formats share one pointer and callers can compare pointers. Creating one resolves
// its face to a GDI+ font, converts that to a GDI font and measures it for the line metrics.
// Per-character requests first pass the face through a charset check, and derivations merge two
// formats before the same lookup. Returned pointers belong to the table and last until ReleaseAll.
const wchar_t kFaceSong[] = L"宋体";
const wchar_t kFaceArial[] = L"Arial";

// Looks the format up on each call instead of keeping the pointer, which ReleaseAll would leave
// dangling.
TFormatChar* DefaultRowFormat() {
    return TFormatCharTable::Instance().GetOrCreate(kFaceSong, 10.0f, 0, kUnitPoint, 0xFF000000, 0);
}

namespace {

std::unique_ptr<Gdiplus::FontFamily> FindFamily(const std::wstring& face) {
    for (const wchar_t* name : {face.c_str(), kFaceSong, kFaceArial}) {
        if (!*name) continue;
        auto family = std::make_unique<Gdiplus::FontFamily>(name);
        if (family->GetLastStatus() == Gdiplus::Ok && family->IsAvailable()) return family;
    }
    // GenericSansSerif returns an object shared by GDI+, so a clone is made for the unique_ptr to
    // delete.
    std::unique_ptr<Gdiplus::FontFamily> generic(Gdiplus::FontFamily::GenericSansSerif()->Clone());
    if (generic && generic->GetLastStatus() == Gdiplus::Ok) return generic;
    return nullptr;
}

// Font family enumeration for one character set; to be folded into the library's shared font list.
int CALLBACK CollectFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM param) {
    if (lf->lfFaceName[0]) reinterpret_cast<std::set<std::wstring>*>(param)->insert(lf->lfFaceName);
    // Nonzero continues the enumeration; zero would end it after the first face.
    return 1;
}

void EnumFaces(BYTE charset, std::set<std::wstring>& out) {
    raii::WindowDc desktop(::GetDesktopWindow());
    LOGFONTW lf = {};
    lf.lfCharSet = charset;
    ::EnumFontFamiliesExW(desktop.get(), &lf, CollectFace, reinterpret_cast<LPARAM>(&out), 0);
}

}  // namespace

// If a step fails the constructor just returns: the format still exists and is interned, with its
// line metrics left at 0.
TFormatChar::TFormatChar(const std::wstring& face_, float size_, int style_, int unit_, DWORD textColor_,
                         DWORD bkColor_)
    : face(face_), size(size_), style(style_), unit(unit_), textColor(textColor_), bkColor(bkColor_) {
    EnsureGdiplus();
    raii::WindowDc desktop(::GetDesktopWindow());
    raii::MemDc mem(::CreateCompatibleDC(desktop.get()));
    if (unit == kUnitPixel) {
        pixelSize = size;
    } else {
        int dpi = ::GetDeviceCaps(desktop.get(), LOGPIXELSY);
        // The fraction is cut off, not rounded: 10 points at 96 dpi give 13.33, hence 13 pixels.
        int v = static_cast<int>(std::trunc(dpi * static_cast<double>(size) / 72.0));
        POINT pts[2] = {{0, 0}, {0, v}};
        ::DPtoLP(mem.get(), pts, 2);
        pixelSize = static_cast<float>(std::abs(pts[1].y - pts[0].y));
    }
    LOGFONTW lf;
    // Needs pixelSize already set, because MakeFont builds the font from it.
    if (!MakeLogFont(&lf)) return;
    raii::Font font(::CreateFontIndirectW(&lf));
    if (!font) return;
    // Declared after the font and the DC, so it is destroyed before both; GDI does not delete a
    // font that is still selected into a DC.
    raii::Select sel(mem.get(), font.get());
    TEXTMETRICW tm = {};
    if (!::GetTextMetricsW(mem.get(), &tm)) return;
    lineHeight = tm.tmHeight + 7;
    ascent = tm.tmAscent;
    descent = tm.tmDescent + 3;
}

BOOL TFormatChar::IsEqual(const std::wstring& f, float s, int st, int u, DWORD tc, DWORD bk, BOOL ignoreBk) const {
    // The numbers first: the face comparison ignoring case is by far the dearest part.
    return size == s && style == st && unit == u && textColor == tc && (ignoreBk || bkColor == bk) &&
           (face == f || _wcsicmp(face.c_str(), f.c_str()) == 0);
}

std::unique_ptr<Gdiplus::Font> TFormatChar::MakeFont() const {
    EnsureGdiplus();
    auto family = FindFamily(face);
    float px = pixelSize > 0 ? pixelSize : 1.0f;
    std::unique_ptr<Gdiplus::Font> font;
    if (family) font = std::make_unique<Gdiplus::Font>(family.get(), px, style, Gdiplus::UnitPixel);
    // Also reached when the family exists but the font cannot be made from it, for example in a
    // style it lacks.
    if (!font || font->GetLastStatus() != Gdiplus::Ok) font = std::make_unique<Gdiplus::Font>(kFaceArial, px, style, Gdiplus::UnitPixel);
    if (font->GetLastStatus() != Gdiplus::Ok) return nullptr;
    return font;
}

bool TFormatChar::MakeLogFont(LOGFONTW* lf) const {
    auto font = MakeFont();
    return font && LogFontOf(*font, lf);
}

bool TFormatChar::LogFontOf(const Gdiplus::Font& font, LOGFONTW* lf) {
    raii::WindowDc desktop(::GetDesktopWindow());
    raii::MemDc mem(::CreateCompatibleDC(desktop.get()));
    Gdiplus::Graphics graphics(mem.get());
    *lf = LOGFONTW{};
    return font.GetLogFontW(&graphics, lf) == Gdiplus::Ok;
}

TFormatCharTable& TFormatCharTable::Instance() {
    static TFormatCharTable table;
    return table;
}

TFormatCharTable::~TFormatCharTable() { ReleaseAll(); }

TFormatChar* TFormatCharTable::GetOrCreate(const std::wstring& face, float size, int style, int unit,
                                           DWORD textColor, DWORD bkColor) {
    // A linear search over exact values. The first spelling of a face wins, since later ones
    // differing only in case match it.
    for (auto& f : formats_)
        if (f->IsEqual(face, size, style, unit, textColor, bkColor, FALSE)) return f.get();
    // The constructor is private to this friend class, so make_unique could not call it. Growth of
    // the vector moves only the owning pointers, so formats handed out earlier stay where they
    // are.
    formats_.emplace_back(new TFormatChar(face, size, style, unit, textColor, bkColor));
    return formats_.back().get();
}

TFormatChar* TFormatCharTable::Get(wchar_t ch, const std::wstring& face, float size, int style, int unit,
                                   DWORD textColor, DWORD bkColor) {
    return GetOrCreate(CheckFont(ch, face), size, style, unit, textColor, bkColor);
}

TFormatChar* TFormatCharTable::GetForChar(wchar_t ch, TFormatChar* format) {
    if (!format) return nullptr;
    // The font check depends only on the face and on whether the character is ASCII.
    TFormatChar*& checked = ch < 0x80 ? format->checkedAscii_ : format->checkedOther_;
    if (!checked)
        checked = Get(ch, format->face, format->size, format->style, format->unit, format->textColor, format->bkColor);
    return checked;
}

std::wstring TFormatCharTable::CheckFont(wchar_t ch, const std::wstring& face) {
    if (ch < 0x80) {
        // Each charset is enumerated once, on first need; later checks only search the set.
        if (!ansiFilled_) {
            EnumFaces(ANSI_CHARSET, ansiFaces_);
            ansiFilled_ = true;
        }
        return ansiFaces_.count(face) ? face : std::wstring(kFaceArial);
    }
    if (!gb2312Filled_) {
        EnumFaces(GB2312_CHARSET, gb2312Faces_);
        gb2312Filled_ = true;
    }
    return gb2312Faces_.count(face) ? face : std::wstring(kFaceSong);
}

namespace {
struct Picked {
    std::wstring face;
    float size;
    int style, unit;
    DWORD text, bk;
};
Picked Pick(const TFormatChar* base, const TFormatChar* src, int flags) {
    Picked p{base->face, base->size, base->style, base->unit, base->textColor, base->bkColor};
    if (flags & kApplyFace) p.face = src->face;
    if (flags & kApplySize) p.size = src->size;
    // Clear takes precedence when both style flags are given. Base 3 (bold, italic) with source 1
    // (bold) leaves 2 (italic).
    if (flags & kApplyStyleClear)
        p.style = base->style & ~src->style;
    else if (flags & kApplyStyleSet)
        p.style = src->style == 0 ? 0 : (base->style | src->style);
    if (flags & kApplyUnit) p.unit = src->unit;
    if (flags & kApplyTextColor) p.text = src->textColor;
    if (flags & kApplyBkColor) p.bk = src->bkColor;
    return p;
}
}  // namespace

TFormatChar* TFormatCharTable::Derive(const TFormatChar* base, const TFormatChar* source, int flags) {
    Picked p = Pick(base, source, flags);
    return GetOrCreate(p.face, p.size, p.style, p.unit, p.text, p.bk);
}

TFormatChar* TFormatCharTable::DeriveForChar(wchar_t ch, const TFormatChar* base, const TFormatChar* source,
                                             int flags) {
    Picked p = Pick(base, source, flags);
    // The check runs on the merged face, so a face taken from the source can still be replaced for
    // this character.
    return Get(ch, p.face, p.size, p.style, p.unit, p.text, p.bk);
}

// Invalidates every format pointer handed out; the cached ones inside formats go with them. The
// flags must be reset along with the sets, or CheckFont would find them empty and replace every
// face.
void TFormatCharTable::ReleaseAll() {
    formats_.clear();
    ansiFaces_.clear();
    gb2312Faces_.clear();
    ansiFilled_ = gb2312Filled_ = false;
}
