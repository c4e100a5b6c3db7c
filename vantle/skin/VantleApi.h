// The functions that Vantle.dll exports to Penwell (imported by ordinal; see Vantle.def).
#pragma once
#include <windows.h>

// Exports use the C calling convention on both architectures, so that the names in
// Vantle.def need no stdcall decoration.
#define VANTLE_API extern "C"

VANTLE_API int TVantleVersion();

// Window tests and conversions.
VANTLE_API BOOL TIsChildWnd(HWND wnd);
VANTLE_API void TScreenToClient(HWND wnd, RECT* rect);

// Window and system utilities: roots, layering, class registration, placement, tray, folders, versions.
VANTLE_API HWND TGetRoot(HWND wnd);
VANTLE_API BOOL TIsLayered(HWND wnd);
VANTLE_API BOOL TRegisterClass(const wchar_t* className, HINSTANCE module, WNDPROC proc);
VANTLE_API RECT* TToParentRect(RECT* out, HWND wnd);
VANTLE_API RECT* TGetRectMenuPosE(RECT* out, RECT anchor, RECT popup, double fx, double fy, int clampMode,
                                  int extraWidth);
VANTLE_API RECT* TGetRectMenuPos(RECT* out, RECT anchor, RECT popup, double fx, double fy, int clampMode);
VANTLE_API RECT* TGetTrayRect(RECT* out, HWND iconOwner);
VANTLE_API void TDeleteDir(const wchar_t* folder, BOOL removeSelf);
VANTLE_API BOOL TGetFileVersion(const wchar_t* path, int* major, int* minor, int* build, int* revision);

// GDI+ and device-context family (ordinals 1400-1499). Surfaces are bottom-up 32-bit DIB
// sections with premultiplied alpha in memory device contexts; a returned device context
// owns its bitmap: free both with TDeleteMemHDC. Colours are ARGB.
namespace Gdiplus { class Image; }
VANTLE_API HBITMAP TCreateARGBBitmap2(int width, int height, BITMAPINFO* info, void** bits, BYTE fill);
VANTLE_API HDC TCreateColorHDC(HWND wnd, int width, int height, DWORD argb);
VANTLE_API void TDeleteMemHDC(HDC dc);
VANTLE_API void TZeroMemHDC(HDC dc, int x, int y, int width, int height);
VANTLE_API void TColorMemHDC(HWND wnd, HDC dc, int x, int y, int width, int height, DWORD argb);
VANTLE_API int TAlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int xs, int ys, int ws, int hs,
                           BYTE alpha);
VANTLE_API int TAlphaBlend2(HDC dst, int x, int y, int width, int height, HDC src, int xs, int ys, BYTE alpha);
VANTLE_API int TGdiPlusFillRectangle(HDC dc, DWORD argb, int left, int top, int right, int bottom);
VANTLE_API int TGdiplusFillEllipse(HDC dc, DWORD argb, int left, int top, int right, int bottom);
VANTLE_API int TGdiPlusDrawEllipse(HDC dc, DWORD argb, int penWidth, int left, int top, int right, int bottom);
VANTLE_API int TGdiPlusDrawLine(HDC dc, DWORD argb, int x1, int y1, int x2, int y2, int width);
VANTLE_API int TGdiPlusDrawRectange(HDC dc, DWORD argb, int width, int left, int top, int right, int bottom,
                                    RECT clip);
// The caller owns and deletes the image.
VANTLE_API Gdiplus::Image* TLoadImageFromResouce(UINT id, HINSTANCE module, const wchar_t* type);
VANTLE_API BOOL TGdiPlusDrawImage(HDC dc, Gdiplus::Image* image, int x, int y, int width, int height,
                                  BOOL keepAspect, BOOL circle);
// Skinning: the subclassing core and automatic attaching.
VANTLE_API BOOL TSubApp(HINSTANCE hookModule);
VANTLE_API BOOL TSubWnd(HWND wnd);
VANTLE_API int TSubWndAddType(HWND wnd, UINT bits);

