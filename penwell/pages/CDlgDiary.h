// The diary page window: one page of the open book on its template, its items, navigation and snapshots.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

#include "CDlg.h"
#include "CDlgSearch.h"
#include "Sqlite.h"
#include "CWndImage.h"
#include "CWndRichEdit.h"
#include "PageStores.h"
#include "VantleDc.h"

// The page window's handle from its initialisation until it goes.
extern HWND g_hDiaryWnd;

constexpr UINT kDiaryTemplate = 163;
constexpr UINT kDefaultPagePicture = 164;
constexpr UINT ID_PAGE_CLEAR = 1008;
// The page menu's navigation commands, also accepted as WM_COMMAND by the page window.
constexpr UINT ID_PAGE_PREVIOUS = 1000;
constexpr UINT ID_PAGE_NEXT = 1001;
constexpr UINT ID_PAGE_FIRST = 1002;
constexpr UINT ID_PAGE_LAST = 1003;
// The page menu's search and export commands.
constexpr UINT ID_PAGE_SEARCH = 251;
constexpr UINT ID_PAGE_EXPORTTXT = 241;
constexpr UINT ID_PAGE_EXPORTPNG = 242;
constexpr UINT ID_PAGE_EXPORTDOC = 243;
// Posted by the page to itself: boxes deleted from inside their own messages are freed afterwards.
constexpr UINT WM_PENWELL_FREEITEMS = WM_APP + 0x325;

// What the page turn adds to the page window; each entry may be unset.
struct PageTurnHooks {
    void (*init)(HWND page) = nullptr;                                    // the renderer for the window's size
    void (*rebuildAll)(HWND page) = nullptr;                              // the three turn pictures
    void (*rebuildCurrent)(HWND page, Gdiplus::Bitmap* shot) = nullptr;  // the current page's, from a snapshot
};
void SetPageTurnHooks(const PageTurnHooks& hooks);

class CDlgDiary : public CDlg {
public:
    explicit CDlgDiary(const PageStores& stores);
    ~CDlgDiary() override;

    // Creates the window from its template and shows it; false when it could not be made.
    bool CreateAndShow();

    void LoadBook();
    void OpenPage(bool create);
    void NextPage(bool rebuildPictures);
    void PreviousPage();
    void FirstPage();
    void LastPage();
    void OpenPageById(const std::wstring& idt);
    std::wstring GetNextPageIdt() const;
    std::wstring GetPreviousPageIdt() const;
    // The stored snapshot of a page, owned by the caller; null when there is none.
    std::unique_ptr<Gdiplus::Image> LoadPageShot(const std::wstring& idt);
    void SavePageShot(const std::wstring& idt);
    void TouchPage();
    void LoadTemplate();
    void ReloadTemplate();

    // Items.
    int ActivateItemAt(int x, int y);
    void NewTextBox(int x, int y);
    void LoadTextBoxes(const std::wstring& pageIdt);
    BOOL SaveTextBox(const std::wstring& boxIdt);
    void DeleteTextBox(const std::wstring& boxIdt);
    void LoadPictures(const std::wstring& pageIdt);
    CWndImage* CreatePicture(const std::wstring& pageIdt, const std::wstring& pathWithoutExt, int width, int height,
                             const std::wstring& ext, const std::wstring& idt, int alpha, int x, int y);
    void AddPicture(int x, int y);
    void DestroyItems();
    void ClearPage();
    void DeleteActivePicture();
    void ChangeActivePicture();
    void SaveActivePicturePos();
    // Stores the place of one picture of the page (the one that stopped being active).
    void SavePicturePos(HWND picture);

    // Ends the editing of every box that is being edited, each saved under its own page or deleted
    // when empty; runs before the page changes, before reloads, at quit and at destruction.
    void EndActiveEdit();
    bool ItemsBeingDestroyed() const { return destroyingItems_; }

    // Exports of the current page: each asks for a file, then ExportPage writes it ("txt", "png" or "doc").
    void OnExportTxt();
    void OnExportPng();
    void OnExportDoc();
    // Asks before replacing an existing file; true when the file was written.
    bool ExportPage(const std::wstring& path, const std::wstring& kind);
    CDlgSearch& SearchDialog() { return search_; }

    const PageStores& Stores() const { return stores_; }
    const std::wstring& CurrentPage() const { return current_; }
    const std::vector<std::wstring>& PageList() const { return pages_; }
    const std::vector<std::unique_ptr<CWndRichEdit>>& TextBoxes() const { return boxes_; }
    const std::vector<std::unique_ptr<CWndImage>>& Pictures() const { return pictures_; }
    CWndImage* ActivePicture() const { return active_; }
    Gdiplus::Image* TemplatePicture() const { return template_.get(); }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    int PaintClientPart(int left, int top, int right, int bottom, HDC* target) override;
    void AfterLayeredUpdate() override;

private:
    CSqlite& Book() const;
    int IndexOf(const std::wstring& idt) const;
    void SetTemplatePicture(std::unique_ptr<Gdiplus::Image> picture);
    void RebuildBackground();
    void CenterOnDesktop();
    bool ClickCreatesOnSingleClick() const;
    void RegisterTextBoxClass() const;
    int IndexOfBox(const std::wstring& boxIdt) const;
    CWndImage* PictureOf(HWND wnd) const;
    void DeletePicture(CWndImage* picture);
    void ChangePicture(CWndImage* picture);
    // Picture commands name their picture; without one they mean the active picture.
    void DeletePictureByWindow(HWND wnd) { DeletePicture(wnd ? PictureOf(wnd) : active_); }
    void ChangePictureByWindow(HWND wnd) { ChangePicture(wnd ? PictureOf(wnd) : active_); }
    void OnClearCommand();
    // What an export made: its file, nothing to write, a failure to report, or a failure already reported.
    enum class ExportResult { Made, Nothing, Failed, Reported };
    // One column of the current page's boxes, oldest change first; false (message shown) when the query fails.
    bool QueryPageBoxes(const wchar_t* column, SqlRows& rows);
    ExportResult ExportText(const std::wstring& out);
    ExportResult ExportPicture(const std::wstring& out);
    ExportResult ExportDocument(const std::wstring& out);

    PageStores stores_;
    std::wstring current_;
    std::vector<std::wstring> pages_;
    std::vector<std::unique_ptr<CWndImage>> pictures_;
    std::vector<std::unique_ptr<CWndRichEdit>> boxes_;
    // Boxes deleted from inside their own message handling; freed once that handling is over.
    std::vector<std::unique_ptr<CWndRichEdit>> leaving_;
    CWndImage* active_ = nullptr;
    std::unique_ptr<Gdiplus::Image> template_;
    VantleDc background_;
    bool pageInitialised_ = false;
    bool destroyingItems_ = false;
    bool endingEdits_ = false;
    POINT pressPoint_ = {};
    CDlgSearch search_;
};
