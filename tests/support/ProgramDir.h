// Files of the build's program folder, named as Wine sees them (the Unix path on drive Z:).
#pragma once
#include <string>

inline std::wstring ProgramDirFile(const std::wstring& name) {
    std::string unix = PENWELL_PROGRAM_DIR;
    std::wstring path = L"Z:";
    for (char c : unix) path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    if (path.back() != L'\\') path += L'\\';
    return path + name;
}
