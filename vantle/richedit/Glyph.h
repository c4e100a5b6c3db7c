// The abstract element of the editor's layout: size, position, drawing, character tests and hit test.
#pragma once
#include <windows.h>

#include <string>

class TFormatChar;
class TView;

// Base of characters, pictures, rows and paragraphs: size, position inside the owner and surface.
class TGlyph {
public:
    int width = 0;
    int height = 0;
    int x = 0;  // inside the owner (row, paragraph or document)
    int y = 0;
    TView* surface = nullptr;  // not owned

    explicit TGlyph(TView* view = nullptr) : surface(view) { ++s_live; }
    TGlyph(const TGlyph& other) noexcept
        : width(other.width), height(other.height), x(other.x), y(other.y), surface(other.surface) {
        ++s_live;
    }
    TGlyph& operator=(const TGlyph&) = default;
    virtual ~TGlyph() { --s_live; }
    // Number of glyph objects (characters, pictures, rows, paragraphs) alive in the process.
    static long LiveCount() { return s_live; }
    virtual SIZE GetSize() const { return SIZE{width, height}; }
    virtual void SetPos(int px, int py) { x = px; y = py; }
    virtual void SetSize(int w, int h) { width = w; height = h; }
    // clip: document coordinates; (destX, destY): where clip's top-left lands on the target;
    // (dx, dy): the owner's document origin, added to x and y.
    virtual void Draw(const RECT& clip, int destX, int destY, HDC target, int dx, int dy) = 0;
    virtual BOOL IsTab() const { return FALSE; }
    virtual BOOL IsCR() const { return FALSE; }
    virtual BOOL IsLF() const { return FALSE; }
    virtual int Length() const { return 1; }
    virtual TFormatChar* GetFormat() const { return nullptr; }
    virtual void SetFormat(TFormatChar*) {}
    virtual BOOL ApplyFormat(TFormatChar* source, int flags) { return FALSE; }
    virtual BOOL IsImage() const { return FALSE; }
    virtual std::wstring GetText() const { return std::wstring(); }
    // The text as one UTF-16 unit, 0 when there is none: what scans of long texts read.
    virtual wchar_t TextUnit() const {
        std::wstring t = GetText();
        return t.empty() ? 0 : t[0];
    }
    virtual BOOL HasFile() const { return FALSE; }
    virtual void GetPictureData(std::string& hex, std::wstring& ext, SIZE& natural, SIZE& display,
                                int& frames) const {}
    // Whether x falls on the glyph; with half, a point right of the middle moves *index past it.
    virtual BOOL HitTest(int px, int py, int* index, BOOL half) const;
    virtual int LeftBearing() const { return 0; }
    virtual int RightBearing() const { return 0; }

private:
    static long s_live;
};
