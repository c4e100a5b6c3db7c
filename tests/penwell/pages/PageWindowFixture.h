// A real page window over a book in a temporary folder, with the editor attached, message boxes and the
// picture dialog answered by the test, and helpers to read the book's rows.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

#include "CDlgDiary.h"
#include "DbNames.h"
#include "DocCmd.h"
#include "FileIo.h"
#include "GdiplusUtils.h"
#include "MsgBox.h"
#include "PictureChooser.h"
#include "RichEdit.h"
#include "ShippedFiles.h"
#include "SqlFunctions.h"
#include "Sqlite.h"
#include "TSub.h"
#include "TempDir.h"
#include "VantleApi.h"

namespace pagetest {

// What the page asked through the message box, answered with `answer`.
struct BoxLog {
    std::vector<std::wstring> texts;
    int answer = kMsgBoxResultYes;
};
inline BoxLog& Boxes() {
    static BoxLog log;
    return log;
}
inline int RecordBox(const std::wstring& text, const std::wstring&, HWND, unsigned, bool) {
    Boxes().texts.push_back(text);
    return Boxes().answer;
}

// The file the picture dialog "chooses".
inline std::wstring& ChosenFile() {
    static std::wstring path;
    return path;
}
inline std::wstring ChooseForTest(HWND) { return ChosenFile(); }

inline bool& QuitSeen() {
    static bool seen = false;
    return seen;
}
// Handles what is posted (picture commands, freeing of deleted boxes); a quit message is taken away
// and remembered for TakeQuit.
inline void Pump() {
    MSG msg;
    for (int round = 0; round < 3; ++round)
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                QuitSeen() = true;
                continue;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
}
// True when a quit message was posted since the last call.
inline bool TakeQuit() {
    Pump();
    const bool seen = QuitSeen();
    QuitSeen() = false;
    return seen;
}

// A PNG picture of one colour, written with GDI+.
inline bool WritePng(const std::wstring& path, int w, int h, Gdiplus::ARGB argb) {
    CLSID png;
    if (!EnsureGdiplus() || GetEncoderClsid(L"image/png", &png) < 0) return false;
    Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&bitmap);
        g.Clear(Gdiplus::Color(argb));
    }
    return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

inline std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((folder + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    return names;
}

class PageWindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (UndoGroupCounter() < 2) UndoGroupCounter() = 2;  // the first group of a process is never undone
        BindRichEditSkin();
        ASSERT_TRUE(TSubApp(nullptr));
        SetMsgBoxImpl(&RecordBox);
        QuitSeen() = false;
        Boxes() = BoxLog();
        SetPictureChooser(&ChooseForTest);
        ChosenFile().clear();
        temp_ = dir_.Path() + L"\\tmp\\";
        ASSERT_TRUE(::CreateDirectoryW(temp_.c_str(), nullptr));
        const std::wstring bookPath = CopyShipped(dir_, L"DiaryData.db", L"book.ddb");
        const std::wstring userPath = CopyShipped(dir_, L"UserData.db", L"UserData.db");
        ASSERT_FALSE(bookPath.empty());
        ASSERT_FALSE(userPath.empty());
        ASSERT_TRUE(book_.Open(bookPath, L""));
        ASSERT_TRUE(user_.Open(userPath, L""));
        ASSERT_TRUE(ExecSql(book_, {db::kCreateWndPosSql, {}}, nullptr, false));
    }
    void TearDown() override {
        diary_.reset();
        Pump();
        TakeQuit();
        SetPictureChooser(nullptr);
        SetMsgBoxImpl(nullptr);
        ExitSubclassing();
    }

    PageStores Stores() {
        PageStores s;
        s.book = &book_;
        s.user = &user_;
        s.tempFolder = temp_;
        s.templateIdt = L"def_tmp";
        return s;
    }
    CDlgDiary& Open() {
        diary_.reset(new CDlgDiary(Stores()));
        EXPECT_TRUE(diary_->CreateAndShow());
        return *diary_;
    }
    HWND Page() const { return diary_->Handle(); }

    std::wstring Value(const std::wstring& sql, const SqlValues& values = {}) {
        std::wstring v;
        QueryValue(book_, {sql, values}, v, nullptr, false);
        return v;
    }
    int Count(const std::wstring& sql, const SqlValues& values = {}) { return StoredIntOf(Value(sql, values)); }
    static int StoredIntOf(const std::wstring& text) { return text.empty() ? -1 : std::stoi(text); }
    SqlRows Rows(const std::wstring& sql, const SqlValues& values = {}) {
        SqlRows rows;
        QueryRows(book_, {sql, values}, rows, nullptr, false);
        return rows;
    }
    // The bytes of a blob, through a file.
    std::string Blob(const std::wstring& column, const std::wstring& table, const std::wstring& idt) {
        const std::wstring path = dir_.File(L"blob.bin");
        ::DeleteFileW(path.c_str());
        std::string bytes;
        if (ReadBlobField(book_, column, table, db::col::kIdt, idt, path)) ReadWholeFile(path, bytes);
        ::DeleteFileW(path.c_str());
        return bytes;
    }
    void AddPage(const std::wstring& idt, const std::wstring& created) {
        ASSERT_TRUE(ExecSql(book_, {L"insert into T_PageS (Idt, CreateDateTime, UpdateDateTime) values (?, ?, ?)",
                                    {idt, created, created}},
                            nullptr, false));
    }
    // A picture file in the test's folder that the picture dialog will choose next.
    std::wstring ChoosePng(const std::wstring& name, int w = 8, int h = 8, Gdiplus::ARGB argb = 0xFF0000FF) {
        const std::wstring path = dir_.File(name);
        EXPECT_TRUE(WritePng(path, w, h, argb));
        ChosenFile() = path;
        return path;
    }
    // A trigger that makes the statements it guards fail.
    void Refuse(const std::wstring& name, const std::wstring& when) {
        ASSERT_TRUE(ExecSql(book_, {L"create trigger " + name + L" " + when + L" begin select raise(abort, 'no'); end", {}},
                            nullptr, false));
    }
    static void Type(HWND box, const std::wstring& text) {
        for (wchar_t ch : text) ::SendMessageW(box, WM_CHAR, ch, 1);
    }
    static std::wstring TextOf(HWND box) {
        const int n = TRichEditGetLength(box) + 1;
        std::vector<wchar_t> buffer(static_cast<size_t>(n), L'\0');
        TRichEditGetText(box, buffer.data(), n);
        return buffer.data();
    }
    // A focus target outside the page's items.
    HWND Elsewhere() {
        if (!elsewhere_)
            elsewhere_.reset(::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE,
                                               -50, -50, 8, 8, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                                               nullptr));
        return elsewhere_.get();
    }

    TempDir dir_;
    std::wstring temp_;
    CSqlite book_;
    CSqlite user_;
    raii::Window elsewhere_;
    std::unique_ptr<CDlgDiary> diary_;
};

}  // namespace pagetest
