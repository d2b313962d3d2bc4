// Sampling a device context into the components' quantised coefficients: one component picture
// at a time in a working DIB section (copied unscaled or stretched with HALFTONE), padded to
// whole blocks, converted to Y, Cb or Cr, transformed and quantised block by block.
#include <cmath>
#include <cstring>

#include "cJpeg.h"

namespace {

struct ConversionRow {
    float red, green, blue, offset;
};
// Y with the level shift folded in; Cb and Cr centred on 0.
constexpr ConversionRow kConversion[3] = {
    {0.299f, 0.587f, 0.114f, -128.0f},
    {-0.16874f, -0.33126f, 0.5f, 0.0f},
    {0.5f, -0.41869f, -0.08131f, 0.0f},
};

int32_t CeilDiv(int64_t a, int64_t b) {
    return static_cast<int32_t>(-std::floor(-static_cast<double>(a) / static_cast<double>(b)));
}
int64_t RoundUp8(int64_t v) { return (v + 7) / 8 * 8; }

// The working context with its bitmap, released however the sampling ends.
struct WorkingSurface {
    gdi::HDC dc = nullptr;
    gdi::HBITMAP bitmap = nullptr;
    gdi::HGDIOBJ previous = nullptr;
    uint8_t* pixels = nullptr;

    bool Create(int32_t w8, int32_t h8) {
        dc = gdi::CreateCompatibleDC(nullptr);
        if (!dc) return false;
        gdi::BITMAPINFO info{};
        info.bmiHeader.biSize = 40;
        info.bmiHeader.biWidth = w8;
        info.bmiHeader.biHeight = h8;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = gdi::BI_RGB;
        info.bmiHeader.biSizeImage = static_cast<gdi::DWORD>(static_cast<int64_t>(w8) * 3 * h8);
        void* bits = nullptr;
        bitmap = gdi::CreateDIBSection(dc, &info, gdi::DIB_RGB_COLORS, &bits);
        if (!bitmap) return false;
        pixels = static_cast<uint8_t*>(bits);
        previous = gdi::SelectObject(dc, bitmap);
        if (gdi::SetStretchBltMode(dc, gdi::HALFTONE) == 0) gdi::SetStretchBltMode(dc, gdi::COLORONCOLOR);
        return true;
    }
    ~WorkingSurface() {
        if (dc && previous) gdi::SelectObject(dc, previous);
        if (bitmap) gdi::DeleteObject(bitmap);
        if (dc) gdi::DeleteDC(dc);
    }
};

// Converts one row of n pixels (blue, green, red bytes) into samples.
QL_JPEG_VECTOR_CLONES void ConvertRow(const uint8_t* p, float* out, int32_t n, ConversionRow k) {
    for (int32_t x = 0; x < n; ++x) {
        const float blue = p[3 * x], green = p[3 * x + 1], red = p[3 * x + 2];
        out[x] = red * k.red + green * k.green + blue * k.blue + k.offset;
    }
}

}  // namespace

int32_t cJpeg::SampleHDC(gdi::HDC lHDC, int32_t lWidth, int32_t lHeight, int32_t lSrcLeft, int32_t lSrcTop) {
    Precision_ = 8;
    ImageHeight_ = lHeight;
    ImageWidth_ = lWidth;
    // Whatever was sampled before no longer matches the size just taken over.
    for (ComponentRec& comp : Components) CoefVector().swap(comp.Coefs);

    const int64_t w8 = RoundUp8(lWidth), h8 = RoundUp8(lHeight);
    if (lWidth <= 0 || lHeight <= 0 || w8 > INT32_MAX || h8 > INT32_MAX) return 1;
    WorkingSurface surface;
    if (!surface.Create(static_cast<int32_t>(w8), static_cast<int32_t>(h8))) return 1;
    const int64_t rowBytes = static_cast<int64_t>(gdi::DibRowBytes(static_cast<gdi::LONG>(w8), 24));
    const int32_t H8 = static_cast<int32_t>(h8);

    int32_t lastCw = -1, lastCh = -1;
    for (int c = 0; c < ComponentCount_; ++c) {
        ComponentRec& comp = Components[static_cast<size_t>(c)];
        comp.Ci = c + 1;
        const int32_t cw = CeilDiv(static_cast<int64_t>(comp.Hi) * lWidth, MaxH);
        const int32_t ch = CeilDiv(static_cast<int64_t>(comp.Vi) * lHeight, MaxV);
        const int32_t cw8 = static_cast<int32_t>(RoundUp8(cw)), ch8 = static_cast<int32_t>(RoundUp8(ch));
        comp.Coefs.resize(static_cast<size_t>(cw8) * static_cast<size_t>(ch8));  // every entry is written below

        if (cw != lastCw || ch != lastCh) {
            const int32_t top = H8 - ch8;
            if (cw == lWidth && ch == lHeight)
                gdi::BitBlt(surface.dc, 0, top, cw, ch, lHDC, lSrcLeft, lSrcTop, gdi::SRCCOPY);
            else
                gdi::StretchBlt(surface.dc, 0, top, cw, ch, lHDC, lSrcLeft, lSrcTop, lWidth, lHeight, gdi::SRCCOPY);
            for (int32_t x = cw; x < cw8; ++x) gdi::BitBlt(surface.dc, x, top, 1, ch, surface.dc, x - 1, top, gdi::SRCCOPY);
            for (int32_t y = top + ch; y < H8; ++y) gdi::BitBlt(surface.dc, 0, y, cw8, 1, surface.dc, 0, y - 1, gdi::SRCCOPY);
            lastCw = cw;
            lastCh = ch;
        }
        SampleComponent(c, surface.pixels, static_cast<int32_t>(rowBytes), cw8, ch8);
    }
    return 0;
}

void cJpeg::SampleComponent(int c, const uint8_t* pixels, int32_t rowBytes, int32_t cw8, int32_t ch8) {
    ComponentRec& comp = Components[static_cast<size_t>(c)];
    const ConversionRow& k = kConversion[c];
    const QuantTableRec& table = QuantTables[static_cast<size_t>(comp.Tqi)];
    const int32_t blocksX = cw8 / 8, blocksY = ch8 / 8;
    // The eight converted rows of one block row: rows are converted whole, which vectorises,
    // and the blocks are cut from them.
    std::vector<float> strip(static_cast<size_t>(8) * static_cast<size_t>(cw8));
    int16_t* out = comp.Coefs.data();
    for (int32_t by = 0; by < blocksY; ++by) {
        for (int32_t y = 0; y < 8; ++y) {
            // Picture row by*8 + y is memory row ch8 - 1 - (by*8 + y): the bitmap is bottom-up.
            const uint8_t* row = pixels + static_cast<int64_t>(ch8 - 1 - (by * 8 + y)) * rowBytes;
            ConvertRow(row, strip.data() + static_cast<size_t>(y) * static_cast<size_t>(cw8), cw8, k);
        }
        // Each block is read straight from the strip, which stands in for Block.
        for (int32_t bx = 0; bx < blocksX; ++bx) {
            JpegTables::TransformAndQuantizeRows(strip.data() + static_cast<size_t>(bx) * 8, static_cast<size_t>(cw8), table, out);
            out += 64;
        }
    }
}
