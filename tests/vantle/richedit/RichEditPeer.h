// The system's rich-edit control (riched20) in the test process: a standard reader and writer of RTF
// to check the editor's files against.
#pragma once
#include <windows.h>
#include <richedit.h>

#include <algorithm>
#include <string>

#include "Raii.h"

class RichEditPeer {
public:
    RichEditPeer()
        : lib_(::LoadLibraryW(L"riched20.dll")),
          edit_(lib_ ? ::CreateWindowExW(0, L"RichEdit20W", L"", WS_POPUP | ES_MULTILINE, 0, 0, 400, 300, nullptr,
                                         nullptr, ::GetModuleHandleW(nullptr), nullptr)
                     : nullptr) {}
    explicit operator bool() const { return static_cast<bool>(edit_); }
    HWND hwnd() const { return edit_.get(); }

    // Streams RTF in, replacing the content; the stream's error code (0 when read).
    DWORD StreamIn(const std::string& rtf) {
        Cursor source{&rtf, 0};
        EDITSTREAM stream = {};
        stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
        stream.pfnCallback = ReadChunk;
        ::SendMessageW(hwnd(), EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
        return stream.dwError;
    }
    // The content as the control writes it in `format` (SF_RTF: its RTF file).
    std::string StreamOut(WPARAM format = SF_RTF) {
        std::string out;
        EDITSTREAM stream = {};
        stream.dwCookie = reinterpret_cast<DWORD_PTR>(&out);
        stream.pfnCallback = WriteChunk;
        ::SendMessageW(hwnd(), EM_STREAMOUT, format, reinterpret_cast<LPARAM>(&stream));
        return out;
    }
    // The text, paragraph breaks as CR whether the control gives CR or CR LF.
    std::wstring Text() const {
        int length = static_cast<int>(::SendMessageW(hwnd(), WM_GETTEXTLENGTH, 0, 0));
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        ::SendMessageW(hwnd(), WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
        text.resize(wcslen(text.c_str()));
        text.erase(std::remove(text.begin(), text.end(), L'\n'), text.end());
        return text;
    }

private:
    struct Cursor {
        const std::string* bytes;
        size_t pos;
    };
    static DWORD CALLBACK ReadChunk(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read) {
        Cursor* c = reinterpret_cast<Cursor*>(cookie);
        size_t n = std::min(static_cast<size_t>(size), c->bytes->size() - c->pos);
        std::copy(c->bytes->begin() + c->pos, c->bytes->begin() + c->pos + n, buffer);
        c->pos += n;
        *read = static_cast<LONG>(n);
        return 0;
    }
    static DWORD CALLBACK WriteChunk(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* written) {
        reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
        *written = size;
        return 0;
    }

    raii::Module lib_;
    raii::Window edit_;
};
