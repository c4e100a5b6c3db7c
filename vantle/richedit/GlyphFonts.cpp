// Fonts of a surface's formats: GDI+ fonts per format, GDI fonts and ABC widths per font description.
#include "GlyphFonts.h"

#include "FormatChar.h"

namespace {
// What makes two GDI fonts the same: everything of the logical font but its name's padding.
std::wstring Describe(const LOGFONTW& lf) {
    return std::to_wstring(lf.lfHeight) + L"/" + std::to_wstring(lf.lfWidth) + L"/" + std::to_wstring(lf.lfWeight) +
           L"/" + std::to_wstring(lf.lfItalic) + std::to_wstring(lf.lfUnderline) + std::to_wstring(lf.lfStrikeOut) +
           L"/" + std::to_wstring(lf.lfCharSet) + L"/" + std::to_wstring(lf.lfQuality) + L"/" + lf.lfFaceName;
}
}  // namespace

GlyphFonts::Entry& GlyphFonts::EntryOf(const TFormatChar* format) {
    auto it = formats_.find(format);
    // Formats live as long as their table; an address used again by another format is noticed here.
    if (it != formats_.end() && it->second.size == format->size && it->second.style == format->style &&
        it->second.unit == format->unit && it->second.face == format->face)
        return it->second;
    Entry entry;
    entry.face = format->face;
    entry.size = format->size;
    entry.style = format->style;
    entry.unit = format->unit;
    entry.font = format->MakeFont();
    LOGFONTW lf;
    if (entry.font && TFormatChar::LogFontOf(*entry.font, &lf)) {
        std::unique_ptr<Face>& face = faces_[Describe(lf)];
        if (!face) {
            face = std::make_unique<Face>();
            face->gdi.reset(::CreateFontIndirectW(&lf));
        }
        if (face->gdi) entry.metrics = face.get();
    }
    Entry& stored = formats_[format];
    stored = std::move(entry);
    return stored;
}

const Gdiplus::Font* GlyphFonts::FontOf(const TFormatChar* format) {
    return format ? EntryOf(format).font.get() : nullptr;
}

bool GlyphFonts::AbcWidths(const TFormatChar* format, wchar_t ch, ABCFLOAT* abc) {
    *abc = ABCFLOAT{0, 0, 0};
    if (!format) return false;
    Entry& entry = EntryOf(format);
    if (!entry.font) return false;
    if (!entry.metrics) return true;  // a font without GDI form measures 0
    auto known = entry.metrics->abc.find(ch);
    if (known != entry.metrics->abc.end()) {
        *abc = known->second;
        return true;
    }
    if (!measure_) {
        raii::WindowDc screen(nullptr);
        measure_.reset(::CreateCompatibleDC(screen.get()));
    }
    if (measure_ && selected_ != entry.metrics->gdi.get()) {
        ::SelectObject(measure_.get(), entry.metrics->gdi.get());
        selected_ = entry.metrics->gdi.get();
    }
    if (!measure_ || !::GetCharABCWidthsFloatW(measure_.get(), ch, ch, abc)) *abc = ABCFLOAT{0, 0, 0};
    entry.metrics->abc.emplace(ch, *abc);
    return true;
}
