// The page window's items: activation by the click rule, text boxes and pictures from and to the book.
#include <algorithm>
#include <vector>

#include "AppFiles.h"
#include "CDlgDiary.h"
#include "CDlgMenuRichEdit.h"
#include "DbNames.h"
#include "FileIo.h"
#include "Log.h"
#include "NumberText.h"
#include "PageFiles.h"
#include "PictureChooser.h"
#include "SqlFunctions.h"
#include "TextUtils.h"
#include "VantleApi.h"

namespace {

// Windows sends mouse input over a disabled child to its parent, so a click on a resting box
// reaches the page and ActivateItemAt can enable the box. EndActiveEdit relies on the same state:
// an enabled box is one being edited.
constexpr DWORD kNewBoxStyle = 0x58840000;     // child, visible, disabled, border, sizing frame
constexpr DWORD kLoadedBoxStyle = 0x48840000;  // the same, not yet visible
constexpr SIZE kNewBoxSize = {64, 32};
constexpr SIZE kNewPictureSize = {64, 64};

// A window that no longer exists counts as a miss. PtInRect leaves out the right and bottom edges,
// so of two items that touch only one is hit.
bool ScreenRectHolds(HWND wnd, POINT screen) {
    RECT r;
    return ::GetWindowRect(wnd, &r) && ::PtInRect(&r, screen);
}

RECT RectOnParent(HWND wnd) {
    RECT r = {};
    TToParentRect(&r, wnd);
    return r;
}

// The book holds a size, not the far corner: a rectangle (10, 20, 74, 52) is stored as x 10, y 20,
// width 64, height 32.
SqlPairs GeometryPairs(const RECT& r) {
    return {{db::col::kX, IntToText(r.left)},
            {db::col::kY, IntToText(r.top)},
            {db::col::kWidth, IntToText(r.right - r.left)},
            {db::col::kHeight, IntToText(r.bottom - r.top)}};
}

}  // namespace

void CDlgDiary::RegisterTextBoxClass() const { TRegisterClass(L"TRichEdit", ::GetModuleHandleW(nullptr), ::DefWindowProcW); }

// Returns -1 for a box that is not on the list; SaveTextBox and DeleteTextBox then do nothing.
int CDlgDiary::IndexOfBox(const std::wstring& boxIdt) const {
    for (size_t i = 0; i < boxes_.size(); ++i)
        if (SameTextNoCase(boxes_[i]->GetIdt(), boxIdt)) return static_cast<int>(i);
    return -1;
}

CWndImage* CDlgDiary::PictureOf(HWND wnd) const {
    for (const auto& p : pictures_)
        if (p->Handle() == wnd) return p.get();
    return nullptr;
}

// Takes client coordinates of the page. Pictures are tried before boxes, so a picture wins where
// they overlap, and within a list the earliest entry wins. Returns 1 when an existing item was hit
// and 0 when the click went to NewTextBox, even if no box could be made.
int CDlgDiary::ActivateItemAt(int x, int y) {
    // Cleared first, so that a click on a box or on empty paper leaves no picture active for the
    // picture commands.
    active_ = nullptr;
    POINT screen = {x, y};
    ::ClientToScreen(Handle(), &screen);
    for (const auto& p : pictures_) {
        if (!ScreenRectHolds(p->Handle(), screen)) continue;
        ::EnableWindow(p->Handle(), TRUE);
        ::SetFocus(p->Handle());
        active_ = p.get();
        return 1;
    }
    for (const auto& b : boxes_) {
        if (!ScreenRectHolds(b->Handle(), screen)) continue;
        HWND box = b->Handle();
        ::EnableWindow(box, TRUE);
        ::SetFocus(box);
        // The press arrived at the page, not at the box, so it is handed on in the box's own
        // coordinates.
        POINT inBox = screen;
        ::ScreenToClient(box, &inBox);
        TRichEditPointDown(box, inBox.x, inBox.y);
        return 1;
    }
    NewTextBox(x, y);
    return 0;
}

