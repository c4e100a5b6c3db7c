// A picture placed freely on a diary page: its window, its surface, its opacity and the image file it shows.
#pragma once
#include <windows.h>

#include <string>

#include "PageFiles.h"
#include "TImage.h"
#include "VantleDc.h"
#include "Window.h"

// Commands a picture sends its page; lParam is the picture's own window.
constexpr UINT ID_IMAGE_SAVEPOS = 11015;    // it stopped being active: its place is stored
constexpr UINT ID_IMAGE_SAVEALPHA = 11016;  // its opacity settled: the opacity is stored
constexpr UINT ID_PAGE_DELETEIMAGE = 236;
constexpr UINT ID_PAGE_CHANGEIMAGE = 237;
// The picture menu's opacity, wParam in percent.
constexpr UINT WM_PENWELL_IMAGEALPHA = 11014;

class CWndImage : public classlib::Window {
public:
    static constexpr UINT_PTR kAlphaTimer = 110005;
    static constexpr UINT kAlphaSettle = 300;  // ms after the last slider move

    // Creates the window over the page: child, visible, disabled, in the page's client coordinates.
    bool CreateOnPage(HWND page, const RECT& rect);
    // Shows a file; the picture owns it as a temporary copy and deletes it once the image lets go of it.
    void SetImageFile(const std::wstring& path);
    const std::wstring& ImagePath() const { return image_.GetPath(); }
    TImage& Image() { return image_; }

    const std::wstring& GetIdt() const { return idt_; }
    void SetIdt(const std::wstring& idt) { idt_ = idt; }
    int Opacity() const { return opacity_; }
    void SetOpacity(int percent) { opacity_ = percent < 0 ? 0 : percent > 100 ? 100 : percent; }
    // The picture menu last opened, while it is open.
    HWND MenuWindow() const { return ::IsWindow(menu_) ? menu_ : nullptr; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void RebuildSurface();
    LRESULT Paint(const TPaintRequest* request);
    void Repaint();
    void RepaintPage();
    void OpenMenu();
    void OnAlphaChosen(int percent);
    void OnTimerTick(UINT_PTR id);
    void OpenImageFile();

    RECT lastClient_ = {};
    VantleDc surface_;
    std::wstring idt_;
    int opacity_ = 100;
    TImage image_;
    ScopedFile file_;
    HWND menu_ = nullptr;
};
