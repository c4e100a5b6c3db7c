// Interned character formats: identity, derivation, the per-character font check and real metrics.
#include <gtest/gtest.h>

#include <set>

#include "FormatChar.h"
#include "Raii.h"

namespace {

// Instance() hands out one shared table, so formats made by one test can be found again by the
// tests after it. Checks on which object comes back must allow for that.
TFormatCharTable& Table() { return TFormatCharTable::Instance(); }

// GDI calls this once for each font it finds. param carries the address of the set, which drops
// repeated names, and a return value other than 0 keeps the enumeration going.
int CALLBACK AddFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM param) {
    reinterpret_cast<std::set<std::wstring>*>(param)->insert(lf->lfFaceName);
    return 1;
}
std::set<std::wstring> Faces(BYTE charset) {
    std::set<std::wstring> faces;
    raii::WindowDc dc(::GetDesktopWindow());
    // Zeroing leaves lfFaceName empty, which makes GDI list every face of the charset instead of
    // the fonts of one face. It also gives lfPitchAndFamily the 0 that the call requires.
    LOGFONTW lf = {};
    lf.lfCharSet = charset;
    ::EnumFontFamiliesExW(dc.get(), &lf, AddFace, reinterpret_cast<LPARAM>(&faces), 0);
    return faces;
}

}  // namespace

// Formats are compared by pointer: the table interns them, so equal fields must give one object.
// The face is matched without regard to case, but the stored name is the one from the call that
// created the format.
TEST(FormatCharTest, EqualFieldsGiveTheSameObject) {
    TFormatChar* a = Table().GetOrCreate(L"宋体", 9.0f, 0, kUnitPoint, 0xFF000000, 0);
    EXPECT_EQ(a, Table().GetOrCreate(L"宋体", 9.0f, 0, kUnitPoint, 0xFF000000, 0));
    TFormatChar* arial = Table().GetOrCreate(L"Arial", 11.0f, 1, kUnitPoint, 0xFF112233, 0);
    TFormatChar* lower = Table().GetOrCreate(L"arial", 11.0f, 1, kUnitPoint, 0xFF112233, 0);
    EXPECT_EQ(arial, lower);
    EXPECT_EQ(std::wstring(L"Arial"), lower->face);  // the first spelling wins

    // Each row differs from a in one field. 9.000001f is the next float after 9, about 0.00000095
    // away, so sizes are told apart without any tolerance.
    struct Other {
        float size;
        int style, unit;
        DWORD text, bk;
    } others[] = {
        {9.000001f, 0, kUnitPoint, 0xFF000000, 0},
        {9.0f, 1, kUnitPoint, 0xFF000000, 0},
        {9.0f, 0, kUnitPixel, 0xFF000000, 0},
        {9.0f, 0, kUnitPoint, 0xFF000001, 0},
        {9.0f, 0, kUnitPoint, 0xFF000000, 0xFFFFFF00},
    };
    // Starting with a in the set makes insert fail both when a row gives a again and when two rows
    // share a format.
    std::set<TFormatChar*> seen{a};
    for (const Other& o : others) {
        TFormatChar* f = Table().GetOrCreate(L"宋体", o.size, o.style, o.unit, o.text, o.bk);
        EXPECT_TRUE(seen.insert(f).second) << "a field that differs gives a new format";
    }
    // These are the fields of the last row above, so only the background differs from a. TRUE as
    // the second argument leaves the background out of the comparison.
    TFormatChar* bk = Table().GetOrCreate(L"宋体", 9.0f, 0, kUnitPoint, 0xFF000000, 0xFFFFFF00);
    EXPECT_FALSE(a->IsEqual(*bk, FALSE));
    EXPECT_TRUE(a->IsEqual(*bk, TRUE));
}

// The style column follows from bold 1, italic 2 and underline 4. base has 3 and src has 6, so
// setting gives 3 | 6 = 7 and clearing gives 3 without 6 = 1. With both flags the set comes first,
// then the clear: 7 without 6 = 1. kApplyAll ends at 7, so it sets styles and does not clear them.
TEST(FormatCharTest, DerivationPicksAttributesByFlags) {
    TFormatChar* base = Table().GetOrCreate(L"宋体", 9.0f, kStyleBold | kStyleItalic, kUnitPoint, 0xFF000000, 0);
    TFormatChar* src = Table().GetOrCreate(L"Arial", 14.0f, kStyleItalic | kStyleUnderline, kUnitPixel, 0xFFFF0000,
                                           0x80FFFF00);
    TFormatChar* plain = Table().GetOrCreate(L"Arial", 14.0f, 0, kUnitPoint, 0xFF00FF00, 0);
    struct Case {
        TFormatChar* source;
        int flags;
        const wchar_t* face;
        float size;
        int style, unit;
        DWORD text, bk;
    } cases[] = {
        {src, kApplyFace, L"Arial", 9.0f, 3, kUnitPoint, 0xFF000000, 0},
        {src, kApplySize | kApplyTextColor, L"宋体", 14.0f, 3, kUnitPoint, 0xFFFF0000, 0},
        {src, kApplyStyleSet, L"宋体", 9.0f, 7, kUnitPoint, 0xFF000000, 0},
        {plain, kApplyStyleSet, L"宋体", 9.0f, 0, kUnitPoint, 0xFF000000, 0},  // a source style of 0 clears all
        {src, kApplyStyleClear, L"宋体", 9.0f, 1, kUnitPoint, 0xFF000000, 0},
        {src, kApplyStyleSet | kApplyStyleClear, L"宋体", 9.0f, 1, kUnitPoint, 0xFF000000, 0},  // clear wins
        {src, kApplyUnit | kApplyBkColor, L"宋体", 9.0f, 3, kUnitPixel, 0xFF000000, 0x80FFFF00},
        {src, kApplyAll, L"Arial", 14.0f, 7, kUnitPixel, 0xFFFF0000, 0x80FFFF00},
    };
    for (const Case& c : cases) {
        TFormatChar* d = Table().Derive(base, c.source, c.flags);
        // The expected fields go through the same table, so one pointer comparison covers all six
        // of them and also shows that derived formats are interned.
        EXPECT_EQ(Table().GetOrCreate(c.face, c.size, c.style, c.unit, c.text, c.bk), d) << std::hex << c.flags;
    }
    // With a plain source (as clearing the formatting uses) the copy flags give the source itself.
    EXPECT_EQ(plain, Table().Derive(base, plain, kApplyAll));
}