void CDlgDiary::NewTextBox(int x, int y) {
    // The shift puts the click inside the new box, and the limit keeps the box on the page: a
    // click at (5, 40) gives left 0 and top 25, so the box covers (0, 25) to (64, 57).
    const int left = std::max(0, x - 11), top = std::max(0, y - 15);
    const RECT r = {left, top, left + kNewBoxSize.cx, top + kNewBoxSize.cy};
    RegisterTextBoxClass();
    auto box = std::make_unique<CWndRichEdit>(this);
    // The box carries its own page id because SaveTextBox files it under that page, whichever page
    // is current by then.
    box->SetPageIdt(current_);
    if (!box->CreateOnPage(Handle(), r, kNewBoxStyle)) return;
    // Taken now because box is empty once it has been moved into the list.
    HWND wnd = box->Handle();
    TRichEditEnableAutoExternWH(wnd, TRUE);
    TRichEditEnableInActiveHideBorder(wnd, TRUE);
    box->StoreAutoExternWH(TRUE);  // the box's row begins here
    // SaveTextBox and DeleteTextBox find a box only through this list, so it must be listed before
    // it gets the focus and editing begins.
    boxes_.push_back(std::move(box));
    ::EnableWindow(wnd, TRUE);
    ::SetFocus(wnd);
    TDoInvalidateAndPaint(wnd, 0, 0, 0, 0);
}

// Adds to the list without clearing it; items of an earlier page must already be gone through
// DestroyItems.
void CDlgDiary::LoadTextBoxes(const std::wstring& pageIdt) {
    RegisterTextBoxClass();
    SqlRows rows;
    const SqlStatement query = {
        L"select Idt, x, y, width, height, Alpha, AutoChangeLine, AutoExternWH, IsEnableUrl from T_RichEditS "
        L"where IdtPage = ?",
        {pageIdt}};
    if (!QueryRows(Book(), query, rows, Handle(), true) || rows.empty()) return;
    g_Log.Write(TLog::Msg, L"加载日记页：%s，文本数量：%d", pageIdt.c_str(), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const SqlRow& row = rows[i];
        // The nine columns are read by position below, so the select list and these indexes must
        // change together.
        if (row.size() < 9) continue;
        // The RTF passes through a file because TRichEditLoadRtf reads from a path.
        ScopedFile rtf(MakeTempPath(stores_.tempFolder, L"RichEdit_rtf_", L""));
        if (ReadBlobField(Book(), db::col::kRtfData, db::kRichEditS, db::col::kIdt, row[0], rtf.Path())) {
            auto box = std::make_unique<CWndRichEdit>(this);
            box->SetIdt(row[0]);
            box->SetPageIdt(pageIdt);
            // Marks the row as one to keep: DestroyItems deletes the row of any box that is not
            // stored, and EndActiveEdit would end even a resting one.
            box->SetStored(true);
            const RECT r = ClampItemRect(StoredInt(row[1]), StoredInt(row[2]), StoredInt(row[3]), StoredInt(row[4]),
                                         kNewBoxSize);
            if (box->CreateOnPage(Handle(), r, kLoadedBoxStyle)) {
                HWND wnd = box->Handle();
                TRichEditEnableInActiveHideBorder(wnd, TRUE);
                TRichEditEnableAutoExternWH(wnd, StoredInt(row[7]) != 0);
                TRichEditEnableUrl(wnd, StoredInt(row[8]) != 0);
                TRichEditSetAutoChangeLine(wnd, StoredInt(row[6]) != 0);
                TRichEditLoadRtf(wnd, rtf.Path().c_str(), FALSE);
                TRicEditSetKeepUnCmdI(wnd);
                boxes_.push_back(std::move(box));
            }
        }
        g_Log.Write(TLog::Msg, L"加载日记页：%s，文本：%s ,序号：%d", pageIdt.c_str(), row[0].c_str(),
                    static_cast<int>(i));
    }
    // Shown only after all are loaded, so the page does not fill up box by box.
    for (const auto& b : boxes_) ::ShowWindow(b->Handle(), SW_SHOW);
}