// Repainting: the off-screen compositor's messages, its paint request and the repaint exports.
#define TM_INVALIDATE (WM_USER + 8977)
#define TM_PAINT (WM_USER + 8978)
#define TM_REDRAWALL (WM_USER + 8979)
#define TM_PAINTTODC (WM_USER + 8980)
#define TM_PAINTTREE (WM_USER + 8981)
#define TM_AUTOFITDONE (WM_USER + 8982)
#define TM_LAYEREDUPDATED (WM_USER + 8983)

// Answer bits of TM_PAINTTODC and the request's flags.
#define TPAINT_NONCLIENT 1u
#define TPAINT_CLIENT 2u
#define TPAINT_NOCHILDREN 4u

// Sent by pointer in lParam of TM_PAINTTODC and TM_PAINTTREE.
struct TPaintRequest {
    RECT area;           // receiver's client coordinates; the target's (0, 0) is the area's top-left corner
    HDC hdc;             // 32-bit premultiplied surface to paint into
    DWORD flags;         // TPAINT_NONCLIENT / TPAINT_CLIENT: that part is painted already
    DWORD childrenOnly;  // TM_PAINTTREE only: paint the children but not the window
};

VANTLE_API LRESULT TDoInvalidate(HWND wnd, RECT rect);
VANTLE_API LRESULT TDoPaint(HWND wnd, RECT rect);
VANTLE_API int TDoInvalidateAndPaint(HWND wnd, int left, int top, int right, int bottom);
VANTLE_API BOOL TDoInvalidateShadow(HWND wnd);
VANTLE_API int TPaintHDC(HWND wnd, HDC target, RECT area, DWORD childrenOnly);

// Text measuring and drawing (ordinals 1700-1709) with the editor engine, in the font of the font-source
// window (the library's UI face replacing its face, except for edits). A null text is empty. Widths below
// 1 lay out as 1. The line factor arguments are not used.
VANTLE_API SIZE* TGetTextSizeDefault(SIZE* out, HWND fontSource, const wchar_t* text);
VANTLE_API int TGetTextHeightDefault(HWND fontSource, const wchar_t* textOrPath, int width, double lineHeight,
                                     BOOL isRtfFile);
// hAlign 0 left, 1 centre, 2 right; vAlign 1 centre, 2 bottom, any other top.
VANTLE_API int TGdiPlusDrawText(HWND fontSource, HDC target, const wchar_t* text, int x, int y, int width,
                                int height, DWORD argb, double lineHeight, int hAlign, int vAlign);

// Library-wide theme (ordinals 1500-1509): application colour, text colour, caption icon and UI font
// face. The colour setters repaint every visible skinned top-level window; their window argument is
// not used. A null face means no UI face.
VANTLE_API void TSetAppColor(HWND wnd, DWORD argb);
VANTLE_API void TSetAppTextColor(HWND wnd, DWORD argb);
VANTLE_API void TSetAppIcon(HINSTANCE module, int resourceId);
VANTLE_API void TSetAppUI_Font(const wchar_t* face, BOOL repaint);

