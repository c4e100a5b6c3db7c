/*
 * Turns RTF bytes into runs (text, paragraph ends, pictures), paragraph settings, fonts and
 * colours. Parse walks the bytes once: control words go through ParseKeyword and TranslateKeyword,
 * text through ParseChar, TextByte and EmitChar into pending_. FlushRun closes the pending text as
 * a run under the format in force, so it has to come before a change of format or destination.
 * Groups save and restore the destination on a stack, and EndGroup turns a finished font entry or
 * picture into a result. ResolveFormat looks numbers up in the font and colour lists, so it needs
 * a finished parse.
 */
#include "RtfReader.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "CodePage.h"
#include "FileIo.h"

namespace {

// The kind decides how TranslateKeyword acts: kChar yields a character, kDest and kSkipDest
// redirect or drop the group's content, kChannel builds a colour, kOwn goes to ApplyOwnKeyword.
// kIgnored words do nothing, but being known they do not make a starred group skipped.
enum Kind { kChar, kDest, kSkipDest, kSpecial, kIgnored, kChannel, kOwn };

// Indices of the special, channel and dialect keywords.
enum Index {
    kBin, kStar, kHex,
    kAlpha, kRed, kGreen, kBlue,
    kB, kI, kU, kPar, kStrike, kUl, kUlNone, kF, kCf, kFs, kSl, kSlMult, kPicW, kPicH, kPicWGoal, kPicHGoal,
    kInitCx, kInitCy, kPixelFormat, kWmetafile, kBmpBlib, kPngBlip, kGifBlip, kJpegBlip, kHighlight, kRowPic,
    kPicon, kUc, kEmfBlip,
    kFontTbl, kPict, kEecnpts, kOther,
};

// The largest int, so that a clamped number can be cast to int without loss.
constexpr long long kMaxNumber = 0x7FFFFFFF;
constexpr size_t kMaxWordLetters = 31;

bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Second byte of a double-byte character in code page 936.
bool IsTrailByte(int b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// b must be given in lower case, since only a is folded, and only its ASCII letters.
bool EqualsNoCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

}  // namespace

namespace {

// Searched in order, case-sensitive.
const struct Entry {
    const char* word;
    int defaultValue;
    bool useDefault;
    Kind kind;
    // For kChar this is the code of the character itself; for the other kinds it is a value of
    // Index.
    int index;
} kKeywords[] = {
    {"tab", 0, false, kChar, 9},
    {"ldblquote", 0, false, kChar, 34},
    {"rdblquote", 0, false, kChar, 34},
    {"{", 0, false, kChar, 123},
    {"}", 0, false, kChar, 125},
    {"\\", 0, false, kChar, 92},
    {"", 0, false, kChar, 10},
    {"", 0, false, kChar, 10},
    {"fonttbl", 0, false, kDest, kFontTbl},
    {"pict", 0, false, kDest, kPict},
    {"eecnpts", 0, false, kDest, kEecnpts},
    {"author", 0, false, kSkipDest, kOther},
    {"buptim", 0, false, kSkipDest, kOther},
    {"colortbl", 0, false, kSkipDest, kOther},
    {"comment", 0, false, kSkipDest, kOther},
    {"creatim", 0, false, kSkipDest, kOther},
    {"doccomm", 0, false, kSkipDest, kOther},
    {"footer", 0, false, kSkipDest, kOther},
    {"footerf", 0, false, kSkipDest, kOther},
    {"footerl", 0, false, kSkipDest, kOther},
    {"footerr", 0, false, kSkipDest, kOther},
    {"footnote", 0, false, kSkipDest, kOther},
    {"ftncn", 0, false, kSkipDest, kOther},
    {"ftnsep", 0, false, kSkipDest, kOther},
    {"ftnsepc", 0, false, kSkipDest, kOther},
    {"header", 0, false, kSkipDest, kOther},
    {"headerf", 0, false, kSkipDest, kOther},
    {"headerl", 0, false, kSkipDest, kOther},
    {"headerr", 0, false, kSkipDest, kOther},
    {"info", 0, false, kSkipDest, kOther},
    {"keywords", 0, false, kSkipDest, kOther},
    {"operator", 0, false, kSkipDest, kOther},
    {"printim", 0, false, kSkipDest, kOther},
    {"private1", 0, false, kSkipDest, kOther},
    {"revtim", 0, false, kSkipDest, kOther},
    {"rxe", 0, false, kSkipDest, kOther},
    {"stylesheet", 0, false, kSkipDest, kOther},
    {"subject", 0, false, kSkipDest, kOther},
    {"tc", 0, false, kSkipDest, kOther},
    {"title", 0, false, kSkipDest, kOther},
    {"txe", 0, false, kSkipDest, kOther},
    {"xe", 0, false, kSkipDest, kOther},
    {"bin", 0, false, kSpecial, kBin},
    {"*", 0, false, kSpecial, kStar},
    {"'", 0, false, kSpecial, kHex},
    {"li", 0, false, kIgnored, kOther},
    {"ri", 0, false, kIgnored, kOther},
    {"fi", 0, false, kIgnored, kOther},
    {"cols", 1, false, kIgnored, kOther},
    {"sbknone", 0, true, kIgnored, kOther},
    {"sbkcol", 0, true, kIgnored, kOther},
    {"sbkeven", 0, true, kIgnored, kOther},
    {"sbkodd", 0, true, kIgnored, kOther},
    {"sbkpage", 0, true, kIgnored, kOther},
    {"pgnx", 0, false, kIgnored, kOther},
    {"pgny", 0, false, kIgnored, kOther},
    {"pgndec", 0, true, kIgnored, kOther},
    {"pgnucrm", 0, true, kIgnored, kOther},
    {"pgnlcrm", 0, true, kIgnored, kOther},
    {"pgnucltr", 0, true, kIgnored, kOther},
    {"pgnlcltr", 0, true, kIgnored, kOther},
    {"qc", 0, true, kIgnored, kOther},
    {"ql", 0, true, kIgnored, kOther},
    {"qr", 0, true, kIgnored, kOther},
    {"qj", 0, true, kIgnored, kOther},
    {"paperw", 12240, false, kIgnored, kOther},
    {"paperh", 15480, false, kIgnored, kOther},
    {"margl", 1800, false, kIgnored, kOther},
    {"margr", 1800, false, kIgnored, kOther},
    {"margt", 1440, false, kIgnored, kOther},
    {"margb", 1440, false, kIgnored, kOther},
    {"pgnstart", 1, true, kIgnored, kOther},
    {"facingp", 1, true, kIgnored, kOther},
    {"landscape", 1, true, kIgnored, kOther},
    {"alpha", 0, false, kChannel, kAlpha},
    {"red", 0, false, kChannel, kRed},
    {"green", 0, false, kChannel, kGreen},
    {"blue", 0, false, kChannel, kBlue},
    {"b", 1, false, kOwn, kB},
    {"i", 1, false, kOwn, kI},
    {"u", 1, false, kOwn, kU},
    {"par", 0, false, kOwn, kPar},
    {"strike", 1, false, kOwn, kStrike},
    {"ul", 1, false, kOwn, kUl},
    {"ulnone", 0, false, kOwn, kUlNone},
    {"f", 0, false, kOwn, kF},
    {"cf", 0, false, kOwn, kCf},
    {"fs", 0, false, kOwn, kFs},
    {"sl", 0, false, kOwn, kSl},
    {"slmult", 0, false, kOwn, kSlMult},
    {"picw", 0, false, kOwn, kPicW},
    {"pich", 0, false, kOwn, kPicH},
    {"picwgoal", 0, false, kOwn, kPicWGoal},
    {"pichgoal", 0, false, kOwn, kPicHGoal},
    {"initcx", 0, false, kOwn, kInitCx},
    {"initcy", 0, false, kOwn, kInitCy},
    {"pixelformat", 0, false, kOwn, kPixelFormat},
    {"wmetafile", 0, false, kOwn, kWmetafile},
    {"bmpblib", 0, false, kOwn, kBmpBlib},
    {"pngblip", 0, false, kOwn, kPngBlip},
    {"gifblip", 0, false, kOwn, kGifBlip},
    {"jpegblip", 0, false, kOwn, kJpegBlip},
    {"highlight", 0, false, kOwn, kHighlight},
    {"rowpic", 0, false, kOwn, kRowPic},
    {"picon", 0, false, kOwn, kPicon},
    {"uc", 1, false, kOwn, kUc},
    {"emfblip", 0, false, kOwn, kEmfBlip},
};

// The table's first entry of each word, looked up by hashing.
const Entry* FindKeyword(const std::string& word) {
    // The map is built on the first call and kept. Its pointers stay valid because the table is
    // constant and static.
    static const std::unordered_map<std::string, const Entry*> index = [] {
        std::unordered_map<std::string, const Entry*> map;
        // emplace leaves an existing key alone, which is what makes the earlier of two equal words
        // win.
        for (const Entry& e : kKeywords) map.emplace(e.word, &e);
        return map;
    }();
    auto it = index.find(word);
    return it == index.end() ? nullptr : it->second;
}

}  // namespace

int CRtfReader::ParseFile(const std::wstring& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        // Results of an earlier parse are dropped here too, so a failed open never leaves the
        // previous file's runs behind.
        Reset();
        return kRtfCannotOpen;
    }
    return ParseBytes(bytes);
}

