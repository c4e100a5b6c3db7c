/*
 * Maps picture kinds between file extensions, RTF control words and data signatures, and decodes
 * hexadecimal picture data. Signatures are compared on the hexadecimal text itself, two digits to
 * a byte, so offsets and lengths are counted in digits. The functions share no state, and an empty
 * string is the answer for an unknown kind.
 */
#include "RtfFormat.h"

#include <cwctype>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether the digits from `at` on begin with the lower-case prefix (any case in the data).
bool StartsWithHex(const std::string& hex, const char* prefix, size_t at = 0) {
    for (size_t i = 0; prefix[i]; ++i) {
        // Data that ends before the prefix does is no match, so short or empty input is handled
        // without a length check by the caller.
        if (at + i >= hex.size() ||
            std::towlower(static_cast<unsigned char>(hex[at + i])) != static_cast<unsigned char>(prefix[i]))
            return false;
    }
    return true;
}

}  // namespace

std::string RtfPictureTypeForExtension(const std::wstring& extension) {
    std::wstring e;
    for (wchar_t c : extension) e += static_cast<wchar_t>(std::towlower(c));
    if (e == L"png") return "pngblip";
    if (e == L"jpg") return "jpegblip";
    if (e == L"gif") return "gifblip";
    // The spelling must stay equal to the reader's keyword table and to
    // RtfExtensionForPictureType, which compare it letter by letter.
    if (e == L"bmp") return "bmpblib";
    if (e == L"emf") return "emfblip";
    if (e == L"wmf") return "wmetafile8";
    return std::string();
}

std::string RtfPictureTypeForData(const std::string& hex) {
    if (StartsWithHex(hex, "89504e470d0a1a0a")) return "pngblip";
    if (StartsWithHex(hex, "ffd8ff")) return "jpegblip";
    if (StartsWithHex(hex, "47494638")) return "gifblip";
    if (StartsWithHex(hex, "424d")) return "bmpblib";
    // An enhanced metafile starts with record type 1 and carries " EMF" at byte 40.
    if (StartsWithHex(hex, "01000000") && hex.size() >= 88 && StartsWithHex(hex, "20454d46", 80))
        return "emfblip";
    // A Windows metafile: its placeable header's key, or its own header (type 1 or 2, nine words
    // long, version 1 or 3).
    if (RtfPlaceableHeaderDigits(hex) > 0) return "wmetafile8";
    // Words are stored low byte first, so the version at digit 8 (byte 4) reads "0001" for 0x0100
    // and "0003" for 0x0300.
    if ((StartsWithHex(hex, "01000900") || StartsWithHex(hex, "02000900")) &&
        (StartsWithHex(hex, "0001", 8) || StartsWithHex(hex, "0003", 8)))
        return "wmetafile8";
    return std::string();
}

size_t RtfPlaceableHeaderDigits(const std::string& hex) {
    // The header is 22 bytes, hence 44 digits; the size must exceed that, so a header with nothing
    // behind it gives 0.
    return hex.size() > 44 && StartsWithHex(hex, "d7cdc69a") ? 44 : 0;
}

std::wstring RtfExtensionForPictureType(const std::string& type) {
    if (type == "pngblip") return L"png";
    if (type == "jpegblip") return L"jpg";
    if (type == "emfblip") return L"emf";
    if (type == "wmetafile8") return L"wmf";
    if (type == "gifblip") return L"gif";
    if (type == "bmpblib") return L"bmp";
    return std::wstring();
}

std::string RtfHexToBytes(const std::string& hex) {
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int hi = HexValue(hex[i]);
        if (hi < 0) {
            out += '\0';
            continue;
        }
        int lo = HexValue(hex[i + 1]);
        // A bad second digit leaves the first as the whole value: "4a" gives 0x4A, but "4g" gives
        // 0x04.
        out += static_cast<char>(lo < 0 ? hi : hi * 16 + lo);
    }
    return out;
}