// Drawing objects (TCtrl*, ordinals 1600-1614 of the free block 1600-1699): decorations anchored to a
// window, owned by the library; none repaints. Colours are ARGB; anchor codes 1-7 (non-client), 101-104
// (client). A window that does not exist gets nothing.
VANTLE_API void TCtrlColor_T(HWND wnd, DWORD argb);
VANTLE_API void TCtrlColor_B(HWND wnd, DWORD argb);
VANTLE_API void TCtrlImage(HWND wnd, HINSTANCE module, UINT pngId, int size, int x, int y, int anchor, DWORD tint);
VANTLE_API void TCtrlUnline(HWND wnd, DWORD argb, int width, int x, int y, int anchor);
VANTLE_API void TCtrlLeftLine(HWND wnd, DWORD argb, int width, int x, int y, int anchor);
VANTLE_API void TCtrlBkColor(HWND wnd, DWORD argb, int anchor);
VANTLE_API void TCtrlLinearGradienBk(HWND wnd, DWORD argb, int mode, int anchor);
VANTLE_API void TCtrlMenuBk(HWND wnd, DWORD argb, int mode, int anchor);
VANTLE_API void TCtrlImageBk4State(HWND wnd, UINT pngId, HINSTANCE module, int anchor);
VANTLE_API void TCtrlImageClipCC(HWND wnd, UINT pngId, HINSTANCE module, DWORD ring, int anchor);
VANTLE_API void TCtrlImageClipCC_F(HWND wnd, const wchar_t* path, DWORD ring, int anchor);
VANTLE_API void TCtrlDrawClose(HWND wnd, DWORD argb);
VANTLE_API void TCtrlDrawMin(HWND wnd, DWORD argb);
VANTLE_API void TCtrlSetTextLeftPos(HWND wnd, int x);
VANTLE_API void TCtrlUpdateDrawPos(HWND wnd);

// Move and resize grips (ordinals 15, 16, 1013); nothing for a window without them. clientDrag: a left
// press in the client area drags the window; gripsOverClient: the frame also shows over the client area;
// onlyShow: the frame only shows and lets the mouse through; other: the window that a move of this child
// moves instead.
VANTLE_API void TSubMoveSizeClientMove(HWND wnd, BOOL clientDrag, BOOL gripsOverClient);
VANTLE_API void TSubMoveSizeOnlyShow(HWND wnd, BOOL onlyShow);
VANTLE_API void TWndMoveMapHWnd(HWND wnd, HWND other);

// Auto-fit: moves and sizes the window to the union of all its children, which keep their places on the
// screen (ordinal 1015).
VANTLE_API void TWndAdapReset(HWND wnd);

// Tooltips: the control shows the text in a pop-up when the mouse rests on it; a null text is empty, and
// an empty text shows nothing (ordinal 1014).
VANTLE_API void TCtrlTipMsg(HWND control, const wchar_t* text);

// Drop shadow: the blur radius of the window's shadow, used from its next build (ordinal 17).
VANTLE_API void TSubShadowSetRadius(HWND wnd, int radius);

// Dialog and frame skin: reserves a caption strip above the client area of a window without a system
// caption (ordinal 1012).
VANTLE_API void TWndSetVirCap(HWND wnd);

// Edit skin (ordinals 1101, 1102): the hint shown while an edit is empty, and the want-Return mode in
// which Return typed into the edit is posted to its parent as TM_EDITRETURN (wParam 13, lParam the edit)
// instead of pressing the dialog's default button. A null text means an empty one. Nothing happens for
// a window that is not an edit control; nothing is repainted.
#define TM_EDITRETURN (WM_USER + 8984)
VANTLE_API void TEditSetDefShowText(HWND edit, const wchar_t* text);
VANTLE_API void TEditEnableWantRet(HWND edit, BOOL enable);