int CRtfReader::ParseBytes(const std::string& bytes) {
    // Reset replaces the whole object, data_ included, so it has to come before data_ is set.
    Reset();
    data_ = &bytes;
    int rc = Parse();
    // data_ points at the caller's string, which need not outlive this call, so the pointer is not
    // kept. After an error, the results gathered up to that point remain.
    data_ = nullptr;
    return rc;
}

void CRtfReader::Reset() {
    *this = CRtfReader();
}

// Text outside every group belongs to no document and is dropped, hence the depth test for the
// normal destination.
bool CRtfReader::InTextDestination() const {
    return (dest_ == kDestNormal && depth_ > 0) || dest_ == kDestFontTable;
}

int CRtfReader::Parse() {
    const std::string& d = *data_;
    while (pos_ < d.size()) {
        unsigned char c = static_cast<unsigned char>(d[pos_++]);
        // Binary data is taken before the switch, because its bytes may equal braces, backslashes
        // or line ends and must not be read as syntax.
        if (input_ == kInBinary) {
            ParseChar(c);
            continue;
        }
        int rc = kRtfOk;
        switch (c) {
        case '\r':
        case '\n':
            break;
        case '{':
            // The text before the brace is closed as a run first, while its destination and format
            // are still in force.
            FlushRun();
            rc = PushState();
            break;
        case '}': {
            FlushRun();
            // EndGroup runs after PopState has lowered depth_, yet must compare with the depth of
            // the group being closed, so that depth is kept here.
            int before = depth_;
            rc = PopState();
            if (rc == kRtfOk) EndGroup(before);
            break;
        }
        case '\\':
            rc = ParseKeyword();
            break;
        default:
            if (input_ == kInNormal) {
                ParseChar(c);
            } else {
                int v = HexValue(c);
                if (v < 0) return kRtfBadHex;
                // The two digits arrive in separate turns of the loop: for \'cb the first stores
                // 12, the second gives 12 * 16 + 11 = 0xCB and returns the input to normal.
                if (hexDigits_ == 0) {
                    hexValue_ = v;
                    hexDigits_ = 1;
                } else {
                    hexDigits_ = 0;
                    input_ = kInNormal;
                    ParseChar(static_cast<unsigned char>(hexValue_ * 16 + v));
                }
            }
            break;
        }
        if (rc != kRtfOk) return rc;
    }
    FlushRun();
    if (depth_ > 0) return kRtfEndInGroup;
    if (depth_ < 0) return kRtfUnbalanced;
    // Each \par stores the settings of the paragraph it ends; the last paragraph has no \par, so
    // it is stored here. Input with n of them gives n + 1 entries.
    paragraphs_.push_back(para_);
    return kRtfOk;
}

