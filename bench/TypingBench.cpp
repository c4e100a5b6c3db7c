// Benchmark of typing: characters typed one by one, each with its layout, at the end of a long paragraph
// and in the middle of a long document.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchUtil.h"
#include "Profiler.h"
#include "Doc.h"
#include "ViewMem.h"

namespace {

using bench::Clock;

// Set on the document while it is still empty, before the long text is inserted.
const int kLayoutWidth = 600;
const int kTyped = 400;

// Milliseconds a character for kTyped characters typed at the caret.
double TypeAtCaret(TDoc& doc, TView* view, bool profile) {
    bench::Random random(7);
    std::wstring text = bench::SampleText(random, kTyped);
    auto start = Clock::now();
    {
        // Without profiling the pointer stays null and costs nothing. With it, the inner block
        // ends the profiler before the time is read, so its start and end are part of the printed
        // figure.
        std::unique_ptr<bench::SamplingProfiler> profiler(profile ? new bench::SamplingProfiler : nullptr);
        for (wchar_t ch : text) doc.InsertChar(ch, view);
    }
    return bench::Seconds(start) * 1000.0 / kTyped;
}

}  // namespace

void BenchTyping(bool profile) {
    {
        TViewMem view;
        TDoc doc(&view);
        doc.LayoutToWidth(kLayoutWidth);
        bench::Random random(1);
        doc.InsertString(bench::SampleText(random, 50000), &view);
        double ms = TypeAtCaret(doc, &view, profile);
        // The row count is read after the typing, so it includes the rows the 400 new characters
        // added.
        std::printf("typing at the end of a 50,000-character paragraph (%d rows): %.3f ms a character "
                    "(goal under 1 ms)\n",
                    static_cast<int>(doc.paragraphs[0].rows.size()), ms);
    }
    {
        TViewMem view;
        TDoc doc(&view);
        doc.LayoutToWidth(kLayoutWidth);
        bench::Random random(2);
        std::wstring text;
        for (int p = 0; p < 5000; ++p) {
            // The separator goes between paragraphs only, so no empty one is added at the end.
            if (p > 0) text += L'\r';
            text += bench::SampleText(random, 20 + random.Below(91));
        }
        doc.InsertString(text, &view);
        // Caret and anchor move together, so nothing is selected that typing would replace.
        doc.caret.para = doc.anchor.para = 2500;
        doc.caret.index = doc.anchor.index = doc.paragraphs[2500].ContentEnd() / 2;
        // The old hint belongs to the place where the insert left the caret, not to paragraph
        // 2500.
        doc.caret.rowHint = doc.anchor.rowHint = 0;
        double ms = TypeAtCaret(doc, &view, profile);
        std::printf("typing in the middle of a %d-paragraph document: %.3f ms a character (goal under 1 ms)\n",
                    static_cast<int>(doc.paragraphs.size()), ms);
    }
}
