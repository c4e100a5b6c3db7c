// The editor's exports, called through Vantle.dll by ordinal: "no editor" results, text in and out,
// files, setter and getter pairs, and the joining of RTF files.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "DllEditors.h"

using dlleditors::DllEditorTest;

namespace {

// Builds a path in the temp folder that carries the process id, so two test processes running at
// once don't overwrite each other's files. GetTempPathW ends its result with a backslash, so the
// name follows without a separator. Within one process the same name gives the same path, so tests
// that share a name such as out.rtf must clean up after themselves.
std::wstring TempPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"vt_exports_" + std::to_wstring(::GetCurrentProcessId()) + L"_" + name;
}

// Folders count as existing too, and a path whose parent folder is missing counts as absent.
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Binary mode keeps the bytes as given, with no newline translation. A failed ASSERT here leaves
// this helper but not the calling test, which runs on with the failure recorded.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// A file that can't be opened and an empty file both give an empty string, so a caller comparing
// before and after has to rule out the empty case itself.
std::string ReadBytes(const std::wstring& path) {
    std::string out;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}

}  // namespace

class RichEditExportsTest : public DllEditorTest {};

TEST_F(RichEditExportsTest, EveryEditorOrdinalIsExported) {
    // Both ranges are inclusive: 34 ordinals here and 8 in the next loop. The failing ordinal is
    // printed, since the loop would otherwise hide which one is missing.
    for (WORD ordinal = 1301; ordinal <= 1334; ++ordinal)
        EXPECT_TRUE(dlleditors::Export<void*>(ordinal) != nullptr) << ordinal;
    for (WORD ordinal = 1344; ordinal <= 1351; ++ordinal)
        EXPECT_TRUE(dlleditors::Export<void*>(ordinal) != nullptr) << ordinal;
    EXPECT_TRUE(dlleditors::Export<void*>(10021) != nullptr);
    EXPECT_TRUE(dlleditors::Export<void*>(1335) == nullptr);  // the gap up to 1343 stays free
}

