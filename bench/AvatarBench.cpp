// Benchmark of the avatar editor's square on a large photo: the first paint decodes and turns the
// picture; every drag step after it repaints from the kept turned picture.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <vector>

#include "BenchUtil.h"
#include "CDlgLoginImageSet.h"
#include "GdiplusUtils.h"
#include "Raii.h"
#include "Surface.h"

void BenchAvatar() {
    bench::TempFolder folder;
    const std::wstring photo = folder.File(L"photo.jpg");
    if (!EnsureGdiplus()) return;
    {
        // A 4000 x 3000 picture with detail everywhere, as a camera's JPEG.
        Gdiplus::Bitmap picture(4000, 3000, PixelFormat32bppARGB);
        Gdiplus::Graphics g(&picture);
        for (int y = 0; y < 3000; y += 50)
            for (int x = 0; x < 4000; x += 50) {
                Gdiplus::SolidBrush brush{Gdiplus::Color(255, x % 256, y % 256, (x + y) % 256)};
                g.FillRectangle(&brush, x, y, 50, 50);
            }
        CLSID jpeg;
        if (GetEncoderClsid(L"image/jpeg", &jpeg) < 0 || picture.Save(photo.c_str(), &jpeg, nullptr) != Gdiplus::Ok)
            return;
    }
    CDlgLoginImageSet editor(nullptr, photo);
    raii::SurfaceDc surface(CreateSurfaceDC(nullptr, 400, 400));
    HDC dc = surface.get();
    bench::Clock::time_point start = bench::Clock::now();
    editor.PaintClientPart(0, 0, 400, 400, &dc);
    const double first = bench::Seconds(start);
    std::vector<double> steps;
    for (int i = 0; i < 30; ++i) {
        start = bench::Clock::now();
        editor.PaintClientPart(0, 0, 400, 400, &dc);
        steps.push_back(bench::Seconds(start));
    }
    std::printf("avatar square of a 4000x3000 JPEG: first paint (decode and turn) %.1f ms, each repaint %.1f ms\n",
                first * 1000, bench::Median(steps) * 1000);
}
