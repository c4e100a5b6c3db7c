/*
 * Reads and writes whole files in pieces, queries their presence and size, and copies a module's
 * resource to disk through WriteWholeFile. Failures are reported by the return value alone.
 */
#include "FileIo.h"

#include <windows.h>

#include "Raii.h"

bool ReadWholeFile(const std::wstring& path, std::string& out) {
    out.clear();
    // Sharing for writing lets a file be read while another handle has it open for writing.
    raii::File f(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return false;
    LARGE_INTEGER size;
    // Files above 2,147,483,647 bytes are refused before any memory is taken for them.
    if (!::GetFileSizeEx(f.get(), &size) || size.QuadPart < 0 || size.QuadPart > 0x7FFFFFFF) return false;
    out.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < out.size()) {
        // Pieces of at most 16 MB keep each request within the DWORD that ReadFile takes.
        DWORD chunk = static_cast<DWORD>(out.size() - done > 0x1000000 ? 0x1000000 : out.size() - done);
        DWORD got = 0;
        // A read of 0 bytes means the file ended before the measured size; without this test the
        // loop would never finish. The partial content is dropped, so a false result leaves out
        // empty.
        if (!::ReadFile(f.get(), &out[done], chunk, &got, nullptr) || got == 0) {
            out.clear();
            return false;
        }
        done += got;
    }
    return true;
}

bool WriteWholeFile(const std::wstring& path, const void* data, size_t size) {
    // No sharing is granted, so others cannot open the file until the write is over. With size 0
    // the loop is skipped and an empty file remains.
    raii::File f(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return false;
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        DWORD chunk = static_cast<DWORD>(size - done > 0x1000000 ? 0x1000000 : size - done);
        DWORD put = 0;
        if (!::WriteFile(f.get(), p + done, chunk, &put, nullptr) || put == 0) return false;
        done += put;
    }
    return true;
}

bool FileExists(const std::wstring& path) {
    DWORD attr = ::GetFileAttributesW(path.c_str());
    // A folder has attributes too, so it must be ruled out separately.
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

long long FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool WriteResourceFile(void* module, unsigned id, const wchar_t* type, const std::wstring& path) {
    HMODULE m = static_cast<HMODULE>(module);
    HRSRC found = ::FindResourceW(m, MAKEINTRESOURCEW(id), type);
    HGLOBAL data = found ? ::LoadResource(m, found) : nullptr;
    const void* bytes = data ? ::LockResource(data) : nullptr;
    const DWORD size = found ? ::SizeofResource(m, found) : 0;
    // A failure in any step above ends up here as a null pointer or a zero size, before the target
    // file is touched.
    if (!bytes || size == 0) return false;
    return WriteWholeFile(path, bytes, size);
}