TEST_F(RichEditExportsTest, AWindowThatIsNoEditorGetsTheNoEditorResults) {
    HWND plain = ::CreateWindowExW(0, L"Static", L"plain", WS_CHILD, 0, 0, 50, 20, host_.get(), nullptr, nullptr,
                                   nullptr);
    // This handle belonged to a real editor holding text, so state kept for it after its
    // destruction would show up below as a length other than 0.
    HWND destroyed = Editor();
    ASSERT_TRUE(destroyed);
    Insert(destroyed, L"gone");
    ::DestroyWindow(destroyed);
    const std::wstring existing = TempPath(L"existing.rtf");
    // The content is well-formed RTF, so a refused load is due to the window and not to the file.
    WriteBytes(existing, "{\\rtf1 text}");
    const std::wstring unwritten = TempPath(L"unwritten.rtf");
    ::DeleteFileW(unwritten.c_str());

    struct Case {
        const char* what;
        HWND wnd;
    } cases[] = {{"null handle", nullptr}, {"plain window", plain}, {"destroyed editor", destroyed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND w = c.wnd;
        EXPECT_EQ(0, VANTLE_EXPORT(TRichEditGetLength, 1321)(w));
        EXPECT_EQ(0, VANTLE_EXPORT(TRichEditGetSelLength, 1326)(w));
        // Filled with x so that a written terminator can be told from a buffer left alone. The
        // size 8 counts the terminator.
        wchar_t buffer[8] = L"xxxxxxx";
        VANTLE_EXPORT(TRichEditGetText, 1322)(w, buffer, 8);
        EXPECT_EQ(L'\0', buffer[0]);
        // The previous call has put a terminator at the front, so the buffer is refilled before
        // the next export is checked.
        wmemcpy(buffer, L"xxxxxxx", 8);
        VANTLE_EXPORT(TRichEditGetSelText, 1325)(w, buffer, 8);
        EXPECT_EQ(L'\0', buffer[0]);
        wmemcpy(buffer, L"xxxxxxx", 8);
        VANTLE_EXPORT(TRichEditGetCurFontName, 1318)(w, buffer, 8);
        EXPECT_EQ(std::wstring(L"xxxxxxx"), buffer);  // untouched
        EXPECT_EQ(0, VANTLE_EXPORT(TRichEditIsEmpty, 1349)(w));
        EXPECT_EQ(0, VANTLE_EXPORT(TRichEditGetFontStyle, 1306)(w));
        // The results are not uniformly zero: text colour, font size and line height have their
        // own values. Size 10 also differs from the 9 that a new editor reports in
        // SettersAndGettersAgree.
        EXPECT_EQ(0xFF000000u, VANTLE_EXPORT(TRichEditGetCurTextColor, 1311)(w));
        EXPECT_EQ(0u, VANTLE_EXPORT(TRichEditGetCurTextBkColor, 1312)(w));
        EXPECT_EQ(10, VANTLE_EXPORT(TRichEditGetFontSize, 1316)(w));
        EXPECT_DOUBLE_EQ(1.0, VANTLE_EXPORT(TRichEditGetCurLineHeight, 1313)(w));
        // A new editor reports 1 for wrapping and for links, so the 0 expected here is a separate
        // result and not the editor's default.
        EXPECT_EQ(0, VANTLE_EXPORT(TRichEditIsAutoChangeLine, 1302)(w));
        EXPECT_EQ(0, VANTLE_EXPORT(TRichEditIsAutoExternWH, 1319)(w));
        EXPECT_EQ(0, VANTLE_EXPORT(TRichEditIsEnableUrl, 1329)(w));
        EXPECT_EQ(0, VANTLE_EXPORT(TRichEditIsEncrypt, 1304)(w));
        EXPECT_EQ(0, VANTLE_EXPORT(TRichEditLoadRtf, 1333)(w, existing.c_str(), TRUE));
        EXPECT_EQ(0, VANTLE_EXPORT(TRichEditSaveRft, 1345)(w, unwritten.c_str()));
        // A refused save must not truncate a file that is already there; the bytes are compared
        // once all cases have run.
        EXPECT_EQ(0, VANTLE_EXPORT(TRichEditSaveRft, 1345)(w, existing.c_str()));
        EXPECT_FALSE(Exists(unwritten));

        // The exports without a result do nothing.
        VANTLE_EXPORT(TRichEditSetAutoChangeLine, 1301)(w, FALSE);
        VANTLE_EXPORT(TRichEditSetEncrypt, 1303)(w, TRUE);
        VANTLE_EXPORT(TRichEditSetFontStyle, 1305)(w, 1);
        VANTLE_EXPORT(TRichEditInsertText, 1307)(w, L"abc");
        VANTLE_EXPORT(TRichEditSetTextColor, 1308)(w, 0xFFFF0000);
        VANTLE_EXPORT(TRichEditSetTextBkColor, 1309)(w, 0xFF00FF00);
        VANTLE_EXPORT(TRichEditSetNoSel, 1310)(w);
        VANTLE_EXPORT(TRichEditSetLineHeight, 1314)(w, 2.0f);
        VANTLE_EXPORT(TRichEditSetFontSize, 1315)(w, 20);
        VANTLE_EXPORT(TRichEditSetFontName, 1317)(w, L"Arial");
        VANTLE_EXPORT(TRichEditSetLineIcon, 1320)(w, L"");
        VANTLE_EXPORT(TRichEditClearFormat, 1323)(w);
        VANTLE_EXPORT(TRichEditEnableReadOnly, 1324)(w, TRUE);
        VANTLE_EXPORT(TRichEditUndo, 1327)(w);
        VANTLE_EXPORT(TRichEditRedo, 1328)(w);
        VANTLE_EXPORT(TRichEditEnableUrl, 1330)(w, FALSE);
        VANTLE_EXPORT(TRichEditDoBackspace, 1331)(w);
        VANTLE_EXPORT(TRicEditSetKeepUnCmdI, 1332)(w);
        VANTLE_EXPORT(TRichEditPointDown, 1334)(w, 5, 5);
        VANTLE_EXPORT(TRichEditEnableAutoExternWH, 1344)(w, TRUE);
        VANTLE_EXPORT(TRichEditPaste, 1346)(w);
        VANTLE_EXPORT(TRichEditDoCut, 1347)(w);
        VANTLE_EXPORT(TRichEditInsertImage, 1348)(w, existing.c_str());
        VANTLE_EXPORT(TRichEditEnableInActiveHideBorder, 1350)(w, TRUE);
        VANTLE_EXPORT(TRichEditDoCopy, 1351)(w);
        MSG m;
        // Paste works through a posted message, so a refused one must leave nothing in the queue.
        // With the null handle, PeekMessageW looks at the messages of all windows of this thread.
        EXPECT_FALSE(::PeekMessageW(&m, w, WM_PASTE, WM_PASTE, PM_REMOVE));
    }
    // The plain window's title is its text, so an insert, cut or paste that reached it would show
    // here.
    wchar_t title[16] = {};
    ::GetWindowTextW(plain, title, 16);
    EXPECT_EQ(std::wstring(L"plain"), title);
    EXPECT_EQ("{\\rtf1 text}", ReadBytes(existing));
    ::DeleteFileW(existing.c_str());
}

TEST_F(RichEditExportsTest, TextGoesInAndComesBackWithinTheBuffer) {
    HWND e = Editor();
    ASSERT_TRUE(e);
    EXPECT_TRUE(VANTLE_EXPORT(TRichEditIsEmpty, 1349)(e));
    Insert(e, L"ab\r\nc");
    EXPECT_FALSE(VANTLE_EXPORT(TRichEditIsEmpty, 1349)(e));
    // Five characters went in, but CR LF is kept as a single CR: a, b, CR, c makes 4.
    EXPECT_EQ(4, VANTLE_EXPORT(TRichEditGetLength, 1321)(e));
    EXPECT_EQ(std::wstring(L"ab\rc"), Text(e));

    // A buffer too small for the text gets its start, terminated, and nothing past its end.
    wchar_t buffer[6] = {L'#', L'#', L'#', L'#', L'#', L'#'};
    // Size 3 holds a, b and the terminator in indexes 0 to 2, so index 3 must still be the marker.
    VANTLE_EXPORT(TRichEditGetText, 1322)(e, buffer, 3);
    EXPECT_EQ(std::wstring(L"ab"), std::wstring(buffer));
    EXPECT_EQ(L'#', buffer[3]);
    // Size 0 leaves no room even for a terminator, so the a from the previous call stays.
    VANTLE_EXPORT(TRichEditGetText, 1322)(e, buffer, 0);
    EXPECT_EQ(L'a', buffer[0]);

    // Right after an edit, without asking for the length first.
    Insert(e, L"d");
    wchar_t all[16] = {};
    VANTLE_EXPORT(TRichEditGetText, 1322)(e, all, 16);
    EXPECT_EQ(std::wstring(L"ab\rcd"), std::wstring(all));

    // Backspace takes away the d. Undo then reverts just that deletion and not the insert before
    // it, and redo applies it again.
    VANTLE_EXPORT(TRichEditDoBackspace, 1331)(e);
    EXPECT_EQ(std::wstring(L"ab\rc"), Text(e));
    VANTLE_EXPORT(TRichEditUndo, 1327)(e);
    EXPECT_EQ(std::wstring(L"ab\rcd"), Text(e));
    VANTLE_EXPORT(TRichEditRedo, 1328)(e);
    EXPECT_EQ(std::wstring(L"ab\rc"), Text(e));
}

TEST_F(RichEditExportsTest, SavedFileLoadsIntoASecondEditor) {
    HWND first = Editor(), second = Editor();
    ASSERT_TRUE(first && second);
    Insert(first, L"line one\r\nline two");
    const std::wstring file = TempPath(L"saved.rtf");
    EXPECT_TRUE(VANTLE_EXPORT(TRichEditSaveRft, 1345)(first, file.c_str()));
    EXPECT_TRUE(VANTLE_EXPORT(TRichEditLoadRtf, 1333)(second, file.c_str(), TRUE));
    EXPECT_EQ(Text(first), Text(second));
    // Loading again without replacing appends at the caret.
    EXPECT_TRUE(VANTLE_EXPORT(TRichEditLoadRtf, 1333)(second, file.c_str(), FALSE));
    // The load leaves the caret at the end and adds no paragraph break of its own, so the second
    // copy starts right after "line two" on the same line.
    EXPECT_EQ(Text(first) + Text(first), Text(second));

    const std::wstring missing = TempPath(L"missing.rtf");
    ::DeleteFileW(missing.c_str());
    EXPECT_FALSE(VANTLE_EXPORT(TRichEditLoadRtf, 1333)(second, missing.c_str(), TRUE));
    const std::wstring noFolder = TempPath(L"no_such_folder\\x.rtf");
    EXPECT_FALSE(VANTLE_EXPORT(TRichEditSaveRft, 1345)(first, noFolder.c_str()));
    EXPECT_FALSE(Exists(noFolder));

    // A file the reader rejects: 0, and the document stays as it was, also for a replacing load.
    const std::wstring bad = TempPath(L"bad.rtf");
    // Neither of the two opened groups is closed.
    WriteBytes(bad, "{\\rtf1 unclosed {\\b group");
    const std::wstring before = Text(second);
    EXPECT_FALSE(VANTLE_EXPORT(TRichEditLoadRtf, 1333)(second, bad.c_str(), TRUE));
    EXPECT_EQ(before, Text(second));
    ::DeleteFileW(bad.c_str());
    ::DeleteFileW(file.c_str());
}

TEST_F(RichEditExportsTest, AWordProcessorsFileLoadsWithItsText) {
    HWND e = Editor();
    ASSERT_TRUE(e);
    const std::wstring file = ProgramDirFile(L"testdata\\wordpad.rtf");
    // Stops here when the test data is not beside the program, so that doesn't look like a reader
    // failure.
    ASSERT_TRUE(Exists(file));
    EXPECT_TRUE(VANTLE_EXPORT(TRichEditLoadRtf, 1333)(e, file.c_str(), TRUE));
    const std::wstring text = Text(e);
    // Looks for a passage and not the whole text, with the paragraph break as CR.
    EXPECT_NE(std::wstring::npos, text.find(L"Dear diary,\rsecond line")) << std::string(text.begin(), text.end());
}

TEST_F(RichEditExportsTest, SettersAndGettersAgree) {
    HWND e = Editor();
    ASSERT_TRUE(e);
    auto style = VANTLE_EXPORT(TRichEditGetFontStyle, 1306);
    // The setter flips the bits it is given and does not assign them. From 0, 1 | 4 gives 5;
    // passing 4 again clears that bit and leaves 1, where an assignment would give 4.
    VANTLE_EXPORT(TRichEditSetFontStyle, 1305)(e, 1 | 4);
    EXPECT_EQ(5, style(e));
    VANTLE_EXPORT(TRichEditSetFontStyle, 1305)(e, 4);
    EXPECT_EQ(1, style(e));

    VANTLE_EXPORT(TRichEditSetTextColor, 1308)(e, 0xFF123456);
    EXPECT_EQ(0xFF123456u, VANTLE_EXPORT(TRichEditGetCurTextColor, 1311)(e));
    VANTLE_EXPORT(TRichEditSetTextBkColor, 1309)(e, 0xFFABCDEF);
    EXPECT_EQ(0xFFABCDEFu, VANTLE_EXPORT(TRichEditGetCurTextBkColor, 1312)(e));
    VANTLE_EXPORT(TRichEditSetTextBkColor, 1309)(e, 0);
    EXPECT_EQ(0u, VANTLE_EXPORT(TRichEditGetCurTextBkColor, 1312)(e));

    auto setSize = VANTLE_EXPORT(TRichEditSetFontSize, 1315);
    auto getSize = VANTLE_EXPORT(TRichEditGetFontSize, 1316);
    EXPECT_EQ(9, getSize(e));
    setSize(e, 14);
    EXPECT_EQ(14, getSize(e));
    setSize(e, 0);  // ignored
    setSize(e, -3);
    EXPECT_EQ(14, getSize(e));
    // Too large a size is clamped, unlike zero and negative ones: had it been ignored, 14 would be
    // read back.
    setSize(e, 100000);  // held to the reader's largest size
    EXPECT_EQ(1638, getSize(e));

    VANTLE_EXPORT(TRichEditSetFontName, 1317)(e, L"Arial");
    wchar_t face[260] = {};
    VANTLE_EXPORT(TRichEditGetCurFontName, 1318)(e, face, 260);
    EXPECT_EQ(std::wstring(L"Arial"), face);
    // Size 2 has room for one letter and the terminator; the third element guards the end.
    wchar_t shortFace[3] = {L'#', L'#', L'#'};
    VANTLE_EXPORT(TRichEditGetCurFontName, 1318)(e, shortFace, 2);
    EXPECT_EQ(std::wstring(L"A"), std::wstring(shortFace));
    EXPECT_EQ(L'#', shortFace[2]);

    VANTLE_EXPORT(TRichEditSetLineHeight, 1314)(e, 1.5f);
    EXPECT_NEAR(1.5, VANTLE_EXPORT(TRichEditGetCurLineHeight, 1313)(e), 1e-6);

    // One on/off property with its setter, its getter and the value a new editor reports. The
    // plain function pointers let one loop check all the pairs.
    struct Switch {
        const char* what;
        void (*set)(HWND, BOOL);
        BOOL (*get)(HWND);
        BOOL initial;
    } switches[] = {
        {"wrap", VANTLE_EXPORT(TRichEditSetAutoChangeLine, 1301), VANTLE_EXPORT(TRichEditIsAutoChangeLine, 1302), 1},
        {"masked", VANTLE_EXPORT(TRichEditSetEncrypt, 1303), VANTLE_EXPORT(TRichEditIsEncrypt, 1304), 0},
        {"auto-extend", VANTLE_EXPORT(TRichEditEnableAutoExternWH, 1344), VANTLE_EXPORT(TRichEditIsAutoExternWH, 1319), 0},
        {"links", VANTLE_EXPORT(TRichEditEnableUrl, 1330), VANTLE_EXPORT(TRichEditIsEnableUrl, 1329), 1},
    };
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.initial, s.get(e));
        s.set(e, !s.initial);
        // The comparison with 0 accepts any non-zero BOOL as on.
        EXPECT_EQ(!s.initial, s.get(e) != 0);
        // Put back so that the text steps after the loop run on an editor in its initial state,
        // unmasked above all.
        s.set(e, s.initial);
        EXPECT_EQ(s.initial, s.get(e));
    }

    // Selection read-back and collapsing it.
    Insert(e, L"hello");
    HoldCtrlForSelectAll(e);
    EXPECT_EQ(5, VANTLE_EXPORT(TRichEditGetSelLength, 1326)(e));
    wchar_t sel[8] = {};
    VANTLE_EXPORT(TRichEditGetSelText, 1325)(e, sel, 8);
    EXPECT_EQ(std::wstring(L"hello"), sel);
    VANTLE_EXPORT(TRichEditSetNoSel, 1310)(e);
    EXPECT_EQ(0, VANTLE_EXPORT(TRichEditGetSelLength, 1326)(e));
}

