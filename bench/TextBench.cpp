// Benchmark of the text exports: a caption measured, a label wrapped and a text drawn, each a throw-away
// document on the shared surface whose glyph cells are reused from call to call.
#include <windows.h>

#include <cstdio>

#include "BenchUtil.h"
#include "Raii.h"
#include "VantleApi.h"

namespace {

using bench::Clock;

const int kCalls = 2000;

template <typename Call>
double MicrosecondsPerCall(Call call) {
    call();  // the first call renders the glyph cells
    auto start = Clock::now();
    for (int i = 0; i < kCalls; ++i) call();
    return bench::Seconds(start) * 1e6 / kCalls;
}

}  // namespace

void BenchText() {
    const wchar_t* caption = L"Penwell 日记 - 二〇二六年十二月";
    bench::Random random(3);
    const std::wstring label = bench::SampleText(random, 200);
    SIZE size = {};
    double measure = MicrosecondsPerCall([&] { TGetTextSizeDefault(&size, nullptr, caption); });
    double wrap = MicrosecondsPerCall([&] { TGetTextHeightDefault(nullptr, label.c_str(), 240, 1.0, FALSE); });
    raii::SurfaceDc target(TCreateColorHDC(nullptr, 300, 40, 0));
    double draw = MicrosecondsPerCall(
        [&] { TGdiPlusDrawText(nullptr, target.get(), caption, 0, 0, 300, 40, 0xF5000000, 1.0, 1, 1); });
    std::printf("text exports: caption of %d characters measured %.1f us, 200-character label wrapped at 240 "
                "pixels %.1f us, caption drawn centred %.1f us a call\n",
                static_cast<int>(wcslen(caption)), measure, wrap, draw);
}