// The result speaks only for the box's own row; the page's time stamp and its snapshot are renewed
// even when that row could not be saved.
BOOL CDlgDiary::SaveTextBox(const std::wstring& boxIdt) {
    const int i = IndexOfBox(boxIdt);
    if (i < 0) return FALSE;
    CWndRichEdit* box = boxes_[i].get();
    const std::wstring page = box->PageIdt();  // the page the box was written on, whichever is shown
    SetRecord(Book(), db::col::kIdt, db::kPageS, db::col::kIdt, page, Handle(),
              {{db::col::kUpdateDateTime, GetNowText()}});
    BOOL saved = FALSE;
    {
        ScopedFile rtf(MakeTempPath(stores_.tempFolder, L"RichEdit_rtf_", L""));
        HWND wnd = box->Handle();
        if (TRichEditSaveRft(wnd, rtf.Path().c_str())) {
            // One more than the length, for the closing zero: a text of 5 characters needs 6.
            const int n = TRichEditGetLength(wnd) + 1;
            std::vector<wchar_t> text(static_cast<size_t>(n), L'\0');
            TRichEditGetText(wnd, text.data(), n);
            SqlPairs pairs = GeometryPairs(RectOnParent(wnd));
            // The text is built from the buffer's start up to its first zero, so the padding is
            // not stored.
            pairs.insert(pairs.end(), {{db::col::kUpdateDateTime, GetNowText()},
                                       {db::col::kAlpha, L"100"},
                                       {db::col::kText, std::wstring(text.data())},
                                       {db::col::kIdtPage, page},
                                       {db::col::kIsEnableUrl, TRichEditIsEnableUrl(wnd) ? L"1" : L"0"},
                                       {db::col::kAutoChangeLine, TRichEditIsAutoChangeLine(wnd) ? L"1" : L"0"},
                                       {db::col::kAutoExternWH, TRichEditIsAutoExternWH(wnd) ? L"1" : L"0"}});
            // Columns and RTF go in by one call, and the box counts as stored only if it succeeds.
            // A later failure does not take the mark back, so the row saved earlier survives
            // DestroyItems.
            saved = SetRecordWithBlob(Book(), db::kRichEditS, db::col::kIdt, box->GetIdt(), Handle(), pairs,
                                      db::col::kRtfData, rtf.Path());
            if (saved) box->SetStored(true);
        }
    }
    SavePageShot(page);
    return saved;
}

void CDlgDiary::DeleteTextBox(const std::wstring& boxIdt) {
    const int i = IndexOfBox(boxIdt);
    if (i < 0) return;
    // Off the list before its window goes, so that no message sent meanwhile can find the box by
    // its id and save it again.
    std::unique_ptr<CWndRichEdit> box = std::move(boxes_[i]);
    boxes_.erase(boxes_.begin() + i);
    // Place and page are read while the window still exists; the repaint and the snapshot need
    // them afterwards.
    const RECT r = RectOnParent(box->Handle());
    const std::wstring page = box->PageIdt();
    {
        // The window may be going from inside its own message: its loss of focus must not come back here.
        const bool was = destroyingItems_;
        // While this is set EndActiveEdit returns at once. The earlier value is put back instead
        // of false, so a deletion during DestroyItems does not end that state early.
        destroyingItems_ = true;
        box->Destroy();
        destroyingItems_ = was;
    }
    ExecSql(Book(), {L"delete from T_RichEditS where Idt = ?", {box->GetIdt()}}, Handle(), true);
    // The caller may be a method of this very box, so the object must outlive the call; the posted
    // message is handled only after the present one returns.
    leaving_.push_back(std::move(box));
    ::PostMessageW(Handle(), WM_PENWELL_FREEITEMS, 0, 0);
    TDoInvalidateAndPaint(Handle(), r.left, r.top, r.right, r.bottom);
    SavePageShot(page);
}

void CDlgDiary::LoadPictures(const std::wstring& pageIdt) {
    SqlRows rows;
    const SqlStatement query = {
        L"select Idt, x, y, width, height, Alpha, ImageExt from T_PageImageS where IdtPage = ?", {pageIdt}};
    QueryRows(Book(), query, rows, Handle(), true);
    if (!rows.empty())
        g_Log.Write(TLog::Msg, L"加载页：%s 图片,数量：%d", pageIdt.c_str(), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const SqlRow& row = rows[i];
        if (row.size() < 7) continue;
        // The extension comes from the book and becomes part of a file name, so it goes through
        // SafeImageExt first.
        const std::wstring ext = SafeImageExt(row[6]);
        const std::wstring base = MakeTempPath(stores_.tempFolder, L"PageImage_", L"");
        // A picture whose bytes cannot be read is left out of the page, but its row stays in the
        // book.
        if (ReadBlobField(Book(), db::col::kImageData, db::kPageImageS, db::col::kIdt, row[0], base + ext)) {
            const RECT r = ClampItemRect(StoredInt(row[1]), StoredInt(row[2]), StoredInt(row[3]), StoredInt(row[4]),
                                         kNewPictureSize);
            if (!CreatePicture(pageIdt, base, r.right - r.left, r.bottom - r.top, ext, row[0], StoredInt(row[5]),
                               r.left, r.top))
                ::DeleteFileW((base + ext).c_str());
        }
        g_Log.Write(TLog::Msg, L"加载页：%s 图片：%s，序号：%d", pageIdt.c_str(), row[0].c_str(), static_cast<int>(i));
    }
}