TEST_F(RichEditExportsTest, ReadOnlyRefusesTypingButNotTheExports) {
    HWND e = Editor();
    ASSERT_TRUE(e);
    VANTLE_EXPORT(TRichEditEnableReadOnly, 1324)(e, TRUE);
    ::SendMessageW(e, WM_CHAR, L'x', 1);
    EXPECT_EQ(std::wstring(), Text(e));
    // Read-only stops the typed x but not this insert. The caret ends up behind the y, so the x
    // typed after unlocking gives "yx".
    Insert(e, L"y");
    EXPECT_EQ(std::wstring(L"y"), Text(e));
    VANTLE_EXPORT(TRichEditEnableReadOnly, 1324)(e, FALSE);
    ::SendMessageW(e, WM_CHAR, L'x', 1);
    EXPECT_EQ(std::wstring(L"yx"), Text(e));
}

// Makes input files and reads results through short-lived editors, so what a test compares has
// passed through the file alone. Files returned by Rtf are the test's to delete.
class CombineRtfTest : public DllEditorTest {
protected:
    // Writes an RTF file holding the text, through an editor of the library.
    std::wstring Rtf(const wchar_t* name, const wchar_t* text) {
        HWND e = Editor();
        Insert(e, text);
        std::wstring path = TempPath(name);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(VANTLE_EXPORT(TRichEditSaveRft, 1345)(e, path.c_str()));
        ::DestroyWindow(e);
        return path;
    }
    std::wstring TextOf(const std::wstring& path) {
        HWND e = Editor();
        EXPECT_TRUE(VANTLE_EXPORT(TRichEditLoadRtf, 1333)(e, path.c_str(), TRUE));
        std::wstring text = Text(e);
        ::DestroyWindow(e);
        return text;
    }
    // The export returns nothing, so the tests judge it by the output file.
    void Combine(const std::wstring& out, const std::wstring& a, const std::wstring& b) {
        VANTLE_EXPORT(TCombineRtf, 10021)(host_.get(), out.c_str(), a.c_str(), b.c_str());
    }
};

