// Benchmark of RTF loading and saving: the editor's document against the system's rich-edit control
// (riched20) on text-only files of 125 KB to 1 MB, each measurement in a fresh process.
#include <windows.h>
#include <richedit.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "Profiler.h"
#include "Doc.h"
#include "FileIo.h"
#include "Raii.h"
#include "RtfWriter.h"
#include "ViewMem.h"

namespace {

using bench::Clock;
using bench::Seconds;

const int kLayoutWidth = 600;

struct SampleFile {
    int paragraphs = 0;
    int characters = 0;
    size_t bytes = 0;
};

// A text-only file of the editor's dialect of about `target` bytes: Chinese and Latin text, now and then a
// bold or coloured word, paragraphs of 20 to 110 characters.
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
    w.WriteFontTable({L"Arial", L"宋体"});
    w.WriteColorTable({0, 0xFF000000, 0xFFC00000});
    bench::Random random(20240607);
    while (w.BytesWritten() < target) {
        if (made.paragraphs > 0) w.WriteParagraphBreak();
        w.BeginParagraph(1.0f);
        std::wstring text = bench::SampleText(random, 20 + random.Below(91));
        size_t at = 0;
        while (at < text.size()) {
            size_t n = std::min(text.size() - at, static_cast<size_t>(4 + random.Below(40)));
            int pick = random.Below(20);
            const TRtfCharFormat& f = pick == 0 ? bold : pick == 1 ? red : pick == 2 ? latin : plain;
            w.WriteRun(f, text.substr(at, n));
            at += n;
        }
        made.characters += static_cast<int>(text.size()) + 1;
        ++made.paragraphs;
    }
    w.WriteEnd();
    made.bytes = w.BytesWritten();
    w.Close();
    return made;
}

// ---- child processes ----

int ChildEditor(const std::wstring& in, const std::wstring& out, bool profile) {
    TViewMem view;
    TDoc doc(&view);
    doc.LayoutToWidth(kLayoutWidth);
    auto start = Clock::now();
    int rc = 0;
    {
        std::unique_ptr<bench::SamplingProfiler> profiler(profile ? new bench::SamplingProfiler : nullptr);
        rc = doc.LoadRtf(&view, in);
    }
    double load = Seconds(start);
    start = Clock::now();
    {
        std::unique_ptr<bench::SamplingProfiler> profiler(profile ? new bench::SamplingProfiler : nullptr);
        doc.SaveRtf(out);
    }
    double save = Seconds(start);
    std::printf("load=%.6f save=%.6f paragraphs=%d characters=%d rc=%d\n", load, save,
                static_cast<int>(doc.paragraphs.size()), doc.GetTextLength(FALSE), rc);
    return rc == 0 ? 0 : 1;
}

struct StreamBuffer {
    std::string bytes;
    size_t pos = 0;
};

DWORD CALLBACK StreamRead(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done) {
    auto* s = reinterpret_cast<StreamBuffer*>(cookie);
    size_t n = std::min(static_cast<size_t>(size), s->bytes.size() - s->pos);
    memcpy(buffer, s->bytes.data() + s->pos, n);
    s->pos += n;
    *done = static_cast<LONG>(n);
    return 0;
}

DWORD CALLBACK StreamWrite(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done) {
    reinterpret_cast<StreamBuffer*>(cookie)->bytes.append(reinterpret_cast<const char*>(buffer), size);
    *done = size;
    return 0;
}