TEST(FormatCharTest, FontCheckReplacesFacesThatLackTheCharacter) {
    // The faces come from the machine that runs the test. The expectations need Arial among the
    // ANSI faces and 宋体 among the GB2312 ones.
    std::set<std::wstring> ansi = Faces(ANSI_CHARSET), gb = Faces(GB2312_CHARSET);
    struct Case {
        wchar_t ch;
        const wchar_t* face;
        const wchar_t* expected;
    } cases[] = {
        {L'A', L"NoSuchFace", L"Arial"},
        {L'中', L"NoSuchFace", L"宋体"},
        {0xE9, L"NoSuchFace", L"宋体"},  // Latin-1 is looked up among the GB2312 faces
        {L'A', L"arial", L"Arial"},      // the sets compare exactly
    };
    for (const Case& c : cases) EXPECT_EQ(std::wstring(c.expected), Table().CheckFont(c.ch, c.face)) << c.face;

    // One face is enough, hence the break. If the machine has no face of this kind, the loop
    // checks nothing and the test still passes.
    for (const std::wstring& face : ansi) {
        if (gb.count(face)) continue;  // a face of the ANSI set only
        EXPECT_EQ(face, Table().CheckFont(L'A', face));
        EXPECT_EQ(std::wstring(L"宋体"), Table().CheckFont(L'中', face));
        EXPECT_EQ(std::wstring(L"宋体"), Table().CheckFont(0xE9, face));
        break;
    }
    for (const std::wstring& face : gb) {
        if (ansi.count(face)) continue;  // a face of the GB2312 set only
        EXPECT_EQ(std::wstring(L"Arial"), Table().CheckFont(L'A', face));
        EXPECT_EQ(face, Table().CheckFont(L'中', face));
        break;
    }
    // Get runs the font check before it looks the format up, so the format carries the replacement
    // face and not the one asked for.
    TFormatChar* f = Table().Get(L'A', L"NoSuchFace", 9.0f, 0, kUnitPoint, 0xFF000000, 0);
    EXPECT_EQ(std::wstring(L"Arial"), f->face);
}

TEST(FormatCharTest, MetricsComeFromTheRealFont) {
    raii::WindowDc dc(::GetDesktopWindow());
    int dpi = ::GetDeviceCaps(dc.get(), LOGPIXELSY);
    TFormatChar* nine = Table().GetOrCreate(L"宋体", 9.0f, 0, kUnitPoint, 0xFF000000, 0);
    TFormatChar* ten = Table().GetOrCreate(L"宋体", 10.0f, 0, kUnitPoint, 0xFF000000, 0);
    // Both sides are cut to whole pixels, so this holds at any resolution. At 96 dpi, 9 points are
    // 9 * 96 / 72 = 12 pixels and 10 points are 13.33, which the table cuts to 13.
    EXPECT_EQ(static_cast<int>(dpi * 9.0 / 72.0), static_cast<int>(nine->pixelSize));
    if (dpi == 96) {
        EXPECT_EQ(12.0f, nine->pixelSize);
        EXPECT_EQ(13.0f, ten->pixelSize);
    }
    // A size in pixels is taken as it is, whatever the resolution.
    EXPECT_EQ(15.0f, Table().GetOrCreate(L"宋体", 15.0f, 0, kUnitPixel, 0xFF000000, 0)->pixelSize);

    // No font has the last name, so GDI picks a substitute, and the format must still get usable
    // metrics from it.
    for (const wchar_t* face : {L"宋体", L"Arial", L"NoSuchFace"}) {
        for (float size : {9.0f, 20.0f}) {
            TFormatChar* f = Table().GetOrCreate(face, size, 0, kUnitPoint, 0xFF000000, 0);
            // A lower bound that grows with the font: at 96 dpi a 9-point format must be higher
            // than 7 + 12 / 2 = 13 pixels.
            EXPECT_GT(f->lineHeight, 7 + f->pixelSize / 2) << face << " " << size;
            EXPECT_GT(f->ascent, 0) << face;
            EXPECT_GE(f->descent, 3) << face;
            EXPECT_LT(f->ascent, f->lineHeight) << face;
        }
    }
    EXPECT_GT(Table().GetOrCreate(L"宋体", 20.0f, 0, kUnitPoint, 0xFF000000, 0)->lineHeight, nine->lineHeight);
}