TEST_F(CombineRtfTest, JoinsTwoFilesWithOneParagraphBreak) {
    const std::wstring a = Rtf(L"a.rtf", L"first"), b = Rtf(L"b.rtf", L"second"), out = TempPath(L"out.rtf");
    ::DeleteFileW(out.c_str());
    Combine(out, a, b);
    EXPECT_EQ(std::wstring(L"first\rsecond"), TextOf(out));
    // Twice onto its own output: the output is read before it is replaced.
    Combine(out, out, b);
    EXPECT_EQ(std::wstring(L"first\rsecond\rsecond"), TextOf(out));
    // A joined file is itself a valid first input, and each round adds exactly one break; none
    // pile up at the end.
    Combine(out, out, b);
    EXPECT_EQ(std::wstring(L"first\rsecond\rsecond\rsecond"), TextOf(out));
    for (const std::wstring& f : {a, b, out}) ::DeleteFileW(f.c_str());
}

TEST_F(CombineRtfTest, AMissingFirstFileGivesTheSecondAloneAndNeitherAnEmptyDocument) {
    const std::wstring b = Rtf(L"b.rtf", L"second"), missing = TempPath(L"none.rtf"), out = TempPath(L"out.rtf");
    ::DeleteFileW(missing.c_str());
    // A missing first file adds no break either: the result is "second", not a CR followed by it.
    Combine(out, missing, b);
    EXPECT_EQ(std::wstring(L"second"), TextOf(out));
    // The output still holds "second" from the step before, so an empty text shows that it was
    // really replaced.
    Combine(out, missing, missing);
    EXPECT_TRUE(Exists(out));
    EXPECT_EQ(std::wstring(), TextOf(out));
    for (const std::wstring& f : {b, out}) ::DeleteFileW(f.c_str());
}