int CRtfReader::PushState() {
    if (depth_ >= kMaxGroupDepth) return kRtfGroupTooDeep;
    stack_.push_back(Saved{dest_, input_, unicodeCount_});
    ++depth_;
    input_ = kInNormal;
    return kRtfOk;
}

int CRtfReader::PopState() {
    if (stack_.empty()) return kRtfUnbalanced;
    // s refers to the top of the stack, so its fields have to be copied out before pop_back
    // destroys it.
    const Saved& s = stack_.back();
    dest_ = s.dest;
    input_ = s.input;
    unicodeCount_ = s.unicodeSkip;
    stack_.pop_back();
    --depth_;
    unicodeSkip_ = 0;
    return kRtfOk;
}

void CRtfReader::EndGroup(int depthBefore) {
    // named_ is the table or picture being read, and namedDepth_ the depth at which it was opened;
    // only a brace closing that very depth ends it.
    bool closesNamed = !named_.empty() && namedDepth_ == depthBefore;
    // A font is stored at any closing brace inside the table, so both {\fonttbl{\f0 A;}{\f1 B;}}
    // and a lone {\fonttbl\f0 A;} work. After nested entries the name is empty at the table's own
    // brace, and nothing is added twice.
    if (EqualsNoCase(named_, "fonttbl") && !fontName_.empty()) {
        fonts_.push_back(fontName_);
        // fonts_ and fontNumbers_ grow together, so equal indices describe the same font;
        // ResolveFormat relies on it. An entry without \f gets -1.
        fontNumbers_.push_back(fontNumber_);
        fontNumber_ = -1;
    } else if (EqualsNoCase(named_, "pict") && closesNamed) {
        // Only the picture's own group ends it: groups nested inside (\*\blipuid ...) do not.
        if (!pictureHex_.empty()) {
            TRtfRun r;
            r.paragraph = paragraph_;
            r.format = format_;
            r.pictureType = pictureType_;
            r.pictureHex = pictureHex_;
            r.goalWidth = goalWidth_;
            r.goalHeight = goalHeight_;
            r.iconParagraph = iconParagraph_;
            r.rawWidth = rawWidth_;
            r.rawHeight = rawHeight_;
            r.picWidth = picWidth_;
            r.picHeight = picHeight_;
            runs_.push_back(std::move(r));
        }
        pictureType_.clear();
        pictureHex_.clear();
        iconParagraph_ = -1;
    }
    if (closesNamed) named_.clear();
    fontName_.clear();
}