// An empty id means a new picture, whose row is written first; any other id means a row that
// already exists and is not written. The returned pointer belongs to pictures_ and is valid until
// the picture is deleted or the items are destroyed.
CWndImage* CDlgDiary::CreatePicture(const std::wstring& pageIdt, const std::wstring& pathWithoutExt, int width,
                                    int height, const std::wstring& extIn, const std::wstring& idtIn, int alpha,
                                    int x, int y) {
    const std::wstring ext = SafeImageExt(extIn);
    const std::wstring file = pathWithoutExt + ext;
    std::wstring idt = idtIn;
    const bool isNew = idt.empty();
    if (isNew) {
        idt = MakeUniqueFileName(L"PageImage_", stores_.tempFolder, L"", L"");
        SqlPairs pairs = GeometryPairs(RECT{x, y, x + width, y + height});
        pairs.insert(pairs.end(),
                     {{db::col::kAlpha, IntToText(alpha)}, {db::col::kIdtPage, pageIdt}, {db::col::kImageExt, ext}});
        // Row and picture bytes in one statement: a picture that cannot be stored leaves no row.
        if (!SetRecordWithBlob(Book(), db::kPageImageS, db::col::kIdt, idt, Handle(), pairs, db::col::kImageData, file))
            return nullptr;
    }
    auto picture = std::make_unique<CWndImage>();
    picture->SetIdt(idt);
    picture->SetOpacity(alpha);
    if (!picture->CreateOnPage(Handle(), RECT{x, y, x + width, y + height})) {
        // Only a row made by this call is undone; a loaded picture keeps its row when its window
        // cannot be created.
        if (isNew) ExecSql(Book(), {L"delete from T_PageImageS where Idt = ?", {idt}}, Handle(), true);
        return nullptr;
    }
    picture->SetImageFile(file);
    TDoInvalidateAndPaint(picture->Handle(), 0, 0, 0, 0);
    pictures_.push_back(std::move(picture));
    // The local pointer was emptied by the move, so the result is taken from the list.
    return pictures_.back().get();
}

void CDlgDiary::AddPicture(int x, int y) {
    const std::wstring chosen = ChoosePictureFile(Handle());
    // A cancelled choice or a file that does not load as an image ends here, before anything is
    // copied or stored.
    if (chosen.empty() || !LoadsAsImage(chosen)) return;
    const std::wstring ext = SafeImageExt(GetFileExt(chosen));
    const std::wstring base = MakeTempPath(stores_.tempFolder, L"NoteImage_", L"");
    const std::wstring copy = base + ext;
    // The page works on its own copy, so the chosen file may later be moved or deleted.
    if (!::CopyFileW(chosen.c_str(), copy.c_str(), FALSE)) return;
    // The path goes without its extension: the picture's file is that path plus the extension.
    // The new picture becomes the active one, as if it had been clicked.
    if (CWndImage* picture = CreatePicture(current_, base, kNewPictureSize.cx, kNewPictureSize.cy, ext, L"", 100, x, y)) {
        ::EnableWindow(picture->Handle(), TRUE);
        ::SetFocus(picture->Handle());
        active_ = picture;
    } else
        ::DeleteFileW(copy.c_str());
    SavePageShot(current_);
}

// With no active picture these three pass null, which the called methods ignore.
void CDlgDiary::ChangeActivePicture() { ChangePicture(active_); }
void CDlgDiary::DeleteActivePicture() { DeletePicture(active_); }
void CDlgDiary::SaveActivePicturePos() { SavePicturePos(active_ ? active_->Handle() : nullptr); }

void CDlgDiary::ChangePicture(CWndImage* picture) {
    // Only a picture still on the page's list is changed.
    if (!picture || !PictureOf(picture->Handle())) return;
    const std::wstring chosen = ChoosePictureFile(Handle());
    if (chosen.empty() || !LoadsAsImage(chosen)) return;
    const std::wstring ext = SafeImageExt(GetFileExt(chosen));
    const std::wstring copy = MakeTempPath(stores_.tempFolder, L"PageImage_", L"") + ext;
    if (!::CopyFileW(chosen.c_str(), copy.c_str(), FALSE)) return;
    // The book comes before the window: if the write fails, the old image stays in both. Only the
    // extension and the bytes are replaced, so place, size and opacity remain.
    if (!SetRecordWithBlob(Book(), db::kPageImageS, db::col::kIdt, picture->GetIdt(), Handle(),
                           {{db::col::kImageExt, ext}}, db::col::kImageData, copy)) {
        ::DeleteFileW(copy.c_str());
        return;
    }
    picture->SetImageFile(copy);
    const RECT r = RectOnParent(picture->Handle());
    TDoInvalidateAndPaint(Handle(), r.left, r.top, r.right, r.bottom);
    SavePageShot(current_);
}

