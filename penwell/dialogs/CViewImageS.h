// Image grid view: pictures from files as framed tiles flowing in rows, with icon, check mark, shadow and caption.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CViewHdc.h"

namespace Gdiplus {
class Image;
}

// A tile's picture at its content size, made on first drawing. A copy carries none: only the view's own
// tile owns its picture.
struct CachedPicture {
    CachedPicture() = default;
    CachedPicture(const CachedPicture&) {}
    CachedPicture& operator=(const CachedPicture&) {
        dc.reset();
        return *this;
    }
    CachedPicture(CachedPicture&&) noexcept = default;
    CachedPicture& operator=(CachedPicture&&) noexcept = default;

    VantleDc dc;
};

struct ViewImageItem : ViewItem {
    std::wstring path;
    std::wstring name;   // the caller's identity for the tile
    std::wstring group;  // not set by the view
    CachedPicture picture;
    bool wideBorder = false;  // frame 3 pixels wide instead of 1
    std::wstring caption;
    int32_t captionWidth = 0, captionHeight = 0;
    UINT icon = 0;  // PNG resource id, 0 = none
    std::wstring extra;
    bool shadow = false;
};

class CViewImageS : public CViewHdc {
public:
    static constexpr int kMarginLeft = 7, kMarginTop = 14, kMarginRight = 7, kMarginBottom = 7;
    static constexpr int kGap = 11;
    static constexpr UINT kCheckMarkPng = 235;

    CViewImageS();
    ~CViewImageS() override;

    // The new tile's key; 0 when the file is missing or is no readable picture.
    int AddImageEx(const std::wstring& path, const std::wstring& name, const std::wstring& caption, DWORD normal,
                   DWORD hover, DWORD selected, UINT icon, const std::wstring& extra, bool shadow, int width,
                   int height);
    int AddImage(const std::wstring& path, const std::wstring& name, const std::wstring& caption, bool shadow,
                 int width, int height);
    void RemoveImage(int key);
    void CollectSelected(std::vector<ViewImageItem>& out) const;
    int GetSelectedImageKey() const;
    bool GetImageByKey(int key, ViewImageItem& out) const;

    // The module whose "PNG" resources hold the icons and the check mark (default: the program's).
    void SetResourceModule(HINSTANCE module) {
        resources_ = module;
        pngs_.clear();
    }

    HDC DrawItem(int index) override;
    void LayoutItems() override;
    ViewItem* GetItem(int index) override;
    void ClearItems() override;
    int GetItemCount() override;

private:
    void MakeCachedPicture(ViewImageItem& tile);
    void DrawPng(HDC dc, UINT id, RECT box, DWORD argb);

    HINSTANCE resources_;
    std::map<UINT, std::shared_ptr<Gdiplus::Image>> pngs_;  // resource pictures, decoded once
    double scale_ = 0.5;
    std::vector<ViewImageItem> tiles_;
};