int CRtfReader::ParseKeyword() {
    const std::string& d = *data_;
    if (pos_ >= d.size()) return kRtfEndInKeyword;
    int c = static_cast<unsigned char>(d[pos_++]);
    std::string word;
    bool overlong = false;
    bool negative = false;
    bool hasNumber = false;
    long long number = 0;
    if (!IsLetter(c)) {
        // A control symbol is one character long and takes no number, and no space after it is
        // consumed.
        if (c != 0) word.assign(1, static_cast<char>(c));  // a zero byte gives the empty keyword
    } else {
        while (IsLetter(c)) {
            if (word.size() < kMaxWordLetters)
                word += static_cast<char>(c);
            else
                overlong = true;
            // A control word is complete only once a byte after it has been seen, so input that
            // ends right behind one is an error.
            if (pos_ >= d.size()) return kRtfEndInKeyword;
            c = static_cast<unsigned char>(d[pos_++]);
        }
        if (c == '-') {
            negative = true;
            if (pos_ >= d.size()) return kRtfEndInKeyword;
            c = static_cast<unsigned char>(d[pos_++]);
        }
        while (IsDigit(c)) {
            hasNumber = true;
            // At the limit, number * 10 + 9 still fits a long long, so the product is formed
            // before it is cut back.
            number = std::min(number * 10 + (c - '0'), kMaxNumber);  // clamped, never overflows
            if (pos_ >= d.size()) return kRtfEndInKeyword;
            c = static_cast<unsigned char>(d[pos_++]);
        }
        // One space after the word belongs to it and is swallowed; any other byte is given back.
        // "\b1 x" leaves "x", while "\par\b" leaves "\b".
        if (c != ' ') --pos_;
    }

    // A word of more than 31 letters is treated as unknown, since its stored part could equal a
    // different, shorter word.
    const Entry* e = overlong ? nullptr : FindKeyword(word);
    // Text continues through hexadecimal escapes and escaped characters, so that the two bytes of a
    // double-byte character stay together; every other control word ends the pending run first.
    const int kind = e ? e->kind : -1;
    const int index = e ? e->index : -1;
    bool textWord = kind == kChar || (kind == kSpecial && index == kHex);
    if (kind == kOwn && index == kU) {
        FlushLead();
    } else if (!textWord && !(kind == kOwn && index == kUc)) {
        FlushRun();
    }
    if (!textWord) unicodeSkip_ = 0;

    // Destinations inside a skipped group are not named: their end must not add anything.
    if (dest_ != kDestSkip && (EqualsNoCase(word, "fonttbl") || EqualsNoCase(word, "colortbl") || EqualsNoCase(word, "pict"))) {
        named_ = word;
        namedDepth_ = depth_;
        if (EqualsNoCase(word, "pict")) {
            pictureHex_.clear();
            pictureType_.clear();
            // Sizes are cleared so that a picture that names none does not take over those of the
            // one before. iconParagraph_ is left alone, so \rowpic or \picon may stand in front of
            // \pict.
            goalWidth_ = goalHeight_ = rawWidth_ = rawHeight_ = picWidth_ = picHeight_ = 0;
        }
    }
    return TranslateKeyword(kind, index, number, hasNumber, negative);
}

