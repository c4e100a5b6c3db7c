/*
 * Gives page items temporary files that delete themselves, pictures decoded from memory, and
 * tolerant readings of stored text and geometry. A picture's bytes go from disk into a global
 * memory block, and a stream over that block feeds GDI+. Unusable stored values are replaced or
 * clamped without a report, while a picture that fails to load comes back as null.
 */
#include "PageFiles.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <cwctype>

#include "AppFiles.h"
#include "FileIo.h"
#include "GdiplusUtils.h"
#include "Raii.h"

namespace {

// Items stay within this many pixels of the page's origin; larger values come only from damaged rows.
constexpr int kFarLimit = 16000;

}  // namespace

// Clearing the path makes a later call, the destructor's included, do nothing; a failed deletion
// is not retried.
void ScopedFile::Remove() {
    if (!path_.empty()) ::DeleteFileW(path_.c_str());
    path_.clear();
}

bool SameTextNoCase(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

// Compared before removing, because a path that differs only in letter case would otherwise delete
// the very file about to be held.
void ScopedFile::Reset(std::wstring path) {
    if (!SameTextNoCase(path, path_)) Remove();
    path_ = std::move(path);
}

std::wstring MakeTempPath(const std::wstring& folder, const std::wstring& prefix, const std::wstring& extension) {
    return folder + MakeUniqueFileName(prefix, folder, L"", extension);
}

std::unique_ptr<Gdiplus::Image> LoadImageDetached(const std::wstring& path) {
    std::string bytes;
    if (!EnsureGdiplus() || !ReadWholeFile(path, bytes) || bytes.empty()) return nullptr;
    raii::Global memory(::GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
    if (!memory) return nullptr;
    {
        raii::GlobalLock lock(memory.get());
        if (!lock.get()) return nullptr;
        std::copy(bytes.begin(), bytes.end(), static_cast<char*>(lock.get()));
    }
    // The stream owns the memory and the image holds the stream for as long as it lives.
    raii::Com<IStream> stream;
    if (FAILED(::CreateStreamOnHGlobal(memory.get(), TRUE, stream.put()))) return nullptr;
    // The stream, created with TRUE, now frees the block on its last release; a guard still owning
    // it would free it twice.
    memory.release();
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream.get()));
    if (!image || image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0 || image->GetHeight() == 0)
        return nullptr;
    return image;
}

bool LoadsAsImage(const std::wstring& path) { return LoadImageDetached(path) != nullptr; }

bool IsImageExt(const std::wstring& ext) {
    static const wchar_t* const kKnown[] = {L".png", L".jpg", L".jpeg", L".bmp", L".gif"};
    for (const wchar_t* known : kKnown)
        if (SameTextNoCase(ext, known)) return true;
    return false;
}

std::wstring SafeImageExt(const std::wstring& stored) { return IsImageExt(stored) ? stored : L".png"; }

int StoredInt(const std::wstring& text) {
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    long long v = std::wcstoll(begin, &end, 10);
    if (end == begin) return 0;
    // Trailing text is ignored and large values saturate: "12px" gives 12, "3000000000" gives
    // 2147483647.
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

// Only the position is clamped, so the far edges may pass the limit: (-5, 20000, 0, 50) with
// fallback 200 x 100 gives {0, 16000, 200, 16050}.
RECT ClampItemRect(int x, int y, int width, int height, SIZE fallback) {
    if (width <= 0 || width > kFarLimit) width = fallback.cx;
    if (height <= 0 || height > kFarLimit) height = fallback.cy;
    x = std::max(0, std::min(x, kFarLimit));
    y = std::max(0, std::min(y, kFarLimit));
    return RECT{x, y, x + width, y + height};
}