TEST_F(CombineRtfTest, AnUnreadableInputLeavesTheOutputAsItWas) {
    const std::wstring good = Rtf(L"good.rtf", L"kept"), bad = TempPath(L"bad.rtf"), out = TempPath(L"out.rtf");
    WriteBytes(bad, "{\\rtf1 broken {");
    Combine(out, good, good);
    // Compares bytes and not text, so even a rewrite with the same text could be noticed. The
    // check for empty matters because ReadBytes gives an empty string for a missing file too.
    const std::string before = ReadBytes(out);
    ASSERT_FALSE(before.empty());
    Combine(out, out, bad);
    EXPECT_EQ(before, ReadBytes(out));
    // The broken file is tried in both positions. Unlike a missing first file, which is skipped,
    // an unreadable one cancels the whole join.
    Combine(out, bad, good);
    EXPECT_EQ(before, ReadBytes(out));
    for (const std::wstring& f : {good, bad, out}) ::DeleteFileW(f.c_str());
}

// Holds the clipboard lock: the paste reads the session's clipboard.
class RichEditExportsClipboardTest : public DllEditorTest {};

TEST_F(RichEditExportsClipboardTest, PasteIsPostedAndArrivesAfterPumping) {
    HWND e = Editor();
    ASSERT_TRUE(e);
    // Opened with a real window because EmptyClipboard makes that window the owner; with a null
    // one SetClipboardData would fail.
    ASSERT_TRUE(::OpenClipboard(host_.get()));
    ASSERT_TRUE(::EmptyClipboard());
    const wchar_t text[] = L"pasted";
    // The size includes the terminator, 7 characters or 14 bytes, which CF_UNICODETEXT needs.
    // Clipboard memory has to be movable.
    HGLOBAL g = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(text));
    memcpy(::GlobalLock(g), text, sizeof(text));
    ::GlobalUnlock(g);
    // From here the system owns the memory, so it is not freed. The clipboard is closed before the
    // paste so that the editor can open it.
    ASSERT_TRUE(::SetClipboardData(CF_UNICODETEXT, g));
    ::CloseClipboard();

    VANTLE_EXPORT(TRichEditPaste, 1346)(e);
    EXPECT_EQ(std::wstring(), Text(e));  // returned before anything was pasted
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
    EXPECT_EQ(std::wstring(L"pasted"), Text(e));

    // Copy and cut through the exports.
    HoldCtrlForSelectAll(e);
    // Cut takes effect before the call returns, so the text is checked without pumping; the paste
    // after it needs the message loop again.
    VANTLE_EXPORT(TRichEditDoCut, 1347)(e);
    EXPECT_EQ(std::wstring(), Text(e));
    VANTLE_EXPORT(TRichEditPaste, 1346)(e);
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
    EXPECT_EQ(std::wstring(L"pasted"), Text(e));

    // The export pastes also into a read-only editor.
    VANTLE_EXPORT(TRichEditEnableReadOnly, 1324)(e, TRUE);
    VANTLE_EXPORT(TRichEditPaste, 1346)(e);
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
    // The caret stands behind the first copy, so the second one is appended.
    EXPECT_EQ(std::wstring(L"pastedpasted"), Text(e));
}