// The list is searched by address, so a pointer that is no longer listed is never followed. The
// row goes first, and if that fails the picture stays on the page and in the book.
void CDlgDiary::DeletePicture(CWndImage* picture) {
    if (!picture) return;
    size_t i = 0;
    while (i < pictures_.size() && pictures_[i].get() != picture) ++i;
    if (i == pictures_.size()) return;
    if (!ExecSql(Book(), {L"delete from T_PageImageS where Idt = ?", {picture->GetIdt()}}, Handle(), true)) return;
    const RECT r = RectOnParent(picture->Handle());
    // Cleared before the object is freed, or the picture commands would use a dead pointer.
    if (active_ == picture) active_ = nullptr;
    std::unique_ptr<CWndImage> gone = std::move(pictures_[i]);
    pictures_.erase(pictures_.begin() + static_cast<std::ptrdiff_t>(i));
    // Freed ahead of the repaint and the snapshot, which are to show the page without it.
    gone.reset();
    TDoInvalidateAndPaint(Handle(), r.left, r.top, r.right, r.bottom);
    SavePageShot(current_);
}

// Takes a window handle instead of a pointer, so a late call is checked against the list before
// any picture is used. Only the four geometry columns are written.
void CDlgDiary::SavePicturePos(HWND wnd) {
    CWndImage* picture = wnd ? PictureOf(wnd) : nullptr;
    if (!picture) return;  // a picture that is gone by now has nothing left to store
    SetRecord(Book(), db::col::kIdt, db::kPageImageS, db::col::kIdt, picture->GetIdt(), Handle(),
              GeometryPairs(RectOnParent(wnd)));
    SavePageShot(current_);
}

void CDlgDiary::EndActiveEdit() {
    // Ending an edit can lead back here through focus changes; the first flag stops that, and the
    // second keeps boxes from being saved while they are being destroyed.
    if (endingEdits_ || destroyingItems_) return;
    endingEdits_ = true;
    // A box may leave the list while it ends: walk a copy and ask the list each time.
    std::vector<CWndRichEdit*> boxes;
    for (const auto& b : boxes_) boxes.push_back(b.get());
    for (CWndRichEdit* box : boxes) {
        bool listed = false;
        // Only addresses are compared, so a box that has left the list is not touched.
        for (const auto& b : boxes_) listed = listed || b.get() == box;
        if (!listed || !::IsWindow(box->Handle())) continue;
        // An enabled box is being edited. A disabled one that is not stored has no successful save
        // yet, so it gets another try.
        if (::IsWindowEnabled(box->Handle()) || !box->Stored()) box->EndEdit();
    }
    // Asks the toolbar for its own target, so it is hidden whichever box it was serving.
    g_RichEditToolBar.HideFor(g_RichEditToolBar.TargetBox());
    endingEdits_ = false;
}

// Saves nothing itself, and EndActiveEdit does nothing once the flag is up, so call that first, as
// ClearPage does.
void CDlgDiary::DestroyItems() {
    destroyingItems_ = true;
    for (auto& p : pictures_) {
        // Emptied slots stay in the list as null until clear() below, so the lists must not be
        // walked while the flag is set.
        p->Destroy();
        p.reset();
    }
    for (auto& b : boxes_) {
        // A box whose row never got its page (its save failed) leaves no row behind.
        if (!b->Stored()) ExecSql(Book(), {L"delete from T_RichEditS where Idt = ?", {b->GetIdt()}}, Handle(), false);
        b->Destroy();
        b.reset();
    }
    pictures_.clear();
    boxes_.clear();
    active_ = nullptr;
    destroyingItems_ = false;
}

void CDlgDiary::ClearPage() {
    // Ends open edits before the deletion; a box saved after it would put its row back into the
    // cleared page.
    EndActiveEdit();
    // Both deletions or neither: on failure the page keeps its items.
    if (!ExecSqlList(Book(), Handle(), true,
                     {{L"delete from T_PageImageS where IdtPage = ?", {current_}},
                      {L"delete from T_RichEditS where IdtPage = ?", {current_}}}))
        return;
    // Reached only once the rows are gone from the book, so the window never drops items the book
    // still holds.
    DestroyItems();
    TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0);
    // Last, so that the stored snapshot shows the emptied page.
    SavePageShot(current_);
}
