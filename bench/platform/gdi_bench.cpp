// Throughput of the drawing layer's hot paths, one core, medians of repeated runs.
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace gdi;

namespace {

// A memory device context with its own DIB section selected, so the benchmark can both draw
// through the handle and write pixels through bits. The destructor releases all of it, which lets
// a surface be timed as one create-to-release unit.
struct Surface {
    Surface(int w, int h, int bpp) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
        for (int i = 0; i < 256; ++i) bmi.bmiColors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        dc = CreateCompatibleDC(nullptr);
        bm = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits);
        old = SelectObject(dc, bm);
        // DIB rows are padded to four bytes: 833 pixels at 24 bits take 2500 bytes, not 2499.
        // Fills that run over bytes therefore cover the padding too.
        bytes = DibRowBytes(w, static_cast<WORD>(bpp)) * static_cast<std::size_t>(h);
    }
    ~Surface() {
        // The original bitmap goes back first, because GDI does not delete a bitmap while it is
        // selected into a device context.
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bm;
    HGDIOBJ old;
    void* bits = nullptr;
    std::size_t bytes = 0;
};

// Median seconds of one call.
double Median(const std::function<void()>& f, int runs) {
    f();  // warm-up
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto a = std::chrono::steady_clock::now();
        f();
        const auto b = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double>(b - a).count());
    }
    std::sort(t.begin(), t.end());
    // With an odd number of runs this is the true middle: 41 runs give index 20. An even number
    // would give the upper of the two middle values, and runs must be at least 1.
    return t[t.size() / 2];
}

void Print(const char* name, double value, const char* unit) { std::printf("%s %.3f %s\n", name, value, unit); }

}  // namespace

int main() {
    const int W = 1920, H = 1080, runs = 41;
    const double mpx = W * H / 1e6;
    Surface src(W, H, 24), dst(W, H, 24);
    // A fixed seed gives the same noise each time, so results from separate runs compare the same
    // pixels.
    std::mt19937 rng(1);
    auto* p = static_cast<BYTE*>(src.bits);
    for (std::size_t i = 0; i < src.bytes; ++i) p[i] = static_cast<BYTE>(rng());
    std::vector<BYTE> a(src.bytes), b(src.bytes);
    std::memcpy(a.data(), p, a.size());

    // This time is the yardstick for both time_vs_memcpy ratios below. It moves as many bytes as
    // the 24-bit blit, padding included.
    const double tMemcpy = Median([&] { std::memcpy(b.data(), a.data(), a.size()); }, runs);
    const double tBlt = Median([&] { BitBlt(dst.dc, 0, 0, W, H, src.dc, 0, 0, SRCCOPY); }, runs);
    Print("gdi.bitblt-1920x1080-24.throughput", mpx / tBlt, "Mpx/s");
    Print("gdi.memcpy-1920x1080-24.throughput", mpx / tMemcpy, "Mpx/s");
    Print("gdi.bitblt-1920x1080-24.time_vs_memcpy", tBlt / tMemcpy, "ratio");

    Surface half(W / 2, H / 2, 24);
    SetStretchBltMode(half.dc, HALFTONE);
    const double tHalf = Median([&] { StretchBlt(half.dc, 0, 0, W / 2, H / 2, src.dc, 0, 0, W, H, SRCCOPY); }, runs);
    Print("gdi.halftone-2to1-1920x1080-24.source_throughput", mpx / tHalf, "Mpx/s");
    // Half the width and half the height leave a quarter of the pixels, 0.5184 of 2.0736 Mpx.
    Print("gdi.halftone-2to1-1920x1080-24.dest_throughput", mpx / 4 / tHalf, "Mpx/s");

    // Odd sizes take the general area-average path (as the encoder's chroma does for odd widths).
    Surface odd((W + 1) / 2 + 1, (H + 1) / 2 + 1, 24);
    SetStretchBltMode(odd.dc, HALFTONE);
    // These come to 961 x 541, exactly the size of the surface above. The source is cut to 1919 x
    // 1079, so neither axis shrinks by a whole 2.
    const int ow = W / 2 + 1, oh = H / 2 + 1;
    const double tOdd = Median([&] { StretchBlt(odd.dc, 0, 0, ow, oh, src.dc, 0, 0, W - 1, H - 1, SRCCOPY); }, 11);
    Print("gdi.halftone-general-1919x1079-to-961x541.source_throughput", (W - 1) * (H - 1) / 1e6 / tOdd, "Mpx/s");

    // The encoder's chroma of the 833 x 569 question screenshot, into its padded working surface.
    {
        Surface q(833, 569, 24);
        auto* qp = static_cast<BYTE*>(q.bits);
        for (std::size_t i = 0; i < q.bytes; ++i) qp[i] = static_cast<BYTE>(rng());
        Surface chroma(424, 288, 24);
        SetStretchBltMode(chroma.dc, HALFTONE);
        // The picture starts at row 3 and is 285 rows high, which ends exactly at the surface's
        // 288. In width it leaves 7 of the 424 columns untouched.
        const double t = Median([&] { StretchBlt(chroma.dc, 0, 3, 417, 285, q.dc, 0, 0, 833, 569, SRCCOPY); }, runs);
        Print("gdi.halftone-general-833x569-to-417x285.time", t * 1e6, "us");
        Print("gdi.halftone-general-833x569-to-417x285.source_throughput", 833 * 569 / 1e6 / t, "Mpx/s");
    }

    // A fresh picture-sized section written once and released: allocation plus first touch.
    const double tDib = Median([&] {
        // The surface is built and destroyed inside the timed call, so the release counts as well.
        // Writing every byte makes the system supply the pages instead of only reserving them.
        Surface fresh(W, H, 24);
        std::memset(fresh.bits, 0x5A, fresh.bytes);
    }, runs);
    Print("gdi.dib-create-write-1920x1080-24.time", tDib * 1e6, "us");
    Print("gdi.dib-create-write-1920x1080-24.time_vs_memcpy", tDib / tMemcpy, "ratio");

    Surface grey(W, H, 8);
    // An 8-bit target forces a colour conversion for each pixel, so this is not comparable with
    // the plain copy above.
    const double tGrey = Median([&] { BitBlt(grey.dc, 0, 0, W, H, src.dc, 0, 0, SRCCOPY); }, 11);
    Print("gdi.bitblt-1920x1080-24-to-8grey.throughput", mpx / tGrey, "Mpx/s");
    return 0;
}