int CRtfReader::TranslateKeyword(int kind, int index, long long number, bool hasNumber, bool negative) {
    if (kind < 0) {
        // This is the meaning of \*: a destination that is not known is skipped to the end of its
        // group, while an unknown word without the star is merely ignored.
        if (starPending_) dest_ = kDestSkip;
        starPending_ = false;
        return kRtfOk;
    }
    starPending_ = false;
    // Without a number n is -1, which differs from 0: \b therefore switches bold on and \b0
    // switches it off.
    int n = hasNumber ? static_cast<int>(number) : -1;
    switch (kind) {
    case kChar:
        ParseChar(static_cast<unsigned char>(index));
        break;
    case kDest:
        // A skipped group stays skipped: a destination word nested in it must not bring its
        // content back.
        if (dest_ != kDestSkip) {
            if (index == kFontTbl)
                dest_ = kDestFontTable;
            else if (index == kPict)
                dest_ = kDestPicture;
            else
                dest_ = kDestOwn;
        }
        break;
    case kSkipDest:
        dest_ = kDestSkip;
        break;
    case kSpecial:
        if (index == kBin) {
            // \bin without a positive count has no data: it must not turn the rest of the file into data.
            if (hasNumber && number > 0 && !negative) {
                input_ = kInBinary;
                // The count starts with the byte after the keyword's delimiter; ParseChar counts
                // it down and returns to normal input after the last one.
                binaryLeft_ = number;
            }
        } else if (dest_ != kDestSkip) {
            if (index == kHex) {
                input_ = kInHex;
                hexDigits_ = 0;
            } else {
                starPending_ = true;
            }
        }
        break;
    case kIgnored:
        break;
    case kChannel: {
        // Values above 255 are held to 255, so 300 gives 255, and a missing number gives 0.
        int v = static_cast<int>(std::min<long long>(hasNumber ? number : 0, 255));
        if (index == kAlpha) channels_.alpha = v;
        if (index == kRed) channels_.red = v;
        if (index == kGreen) channels_.green = v;
        // Blue completes a colour: \red255\green0\blue0 stores one entry. Channels keep their
        // values between entries, so a colour without \alpha uses the last one set. Colours are
        // collected although the colour table's text is skipped, because channel words do not look
        // at the destination.
        if (index == kBlue) {
            channels_.blue = v;
            colors_.push_back(channels_);
        }
        break;
    }
    case kOwn:
        ApplyOwnKeyword(index, n, hasNumber, negative);
        break;
    }
    return kRtfOk;
}

