// A picture placed freely on a diary page: its window, its surface and the image file it shows.
#pragma once
#include <windows.h>

#include <string>

#include "PageFiles.h"
#include "VantleDc.h"
#include "Window.h"

// Command posted to the page when a picture stops being active; lParam is the picture's own window.
constexpr UINT ID_IMAGE_SAVEPOS = 11015;
constexpr UINT ID_PAGE_DELETEIMAGE = 236;
constexpr UINT ID_PAGE_CHANGEIMAGE = 237;

// The image file a picture shows. A still image is loaded again for every drawing.
class TImage {
public:
    virtual ~TImage() { Clear(); }
    void SetFile(HWND owner, const std::wstring& path);
    // Draws the image stretched into the box; FALSE without a file or when it does not load.
    BOOL Draw(HDC dc, int left, int top, int right, int bottom);
    const std::wstring& GetPath() const { return path_; }
    void Clear();

private:
    std::wstring path_;
    int frameCount_ = 0;
    HWND owner_ = nullptr;
};

class CWndImage : public classlib::Window {
public:
    // Creates the window over the page: child, visible, disabled, in the page's client coordinates.
    bool CreateOnPage(HWND page, const RECT& rect);
    // Shows a file; the picture owns it as a temporary copy and deletes it once the image lets go of it.
    void SetImageFile(const std::wstring& path);
    const std::wstring& ImagePath() const { return image_.GetPath(); }

    const std::wstring& GetIdt() const { return idt_; }
    void SetIdt(const std::wstring& idt) { idt_ = idt; }
    int Opacity() const { return opacity_; }
    void SetOpacity(int percent) { opacity_ = percent < 0 ? 0 : percent > 100 ? 100 : percent; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void RebuildSurface();
    LRESULT Paint(const TPaintRequest* request);
    void RepaintPage();

    RECT lastClient_ = {};
    VantleDc surface_;
    std::wstring idt_;
    int opacity_ = 100;
    TImage image_;
    ScopedFile file_;
};
