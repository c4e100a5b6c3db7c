// Temporary files, detached pictures, stored numbers and extensions as the page items use them.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>

// A temporary file that is deleted when the owner goes (after whatever used it was released).
class ScopedFile {
public:
    ScopedFile() = default;
    explicit ScopedFile(std::wstring path) : path_(std::move(path)) {}
    ~ScopedFile() { Remove(); }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
    const std::wstring& Path() const { return path_; }
    void Remove();
    // Takes another file; the one held so far is deleted unless it is the same path.
    void Reset(std::wstring path);

private:
    std::wstring path_;
};

// A new unique path in `folder` (which ends with a backslash): prefix, stamp and extension.
std::wstring MakeTempPath(const std::wstring& folder, const std::wstring& prefix, const std::wstring& extension);

// The picture of a file, read into memory so that the file stays free to be deleted; null when the
// file is no picture GDI+ can load.
std::unique_ptr<Gdiplus::Image> LoadImageDetached(const std::wstring& path);
bool LoadsAsImage(const std::wstring& path);

// A stored extension is used only when it is a dot and a known picture extension; anything else
// (a path, a name with separators, an unknown type) gives ".png".
std::wstring SafeImageExt(const std::wstring& stored);
// True for a dot and a known picture extension (".png", ".jpg", ".jpeg", ".bmp", ".gif"), in any case.
bool IsImageExt(const std::wstring& ext);

// Keys and paths compare without regard to letter case.
bool SameTextNoCase(const std::wstring& a, const std::wstring& b);

// Decimal text to a number; text that is no number gives 0, values beyond int are cut to its range.
int StoredInt(const std::wstring& text);

// Stored item geometry made usable: a size that is not positive or absurdly large takes the fallback,
// a position is kept between 0 and the page's far limit.
RECT ClampItemRect(int x, int y, int width, int height, SIZE fallback);