void CRtfReader::ApplyOwnKeyword(int index, int n, bool hasNumber, bool negative) {
    switch (index) {
    case kB: format_.bold = n != 0; break;
    case kI: format_.italic = n != 0; break;
    case kStrike: format_.strike = n != 0; break;
    case kUl: format_.underline = n != 0; break;
    case kUlNone: format_.underline = false; break;
    case kF:
        format_.font = n;
        // Inside the font table \f announces the number of the entry being read; elsewhere it only
        // selects a font.
        if (dest_ == kDestFontTable) fontNumber_ = n;
        break;
    case kCf: format_.textColor = n; break;
    case kHighlight: format_.background = n; break;
    case kFs: format_.halfPoints = n; break;
    case kSl: para_.sl = n; break;
    case kSlMult: para_.slmult = n; break;
    // The file's word is "wmetafile8", which ParseKeyword splits into "wmetafile" and the number
    // 8; the stored name puts the digit back.
    case kWmetafile: pictureType_ = "wmetafile8"; break;
    case kBmpBlib: pictureType_ = "bmpblib"; break;
    case kPngBlip: pictureType_ = "pngblip"; break;
    case kGifBlip: pictureType_ = "gifblip"; break;
    case kJpegBlip: pictureType_ = "jpegblip"; break;
    case kEmfBlip: pictureType_ = "emfblip"; break;
    case kPicW: picWidth_ = n; break;
    case kPicH: picHeight_ = n; break;
    case kPicWGoal: goalWidth_ = n; break;
    case kPicHGoal: goalHeight_ = n; break;
    case kInitCx: rawWidth_ = n; break;
    case kInitCy: rawHeight_ = n; break;
    // \rowpic numbers its pictures 0, 1, 2 in order of appearance, while \picon names the
    // paragraph itself. Either mark holds for the next picture unless text or a \par comes
    // between.
    case kRowPic: iconParagraph_ = rowPicCounter_++; break;
    case kPicon: iconParagraph_ = n; break;
    case kUc: unicodeCount_ = hasNumber ? n : 1; break;
    case kU: {
        if (!hasNumber) break;
        // A signed 16-bit UTF-16 unit as RTF writes it; larger values are taken as code points.
        long long v = negative ? -static_cast<long long>(n) : n;
        // Units above 32767 are written as negative numbers: -10179 + 65536 = 55357, which is
        // 0xD83D.
        if (v < 0) v += 65536;
        if (v > 0 && InTextDestination()) {
            if (v > 0x10FFFF || v < 0) {
                EmitChar(L'?');
            } else if (v > 0xFFFF) {
                // Code points above 0xFFFF become a surrogate pair: 0x1F600 - 0x10000 = 0xF600,
                // whose upper bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
                v -= 0x10000;
                EmitChar(static_cast<wchar_t>(0xD800 + (v >> 10)));
                EmitChar(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
            } else {
                EmitChar(static_cast<wchar_t>(v));
            }
        }
        unicodeSkip_ = std::max(unicodeCount_, 0);
        break;
    }
    case kPar: {
        iconParagraph_ = -1;
        TRtfRun r;
        r.paragraph = paragraph_;
        r.format = format_;
        // The paragraph end is a run of its own and still belongs to the paragraph it closes, so
        // paragraph_ goes up only afterwards.
        r.text = L"\r";
        runs_.push_back(std::move(r));
        paragraphs_.push_back(para_);
        ++paragraph_;
        break;
    }
    default:  // pixelformat
        break;
    }
}

void CRtfReader::ParseChar(unsigned char byte) {
    bool binary = input_ == kInBinary;
    // The mode returns to normal on the last binary byte itself; the copy in binary still marks
    // that byte as data for the code below.
    if (binary && --binaryLeft_ <= 0) input_ = kInNormal;
    switch (dest_) {
    case kDestNormal:
        if (depth_ > 0) TextByte(byte);
        break;
    case kDestFontTable:
        TextByte(byte);
        break;
    case kDestPicture:
        // Binary picture data becomes hexadecimal digits like the rest; anything else that is no
        // digit (spaces between the digits) is not part of the data.
        if (binary) {
            static const char kHex[] = "0123456789abcdef";
            // Byte 0x1A becomes '1' and then 'a', so binary and hexadecimal pictures end up in the
            // same form.
            pictureHex_ += kHex[byte >> 4];
            pictureHex_ += kHex[byte & 15];
        } else if (HexValue(byte) >= 0) {
            pictureHex_ += static_cast<char>(byte);
        }
        break;
    case kDestOwn:
    case kDestSkip:
        break;
    }
}

// Bytes of text in code page 936: a lead byte waits for its trail byte; anything else is one character.
void CRtfReader::TextByte(unsigned char byte) {
    if (unicodeSkip_ > 0) {  // fallback of the last \u
        --unicodeSkip_;
        return;
    }
    if (lead_ >= 0) {
        // The bytes 0xCB 0xCE, escaped or not, make one character here. Were the lead converted
        // alone, both halves would be lost.
        if (IsTrailByte(byte)) {
            std::string pair{static_cast<char>(lead_), static_cast<char>(byte)};
            lead_ = -1;
            std::wstring w = CodePageToWide(pair, kRtfCodePage);
            EmitChar(w.size() == 1 ? w[0] : L'?');
            return;
        }
        // The byte cannot complete the pair, so the lead becomes '?' and the byte is then read
        // afresh: 0xCB followed by a space gives "? ".
        FlushLead();
    }
    if (byte < 0x80) {
        // The semicolon ends a font entry and is not part of the name.
        if (dest_ == kDestFontTable && byte == ';') return;
        EmitChar(static_cast<wchar_t>(byte));
        return;
    }
    if (::IsDBCSLeadByteEx(kRtfCodePage, byte)) {
        lead_ = byte;
        return;
    }
    std::wstring w = CodePageToWide(std::string(1, static_cast<char>(byte)), kRtfCodePage);
    // A conversion that does not yield exactly one unit is replaced by '?', so that a source
    // character is never dropped without a trace.
    EmitChar(w.size() == 1 ? w[0] : L'?');
}

void CRtfReader::EmitChar(wchar_t c) {
    if (dest_ == kDestFontTable)
        fontName_ += c;
    else if (dest_ == kDestNormal && depth_ > 0)
        pending_ += c;
}

void CRtfReader::FlushLead() {
    if (lead_ < 0) return;
    // lead_ is cleared before the '?' goes out, so the same byte cannot be reported twice.
    lead_ = -1;
    EmitChar(L'?');
}

void CRtfReader::FlushRun() {
    FlushLead();
    if (pending_.empty()) return;
    TRtfRun r;
    r.paragraph = paragraph_;
    r.format = format_;
    // A moved-from string has an unspecified value, so pending_ is cleared explicitly before new
    // text is added to it.
    r.text = std::move(pending_);
    pending_.clear();
    runs_.push_back(std::move(r));
    // Text has come between an icon mark and any later picture, so the mark no longer applies.
    iconParagraph_ = -1;
}

TRtfCharFormat CRtfReader::ResolveFormat(const TRtfRunFormat& f) const {
    TRtfCharFormat out;
    // A file that names no size (or size 0) means the standard 12 points, never invisible text.
    out.size = f.halfPoints > 0 ? static_cast<float>(std::max(1, f.halfPoints / 2)) : 12.0f;
    if (!fonts_.empty() && f.font >= 0) {
        // Fonts are found by their declared number first, since a table may skip numbers: with
        // entries 0 and 2, \f2 is index 1. A number not declared serves as an index held to the
        // last font, so \f7 also gives index 1. With no fonts or no \f, the default face stays.
        auto named = std::find(fontNumbers_.begin(), fontNumbers_.end(), f.font);
        size_t i = named != fontNumbers_.end() ? static_cast<size_t>(named - fontNumbers_.begin())
                                               : std::min<size_t>(static_cast<size_t>(f.font), fonts_.size() - 1);
        out.face = fonts_[i];
    }
    out.style = (f.bold ? kRtfBold : 0) | (f.italic ? kRtfItalic : 0) | (f.underline ? kRtfUnderline : 0) |
                (f.strike ? kRtfStrike : 0);
    // Colour number 0 is black, number k the file's k-th colour (the last one when k is too large).
    auto color = [this](int number) -> uint32_t {
        if (number == 0 || colors_.empty()) return 0xFF000000;
        // number is above 0 here, which keeps the subtraction from wrapping. With three colours, 2
        // gives index 1 and 9 gives index 2.
        size_t i = std::min<size_t>(static_cast<size_t>(number), colors_.size()) - 1;
        return colors_[i].Argb();
    };
    out.textColor = f.textColor >= 0 ? color(f.textColor) : 0xFF000000;
    // Number 0 means black for text but no background here, so the two are tested differently.
    out.background = f.background <= 0 ? 0 : color(f.background);
    return out;
}
