// Benchmark of RTF loading and saving: the editor window against the system's rich-edit control
// (riched20) on text-only files of 125 KB to 1 MB, each measurement in a fresh process. Both engines
// sit in a shown window of the same size with word wrap; a load is the file streamed in, laid out and
// painted once; a save is the whole document streamed out to a file. A "replace" load streams the file
// into a control that already shows it, as reopening a document in the same window does.
#include <windows.h>
#include <ole2.h>
#include <richedit.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "Profiler.h"
#include "FileIo.h"
#include "Module.h"
#include "Raii.h"
#include "RichEdit.h"
#include "RtfWriter.h"
#include "TSub.h"
#include "VantleApi.h"

namespace {

using bench::Clock;
using bench::Seconds;

// The editing area of a diary page.
const int kWindowWidth = 760;
const int kWindowHeight = 560;

// All zeros when the file could not be opened. The characters include one for each paragraph's
// end, the last one's too.
struct SampleFile {
    int paragraphs = 0;
    int characters = 0;
    size_t bytes = 0;
};

// A text-only file of the editor's dialect of about `target` bytes: Chinese and Latin text, now and then a
// bold, coloured or Latin-font word, paragraphs of 10 to 95 characters (about 6,000 in 1 MB).
SampleFile WriteSample(const std::wstring& path, size_t target) {
    SampleFile made;
    CRtfWriter w;
    if (!w.Open(path)) return made;
    const TRtfCharFormat plain;
    TRtfCharFormat bold = plain, red = plain, latin = plain;
    bold.style = kRtfBold;
    red.textColor = 0xFFC00000;
    latin.face = L"Arial";
    w.WriteHeader();
    // The tables come before the text and list the face and the colour that the latin and red
    // formats use.
    w.WriteFontTable({L"Arial", L"宋体"});
    w.WriteColorTable({0, 0xFF000000, 0xFFC00000});
    // The same seed for each size: a smaller file's text is the beginning of a larger one's, so
    // sizes differ in length and not in kind.
    bench::Random random(20240607);
    // The size is checked between paragraphs only, so the file passes the target by at most the
    // last paragraph and the closing.
    while (w.BytesWritten() < target) {
        if (made.paragraphs > 0) w.WriteParagraphBreak();
        w.BeginParagraph(1.0f);
        // Below(86) gives 0 to 85, hence 10 to 95 characters.
        std::wstring text = bench::SampleText(random, 10 + random.Below(86));
        size_t at = 0;
        while (at < text.size()) {
            // Runs are 4 to 43 characters long, the last one cut to what is left of the paragraph.
            size_t n = std::min(text.size() - at, static_cast<size_t>(4 + random.Below(40)));
            int pick = random.Below(60);
            // Three of 60 picks leave the plain format, so about one run in twenty is bold, red or
            // Arial.
            const TRtfCharFormat& f = pick == 0 ? bold : pick == 1 ? red : pick == 2 ? latin : plain;
            w.WriteRun(f, text.substr(at, n));
            at += n;
        }
        // The added one stands for the paragraph's end. Paragraphs of 10 and 20 characters count
        // as 32, though the file holds a single break between them; BenchRtf allows for this when
        // it compares lengths.
        made.characters += static_cast<int>(text.size()) + 1;
        ++made.paragraphs;
    }
    w.WriteEnd();
    // Taken after WriteEnd, so that the closing is included.
    made.bytes = w.BytesWritten();
    w.Close();
    return made;
}

// ---- child processes ----

// A shown top-level window of the benchmark, the host of either engine.
HWND NewHost() {
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"RtfBenchHost";
    ::RegisterClassExW(&wc);
    // The rectangle starts as the wanted client area and grows by any frame the style has, so both
    // engines get the same room.
    RECT r = {0, 0, kWindowWidth, kWindowHeight};
    ::AdjustWindowRectEx(&r, WS_POPUP, FALSE, 0);
    return ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, r.right - r.left, r.bottom - r.top,
                             nullptr, nullptr, wc.hInstance, nullptr);
}