// Track bar skin (ordinal 1201): a label shown beside the thumb with the remaining percentage,
// "<label>%<100 - position>"; a null text means none. Nothing for a window without the skin; no repaint.
VANTLE_API void TSliderT(HWND trackbar, const wchar_t* label);
// Rich-text editor (ordinals 1301-1334, 1344-1351): the first argument is the window of an editor (class
// "TRichEdit"). For a window that is no editor, a function without result does nothing and one with a
// result returns its "no editor" value, given in brackets. Copying functions write at most `size`
// characters, the terminator included; a null buffer or a size below 1 gets nothing. Colours are ARGB.
VANTLE_API void TRichEditSetAutoChangeLine(HWND wnd, BOOL wrap);
VANTLE_API BOOL TRichEditIsAutoChangeLine(HWND wnd);  // [0]
VANTLE_API void TRichEditSetEncrypt(HWND wnd, BOOL masked);
VANTLE_API BOOL TRichEditIsEncrypt(HWND wnd);  // [0]
VANTLE_API void TRichEditSetFontStyle(HWND wnd, int bits);  // 1 bold, 2 italic, 4 underline, 8 strike-out
VANTLE_API int TRichEditGetFontStyle(HWND wnd);             // [0]
VANTLE_API void TRichEditInsertText(HWND wnd, const wchar_t* text);
VANTLE_API void TRichEditSetTextColor(HWND wnd, DWORD argb);
VANTLE_API void TRichEditSetTextBkColor(HWND wnd, DWORD argb);  // 0: no background
VANTLE_API void TRichEditSetNoSel(HWND wnd);
VANTLE_API DWORD TRichEditGetCurTextColor(HWND wnd);    // [0xFF000000]
VANTLE_API DWORD TRichEditGetCurTextBkColor(HWND wnd);  // [0]
VANTLE_API double TRichEditGetCurLineHeight(HWND wnd);  // [1.0]
VANTLE_API void TRichEditSetLineHeight(HWND wnd, float factor);
VANTLE_API void TRichEditSetFontSize(HWND wnd, int points);  // below 1 ignored, large sizes clamped
VANTLE_API int TRichEditGetFontSize(HWND wnd);               // [10]
VANTLE_API void TRichEditSetFontName(HWND wnd, const wchar_t* face);
VANTLE_API void TRichEditGetCurFontName(HWND wnd, wchar_t* buffer, int size);  // [buffer untouched]
VANTLE_API BOOL TRichEditIsAutoExternWH(HWND wnd);                             // [0]
VANTLE_API void TRichEditSetLineIcon(HWND wnd, const wchar_t* path);
VANTLE_API int TRichEditGetLength(HWND wnd);                          // [0]
VANTLE_API void TRichEditGetText(HWND wnd, wchar_t* buffer, int size);  // [empty text]
VANTLE_API void TRichEditClearFormat(HWND wnd);
VANTLE_API void TRichEditEnableReadOnly(HWND wnd, BOOL readOnly);
VANTLE_API void TRichEditGetSelText(HWND wnd, wchar_t* buffer, int size);  // [empty text]
VANTLE_API int TRichEditGetSelLength(HWND wnd);                           // [0]
VANTLE_API void TRichEditUndo(HWND wnd);
VANTLE_API void TRichEditRedo(HWND wnd);
VANTLE_API BOOL TRichEditIsEnableUrl(HWND wnd);  // [0]
VANTLE_API void TRichEditEnableUrl(HWND wnd, BOOL on);
VANTLE_API void TRichEditDoBackspace(HWND wnd);
VANTLE_API void TRicEditSetKeepUnCmdI(HWND wnd);
// TRUE when the file existed and was read; a file the reader rejects leaves the document as it was. [0]
VANTLE_API BOOL TRichEditLoadRtf(HWND wnd, const wchar_t* path, BOOL replace);
VANTLE_API void TRichEditPointDown(HWND wnd, int x, int y);
VANTLE_API void TRichEditEnableAutoExternWH(HWND wnd, BOOL on);
// TRUE only when the whole file was written and closed. [0]
VANTLE_API BOOL TRichEditSaveRft(HWND wnd, const wchar_t* path);
VANTLE_API void TRichEditPaste(HWND wnd);  // posts WM_PASTE: the paste runs in the editor's message handling
VANTLE_API void TRichEditDoCut(HWND wnd);
VANTLE_API void TRichEditInsertImage(HWND wnd, const wchar_t* path);
VANTLE_API BOOL TRichEditIsEmpty(HWND wnd);  // [0]
VANTLE_API void TRichEditEnableInActiveHideBorder(HWND wnd, BOOL hide);
VANTLE_API void TRichEditDoCopy(HWND wnd);

// Joins two RTF files (each when it exists, a paragraph break between them) into the output file
// (ordinal 10021). When an existing input cannot be read, or the output cannot be written whole, the
// output is left as it was.
VANTLE_API void TCombineRtf(HWND owner, const wchar_t* output, const wchar_t* first, const wchar_t* second);
