/*
 * Wraps an in-memory bitmap so that drawing tests can paint on it through a device context and
 * read the result back pixel by pixel. The constructor fills in the header and colour table,
 * creates the context and then the section, and selects one into the other. Reading, writing and
 * random filling all go through that context, and the destructor undoes the steps in reverse.
 */
#pragma once
// A DIB section selected into its own memory context, for the drawing-layer tests.
#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace gditest {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline std::vector<gdi::RGBQUAD> GreyRamp(int entries) {
    std::vector<gdi::RGBQUAD> t(entries);
    for (int i = 0; i < entries; ++i) {
        // Adding half the divisor rounds to the nearest grey: with 16 entries, entry 1 is (255 +
        // 7) / 15 = 17. A single entry is black, which avoids a division by zero.
        const auto v = static_cast<gdi::BYTE>(entries == 1 ? 0 : (i * 255 + (entries - 1) / 2) / (entries - 1));
        t[i] = gdi::RGBQUAD{v, v, v, 0};
    }
    return t;
}

class Dib {
public:
    Dib(int width, int height, int bpp, const std::vector<gdi::RGBQUAD>& table = {}, bool topDown = false) {
        gdi::BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = width;
        // A negative height puts the top row first in memory; the height member stays positive for
        // loops.
        bmi.bmiHeader.biHeight = topDown ? -height : height;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = static_cast<gdi::WORD>(bpp);
        std::vector<gdi::RGBQUAD> t = table;
        if (t.empty() && bpp <= 8) t = GreyRamp(1 << bpp);
        for (std::size_t i = 0; i < t.size() && i < 256; ++i) bmi.bmiColors[i] = t[i];
        if (bpp <= 8) bmi.bmiHeader.biClrUsed = static_cast<gdi::DWORD>(t.size());
        dc = gdi::CreateCompatibleDC(nullptr);
        bm = gdi::CreateDIBSection(dc, &bmi, gdi::DIB_RGB_COLORS, &bits);
        old = gdi::SelectObject(dc, bm);
        this->width = width;
        this->height = height;
    }
    ~Dib() {
        // GDI does not delete a bitmap that is still selected, so the old one goes back first.
        gdi::SelectObject(dc, old);
        gdi::DeleteObject(bm);
        gdi::DeleteDC(dc);
    }
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    Rgb Get(int x, int y) const {
        const gdi::COLORREF c = gdi::GetPixel(dc, x, y);
        return Rgb{gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)};
    }
    void Set(int x, int y, Rgb c) {
        gdi::SetPixel(dc, x, y, gdi::RGB(static_cast<gdi::BYTE>(c.r), static_cast<gdi::BYTE>(c.g), static_cast<gdi::BYTE>(c.b)));
    }
    // Fills every pixel with a distinct-looking random colour (24/32-bit) or index (indexed).
    void Randomise(unsigned seed) {
        // A given seed repeats the same picture, as braced initialisers are evaluated left to
        // right.
        std::mt19937 rng(seed);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Set(x, y, Rgb{static_cast<int>(rng() & 255), static_cast<int>(rng() & 255), static_cast<int>(rng() & 255)});
    }

    gdi::HDC dc = nullptr;
    gdi::HBITMAP bm = nullptr;
    gdi::HGDIOBJ old = nullptr;
    void* bits = nullptr;
    int width = 0;
    int height = 0;
};

}  // namespace gditest