// Returns once the queue is empty. The children call it before starting the clock, so messages
// left from creating and showing the windows are not handled inside a measurement.
void PumpMessages() {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

// The editor window as the program uses it: a child of a skinned host, with word wrap and its scroll bar.
int ChildEditor(const std::wstring& in, const std::wstring& out, bool replace, bool profile) {
    BindRichEditSkin();
    // An early return of 1 makes RunChild give back an empty string; Field then finds no "load",
    // and Measure reports the whole measurement as failed.
    if (!TRichEdit::RegisterWindowClass() || !TSubApp(nullptr)) return 1;
    raii::Window host(NewHost());
    if (!host) return 1;
    TSubWndAddType(host.get(), SUB_HDC);
    HWND wnd = ::CreateWindowExW(0, L"TRichEdit", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, kWindowWidth,
                                 kWindowHeight, host.get(), nullptr, classlib::LibraryModule(), nullptr);
    TRichEdit* editor = wnd ? TRichEdit::FromHandle(wnd) : nullptr;
    if (!editor) return 1;
    // The first painting of the empty editor happens here, outside the timing.
    TDoInvalidateAndPaint(host.get(), 0, 0, 0, 0);
    PumpMessages();
    // The untimed first load puts the same file on show, so the timed one has to replace an
    // existing document.
    if (replace) {
        if (editor->LoadRtf(in, FALSE) != 0) return 1;
        TDoInvalidateAndPaint(host.get(), 0, 0, 0, 0);
        PumpMessages();
    }
    auto start = Clock::now();
    int rc = 0;
    {
        // Sampling and the report, printed when this scope ends, fall inside the measured time.
        // BenchRtf does not pass "profile", so its figures are free of both.
        std::unique_ptr<bench::SamplingProfiler> profiler(profile ? new bench::SamplingProfiler : nullptr);
        rc = editor->LoadRtf(in, replace ? TRUE : FALSE);
        // Painting belongs to the load: layout and drawing are part of what the user waits for.
        TDoInvalidateAndPaint(host.get(), 0, 0, 0, 0);
    }
    double load = Seconds(start);
    start = Clock::now();
    bool saved = false;
    {
        std::unique_ptr<bench::SamplingProfiler> profiler(profile ? new bench::SamplingProfiler : nullptr);
        saved = editor->SaveRtf(out);
    }
    double save = Seconds(start);
    // The parent reads this line with Field, so the keys "load", "save" and "characters" must
    // match those it asks for.
    std::printf("load=%.6f save=%.6f paragraphs=%d characters=%d rc=%d\n", load, save,
                static_cast<int>(editor->document.paragraphs.size()), editor->document.GetTextLength(FALSE), rc);
    ::DestroyWindow(wnd);
    // The host goes after its child and before the subclassing is shut down, since it carries a
    // chain until then.
    host.reset();
    ExitSubclassing();
    return rc == 0 && saved ? 0 : 1;
}

// Reading moves pos forward, and it never passes the end of bytes; writing appends and leaves pos
// alone.
struct StreamBuffer {
    std::string bytes;
    size_t pos = 0;
};

// The control calls this until it gets zero bytes. With a buffer of 4,096, a file of 10,000 bytes
// arrives as 4,096, 4,096 and 1,808, and the next call reports 0. Returning 0 means no error.
DWORD CALLBACK StreamRead(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done) {
    auto* s = reinterpret_cast<StreamBuffer*>(cookie);
    size_t n = std::min(static_cast<size_t>(size), s->bytes.size() - s->pos);
    memcpy(buffer, s->bytes.data() + s->pos, n);
    s->pos += n;
    *done = static_cast<LONG>(n);
    return 0;
}

// Reporting the full size tells the control that the whole piece was taken.
DWORD CALLBACK StreamWrite(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done) {
    reinterpret_cast<StreamBuffer*>(cookie)->bytes.append(reinterpret_cast<const char*>(buffer), size);
    *done = size;
    return 0;
}

// The system's control as a program uses it: OLE initialised, a multi-line child with word wrap and a
// vertical scroll bar, no text limit, loaded and saved through its stream messages.
int ChildRichEdit(const std::wstring& in, const std::wstring& out, bool replace) {
    if (FAILED(::OleInitialize(nullptr))) return 1;
    // Loading the library registers the RichEdit20W class, so it has to come before the control is
    // created.
    raii::Module lib(::LoadLibraryW(L"riched20.dll"));
    if (!lib) return 1;
    raii::Window host(NewHost());
    if (!host) return 1;
    raii::Window edit(::CreateWindowExW(0, L"RichEdit20W", L"",
                                        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                                        0, 0, kWindowWidth, kWindowHeight, host.get(), nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr));
    if (!edit) return 1;
    ::SendMessageW(edit.get(), EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
    ::UpdateWindow(host.get());
    PumpMessages();
    StreamBuffer source;
    if (!ReadWholeFile(in, source.bytes)) return 1;
    // The stream must be read from its start, so the timed load below has a buffer of its own.
    if (replace) {
        EDITSTREAM first = {reinterpret_cast<DWORD_PTR>(&source), 0, StreamRead};
        ::SendMessageW(edit.get(), EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&first));
        ::UpdateWindow(host.get());
        PumpMessages();
        source.pos = 0;
    }
    auto start = Clock::now();
    StreamBuffer file;  // the file read inside the measurement, as the editor reads it
    if (!ReadWholeFile(in, file.bytes)) return 1;
    // The control leaves its error in dwError, which decides the exit code below.
    EDITSTREAM stream = {reinterpret_cast<DWORD_PTR>(&file), 0, StreamRead};
    ::SendMessageW(edit.get(), EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    ::UpdateWindow(host.get());
    double load = Seconds(start);
    start = Clock::now();
    StreamBuffer sink;
    EDITSTREAM back = {reinterpret_cast<DWORD_PTR>(&sink), 0, StreamWrite};
    ::SendMessageW(edit.get(), EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&back));
    // Writing the file is part of the save, as it is for the editor's SaveRtf.
    bool written = WriteWholeFile(out, sink.bytes.data(), sink.bytes.size());
    double save = Seconds(start);
    // Code page 1200 is UTF-16, so the length comes in characters and not in bytes.
    GETTEXTLENGTHEX length = {GTL_NUMCHARS, 1200};
    long characters = static_cast<long>(::SendMessageW(edit.get(), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
    std::printf("load=%.6f save=%.6f characters=%ld error=%lu\n", load, save, characters, stream.dwError);
    // Undone in reverse order: the control's code lives in the library, so the window must be gone
    // before the library is unloaded, and OLE is closed last.
    edit.reset();
    host.reset();
    lib.reset();
    ::OleUninitialize();
    return stream.dwError == 0 && written ? 0 : 1;
}

// ---- the comparison ----

struct Timing {
    // Negative times mark a failed measurement; BenchRtf tests for them.
    double load = -1;
    double save = -1;
    std::string output;  // of the last run
};

// Median of `runs` children "mode IN OUT [extra]".
Timing Measure(const std::wstring& mode, const std::wstring& in, const std::wstring& out, int runs,
               const wchar_t* extra = L"") {
    std::vector<double> loads, saves;
    Timing t;
    for (int i = 0; i < runs; ++i) {
        // The paths are quoted because the temporary folder's path may contain spaces.
        t.output = bench::RunChild(mode + L" \"" + in + L"\" \"" + out + L"\" " + extra);
        double load = bench::Field(t.output, "load"), save = bench::Field(t.output, "save");
        // One failed child discards the whole measurement, the earlier runs and the output
        // included.
        if (load < 0 || save < 0) return Timing();
        loads.push_back(load);
        saves.push_back(save);
    }
    // The two medians are taken separately, so they may come from different runs.
    t.load = bench::Median(loads);
    t.save = bench::Median(saves);
    return t;
}

// How many times slower the first time is: 0.9 s against 0.03 s gives 30. A failed measurement in
// the divisor, -1, gives 0.
double Ratio(double slow, double fast) { return fast > 0 ? slow / fast : 0; }

// The search starts behind the mode and the two paths, so a file called "replace" is not taken for
// the option. Needs at least three arguments, which BenchRtfChild checks first.
bool HasArg(const std::vector<std::wstring>& args, const wchar_t* word) {
    return std::find(args.begin() + 3, args.end(), word) != args.end();
}

}  // namespace

// RunChild starts this same program again, and these modes are how such a child is recognised.
// True means the mode was handled and the exit code set; on false the exit code is untouched.
bool BenchRtfChild(const std::vector<std::wstring>& args, int* exitCode) {
    if (args.size() < 3) return false;
    if (args[0] == L"--rtf-sample") {  // writes the sample file of a size in KB, for a look or a profile
        // The second argument is the size in KB and the third the file to write.
        SampleFile made = WriteSample(args[2], static_cast<size_t>(_wtoi(args[1].c_str())) * 1024);
        std::printf("%d paragraphs, %d characters, %zu bytes\n", made.paragraphs, made.characters, made.bytes);
        *exitCode = made.bytes ? 0 : 1;
        return true;
    }
    if (args[0] == L"--rtf-editor") {
        *exitCode = ChildEditor(args[1], args[2], HasArg(args, L"replace"), HasArg(args, L"profile"));
        return true;
    }
    if (args[0] == L"--rtf-riched20") {
        *exitCode = ChildRichEdit(args[1], args[2], HasArg(args, L"replace"));
        return true;
    }
    return false;
}

void BenchRtf(int runs) {
    // Must outlive the children, which read and write in it; its files go when the function
    // returns.
    bench::TempFolder folder;
    // Kept in ascending order: the summary takes the first and last rows as the smallest and
    // largest size.
    const size_t kSizes[] = {125 * 1024, 250 * 1024, 500 * 1024, 1024 * 1024};
    struct Row {
        SampleFile sample;
        Timing editor, rich, editorReplace, richReplace;
    };
    std::vector<Row> rows;
    std::printf("RTF load and save, text only, median of %d fresh processes each; both engines in a shown %dx%d "
                "window with word wrap; load = file streamed in, laid out and painted once; replace = the same load "
                "into a window that already shows the file\n",
                runs, kWindowWidth, kWindowHeight);
    for (size_t size : kSizes) {
        std::wstring name = std::to_wstring(size / 1024) + L"k";
        std::wstring in = folder.File(name + L".rtf");
        Row row;
        // Written once by this process, so both engines load the very same file.
        row.sample = WriteSample(in, size);
        row.editor = Measure(L"--rtf-editor", in, folder.File(name + L"_editor.rtf"), runs);
        row.rich = Measure(L"--rtf-riched20", in, folder.File(name + L"_riched20.rtf"), runs);
        // Measured like the plain load but into a filled window; of its two times only the load is
        // printed.
        row.editorReplace = Measure(L"--rtf-editor", in, folder.File(name + L"_editor2.rtf"), runs, L"replace");
        row.richReplace = Measure(L"--rtf-riched20", in, folder.File(name + L"_riched2.rtf"), runs, L"replace");
        const Row& r = row;
        std::printf("  %4zu KB (%d paragraphs, %d characters): editor load %.3f s save %.3f s replace %.3f s | "
                    "riched20 load %.3f s save %.3f s replace %.3f s | riched20/editor: load %.1fx save %.1fx "
                    "replace %.1fx\n",
                    r.sample.bytes / 1024, r.sample.paragraphs, r.sample.characters, r.editor.load, r.editor.save,
                    r.editorReplace.load, r.rich.load, r.rich.save, r.richReplace.load, Ratio(r.rich.load, r.editor.load),
                    Ratio(r.rich.save, r.editor.save), Ratio(r.richReplace.load, r.editorReplace.load));
        if (r.editor.load < 0 || r.rich.load < 0 || r.editorReplace.load < 0 || r.richReplace.load < 0)
            std::printf("    a measurement failed: editor \"%s\" riched20 \"%s\"\n", r.editor.output.c_str(),
                        r.rich.output.c_str());
        int editorChars = static_cast<int>(bench::Field(r.editor.output, "characters"));
        int richChars = static_cast<int>(bench::Field(r.rich.output, "characters"));
        // For a sample counted as 32 the editor must report 31, as the last paragraph has no
        // break. The system's control may report more, so only fewer than 31 is printed as a
        // difference.
        if (editorChars + 1 != r.sample.characters || richChars < r.sample.characters - 1)
            std::printf("    characters read: editor %d, riched20 %d\n", editorChars, richChars);
        rows.push_back(row);
    }
    const Row& first = rows.front();
    const Row& last = rows.back();
    // The growth figures divide the largest file's time by the smallest one's: 0.08 s against 0.01
    // s is 8.0x, exactly in step with the input.
    std::printf("RTF 1 MB: riched20/editor load %.1fx, save %.1fx, load and save %.1fx, replace %.1fx (goal at least "
                "30x); growth from 125 KB to 1 MB (8x the input, goal at most 9x): editor load %.1fx save %.1fx "
                "replace %.1fx, riched20 load %.1fx save %.1fx replace %.1fx\n",
                Ratio(last.rich.load, last.editor.load), Ratio(last.rich.save, last.editor.save),
                Ratio(last.rich.load + last.rich.save, last.editor.load + last.editor.save),
                Ratio(last.richReplace.load, last.editorReplace.load), Ratio(last.editor.load, first.editor.load),
                Ratio(last.editor.save, first.editor.save), Ratio(last.editorReplace.load, first.editorReplace.load),
                Ratio(last.rich.load, first.rich.load), Ratio(last.rich.save, first.rich.save),
                Ratio(last.richReplace.load, first.richReplace.load));
}