int ChildRichEdit(const std::wstring& in, const std::wstring& out) {
    raii::Module lib(::LoadLibraryW(L"riched20.dll"));
    if (!lib) return 1;
    raii::Window edit(::CreateWindowExW(0, L"RichEdit20W", L"", WS_POPUP | ES_MULTILINE, 0, 0, kLayoutWidth, 400,
                                        nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
    if (!edit) return 1;
    ::SendMessageW(edit.get(), EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
    StreamBuffer source;
    auto start = Clock::now();
    if (!ReadWholeFile(in, source.bytes)) return 1;
    EDITSTREAM stream = {reinterpret_cast<DWORD_PTR>(&source), 0, StreamRead};
    ::SendMessageW(edit.get(), EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    double load = Seconds(start);
    start = Clock::now();
    StreamBuffer sink;
    EDITSTREAM back = {reinterpret_cast<DWORD_PTR>(&sink), 0, StreamWrite};
    ::SendMessageW(edit.get(), EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&back));
    bool written = WriteWholeFile(out, sink.bytes.data(), sink.bytes.size());
    double save = Seconds(start);
    GETTEXTLENGTHEX length = {GTL_NUMCHARS, 1200};
    long characters = static_cast<long>(::SendMessageW(edit.get(), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
    std::printf("load=%.6f save=%.6f characters=%ld error=%lu\n", load, save, characters, stream.dwError);
    return stream.dwError == 0 && written ? 0 : 1;
}

// ---- the comparison ----

struct Timing {
    double load = -1;
    double save = -1;
    std::string output;  // of the last run
};

Timing Measure(const wchar_t* mode, const std::wstring& in, const std::wstring& out, int runs) {
    std::vector<double> loads, saves;
    Timing t;
    for (int i = 0; i < runs; ++i) {
        t.output = bench::RunChild(std::wstring(mode) + L" \"" + in + L"\" \"" + out + L"\"");
        double load = bench::Field(t.output, "load"), save = bench::Field(t.output, "save");
        if (load < 0 || save < 0) return Timing();
        loads.push_back(load);
        saves.push_back(save);
    }
    t.load = bench::Median(loads);
    t.save = bench::Median(saves);
    return t;
}

double Ratio(double slow, double fast) { return fast > 0 ? slow / fast : 0; }

}  // namespace

bool BenchRtfChild(const std::vector<std::wstring>& args, int* exitCode) {
    if (args.size() < 3) return false;
    if (args[0] == L"--rtf-sample") {  // writes the sample file of a size in KB, for a look or a profile
        SampleFile made = WriteSample(args[2], static_cast<size_t>(_wtoi(args[1].c_str())) * 1024);
        std::printf("%d paragraphs, %d characters, %zu bytes\n", made.paragraphs, made.characters, made.bytes);
        *exitCode = made.bytes ? 0 : 1;
        return true;
    }
    if (args[0] == L"--rtf-editor") {
        *exitCode = ChildEditor(args[1], args[2], args.size() > 3 && args[3] == L"profile");
        return true;
    }
    if (args[0] == L"--rtf-riched20") {
        *exitCode = ChildRichEdit(args[1], args[2]);
        return true;
    }
    return false;
}

void BenchRtf(int runs) {
    bench::TempFolder folder;
    const size_t kSizes[] = {125 * 1024, 250 * 1024, 500 * 1024, 1024 * 1024};
    Timing editorFirst, editorLast, richLast;
    std::printf("RTF load and save, text only, median of %d fresh processes each (editor laid out %d pixels wide)\n",
                runs, kLayoutWidth);
    for (size_t size : kSizes) {
        std::wstring name = std::to_wstring(size / 1024) + L"k";
        std::wstring in = folder.File(name + L".rtf");
        SampleFile sample = WriteSample(in, size);
        Timing editor = Measure(L"--rtf-editor", in, folder.File(name + L"_editor.rtf"), runs);
        Timing rich = Measure(L"--rtf-riched20", in, folder.File(name + L"_riched20.rtf"), runs);
        std::printf("  %4zu KB (%d paragraphs, %d characters): editor load %.3f s save %.3f s | riched20 load %.3f s "
                    "save %.3f s | riched20/editor: load %.1fx save %.1fx both %.1fx\n",
                    sample.bytes / 1024, sample.paragraphs, sample.characters, editor.load, editor.save, rich.load,
                    rich.save, Ratio(rich.load, editor.load), Ratio(rich.save, editor.save),
                    Ratio(rich.load + rich.save, editor.load + editor.save));
        if (editor.load < 0 || rich.load < 0)
            std::printf("    a measurement failed: editor \"%s\" riched20 \"%s\"\n", editor.output.c_str(),
                        rich.output.c_str());
        int editorChars = static_cast<int>(bench::Field(editor.output, "characters"));
        int richChars = static_cast<int>(bench::Field(rich.output, "characters"));
        if (editorChars + 1 != sample.characters || richChars < sample.characters - 1)
            std::printf("    characters read: editor %d, riched20 %d\n", editorChars, richChars);
        if (size == kSizes[0]) editorFirst = editor;
        editorLast = editor;
        richLast = rich;
    }
    std::printf("RTF 1 MB: editor %.1fx faster than riched20 loading and saving (goal at least 30x); "
                "growth from 125 KB to 1 MB: load %.1fx, save %.1fx (goal at most 9x for 8x the input)\n",
                Ratio(richLast.load + richLast.save, editorLast.load + editorLast.save),
                Ratio(editorLast.load, editorFirst.load), Ratio(editorLast.save, editorFirst.save));
}
