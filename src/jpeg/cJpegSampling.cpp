// Sampling a device context into the components' quantised coefficients, one band of MCU rows
// at a time: each component's rows of the band are drawn into a small working DIB section
// (copied unscaled, or the band's rows of the HALFTONE stretch), converted to Y, Cb or Cr with
// the padding to whole blocks, transformed and quantised block by block, and each block kept
// as its DC value and its AC coding tokens, whose symbols are counted on the way. Every sample
// is the one a whole-picture bitmap would give: only the memory held at once differs.

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "jpeg/cJpeg.h"
#include "platform/Simd.h"
#include "jpeg/JpegTokens.h"
#include "jpeg/cJpegScans.h"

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

// A working context with a bitmap of one band of rows, released however the sampling ends.
struct WorkingSurface {
    gdi::HDC dc = nullptr;
    gdi::HBITMAP bitmap = nullptr;
    gdi::HGDIOBJ previous = nullptr;
    uint8_t* pixels = nullptr;
    int32_t height = 0;
    int64_t rowBytes = 0;

    bool Create(int32_t w8, int32_t h) {
        dc = gdi::CreateCompatibleDC(nullptr);
        if (!dc) return false;
        gdi::BITMAPINFO info{};
        info.bmiHeader.biSize = 40;
        info.bmiHeader.biWidth = w8;
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = gdi::BI_RGB;
        info.bmiHeader.biSizeImage = static_cast<gdi::DWORD>(static_cast<int64_t>(w8) * 3 * h);
        void* bits = nullptr;
        bitmap = gdi::CreateDIBSection(dc, &info, gdi::DIB_RGB_COLORS, &bits);
        if (!bitmap) return false;
        pixels = static_cast<uint8_t*>(bits);
        height = h;
        rowBytes = static_cast<int64_t>(gdi::DibRowBytes(w8, 24));
        previous = gdi::SelectObject(dc, bitmap);
        if (gdi::SetStretchBltMode(dc, gdi::HALFTONE) == 0) gdi::SetStretchBltMode(dc, gdi::COLORONCOLOR);
        return true;
    }
    // Row j of the band, counted from its top (the bitmap is bottom-up).
    const uint8_t* Row(int32_t j) const { return pixels + static_cast<int64_t>(height - 1 - j) * rowBytes; }
    void Release() {
        if (dc && previous) gdi::SelectObject(dc, previous);
        if (bitmap) gdi::DeleteObject(bitmap);
        if (dc) gdi::DeleteDC(dc);
        dc = nullptr;
        bitmap = nullptr;
        previous = nullptr;
        pixels = nullptr;
    }
    ~WorkingSurface() { Release(); }
};

// The token storage is taken in chunks of this size (or of one block row's worst case); only
// the pages written to are ever touched, so a chunk may be far larger than it turns out to need.
constexpr size_t kTokenChunkBytes = size_t{1} << 20;

// Bands drawn by one stretch. The stretch keeps its column taps between calls, so what a call
// sets up again is small; a taller working bitmap costs more in fresh pages than it saves.
constexpr int32_t kStretchBands = 4;

// Converts one row of n pixels (blue, green, red bytes) into samples.
__attribute__((always_inline)) inline void ConvertRowBody(const uint8_t* p, float* out, int32_t n, ConversionRow k) {
    for (int32_t x = 0; x < n; ++x) {
        const float blue = p[3 * x], green = p[3 * x + 1], red = p[3 * x + 2];
        out[x] = red * k.red + green * k.green + blue * k.blue + k.offset;
    }
}
void ConvertRowBaseline(const uint8_t* p, float* out, int32_t n, ConversionRow k) { ConvertRowBody(p, out, n, k); }
#if defined(QL_SIMD_X86)
// Eight pixels at a time: each 128-bit lane takes four pixels (12 bytes) and one byte shuffle
// per colour spreads them into 32-bit lanes; then the same float operations in the same order.
// The last pixels, whose 16-byte loads would pass the end of the row, go through the loop above.
QL_TARGET_AVX2 void ConvertRowAvx2(const uint8_t* p, float* out, int32_t n, ConversionRow k) {
    const __m256i blueAt = _mm256_setr_epi8(0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1,  //
                                            0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1);
    const __m256i greenAt = _mm256_setr_epi8(1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1,  //
                                             1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1);
    const __m256i redAt = _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1,  //
                                           2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
    const __m256 kr = _mm256_set1_ps(k.red), kg = _mm256_set1_ps(k.green), kb = _mm256_set1_ps(k.blue);
    const __m256 offset = _mm256_set1_ps(k.offset);
    int32_t x = 0;
    for (; x + 10 <= n; x += 8) {
        const uint8_t* q = p + 3 * x;
        const __m256i bytes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 12)), 1);
        const __m256 blue = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(bytes, blueAt));
        const __m256 green = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(bytes, greenAt));
        const __m256 red = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(bytes, redAt));
        const __m256 sum = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(red, kr), _mm256_mul_ps(green, kg)),
                                                       _mm256_mul_ps(blue, kb)),
                                         offset);
        _mm256_storeu_ps(out + x, sum);
    }
    ConvertRowBody(p + 3 * x, out + x, n - x, k);
}
// The sixteen bytes at q + at; those past the first `valid` from q are not read and come as 0.
QL_TARGET_AVX512 inline __m128i LoadPart(const uint8_t* q, int32_t valid, int32_t at) {
    const int32_t left = std::clamp(valid - at, 0, 16);
    return _mm_maskz_loadu_epi8(static_cast<__mmask16>((1u << left) - 1u), q + at);
}
// The same sixteen pixels at a time: four pixels to each 128-bit lane. The last pixels of the row
// take one more step whose loads and stores are masked to the row.
QL_TARGET_AVX512 void ConvertRowAvx512(const uint8_t* p, float* out, int32_t n, ConversionRow k) {
    constexpr __mmask16 kAll = 0xFFFF;  // zero-masked forms: GCC 12's plain ones warn of their own undefined sources
    const __m512i blueAt = _mm512_maskz_broadcast_i32x4(kAll, _mm_setr_epi8(0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1));
    const __m512i greenAt = _mm512_maskz_broadcast_i32x4(kAll, _mm_setr_epi8(1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1));
    const __m512i redAt = _mm512_maskz_broadcast_i32x4(kAll, _mm_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1));
    const __m512 kr = _mm512_set1_ps(k.red), kg = _mm512_set1_ps(k.green), kb = _mm512_set1_ps(k.blue);
    const __m512 offset = _mm512_set1_ps(k.offset);
    for (int32_t x = 0; x < n; x += 16) {
        const uint8_t* q = p + 3 * x;
        __m128i part[4];
        __mmask16 keep = kAll;
        if (x + 18 <= n) {
            for (int l = 0; l < 4; ++l) part[l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 12 * l));
        } else {
            const int32_t valid = 3 * (n - x);
            for (int l = 0; l < 4; ++l) part[l] = LoadPart(q, valid, 12 * l);
            keep = static_cast<__mmask16>((1u << std::min(n - x, 16)) - 1u);
        }
        __m512i bytes = _mm512_castsi128_si512(part[0]);
        bytes = _mm512_inserti32x4(bytes, part[1], 1);
        bytes = _mm512_inserti32x4(bytes, part[2], 2);
        bytes = _mm512_inserti32x4(bytes, part[3], 3);
        const __m512 blue = _mm512_maskz_cvtepi32_ps(kAll, _mm512_shuffle_epi8(bytes, blueAt));
        const __m512 green = _mm512_maskz_cvtepi32_ps(kAll, _mm512_shuffle_epi8(bytes, greenAt));
        const __m512 red = _mm512_maskz_cvtepi32_ps(kAll, _mm512_shuffle_epi8(bytes, redAt));
        const __m512 sum = _mm512_add_ps(_mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(red, kr), _mm512_mul_ps(green, kg)),
                                                       _mm512_mul_ps(blue, kb)),
                                         offset);
        _mm512_mask_storeu_ps(out + x, keep, sum);
    }
}
#endif
void ConvertRow(const uint8_t* p, float* out, int32_t n, ConversionRow k) {
#if defined(QL_SIMD_X86)
    if (Simd::Avx512()) return ConvertRowAvx512(p, out, n, k);
    if (Simd::Avx2()) return ConvertRowAvx2(p, out, n, k);
#endif
    ConvertRowBaseline(p, out, n, k);
}

// What sampling needs to know of one component's picture.
struct ComponentPlan {
    int32_t cw = 0, ch = 0, cw8 = 0, ch8 = 0;  // its size, and padded to whole blocks
    int32_t vi = 1;                            // its block rows per band
    bool stretched = false;                    // drawn with the HALFTONE stretch
    bool drawn = true;   // false: the same picture as the component before it, still in the band
    int surface = 0;     // the component whose working bitmap holds the picture
    const ConversionRow* conversion = nullptr;
    const QuantTableRec* table = nullptr;
};

// Where the picture comes from, and the plans of its components.
struct SampleSource {
    gdi::HDC dc = nullptr;
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool inside = false;  // the source rectangle lies within the source bitmap
    // Row 0 of the source rectangle in a 24-bit source bitmap, and the step to the next row;
    // null when the source is drawn into working bitmaps (another depth, or outside).
    const uint8_t* direct = nullptr;
    int64_t directStep = 0;
    int32_t widest = 0;  // largest cw8
    std::array<ComponentPlan, 3> plans{};
};

// Looks at the bitmap selected into dc: whether the source rectangle lies inside it, and where
// its rows are when it can be read in place.
void LocateSource(SampleSource& source) {
    // Pixels outside the source bitmap are not drawn: the band is cleared before each drawing
    // then, as a new bitmap would be.
    gdi::DIBSECTION ds{};
    const gdi::BITMAP& bm = ds.dsBm;
    const gdi::HGDIOBJ srcBitmap = gdi::GetCurrentObject(source.dc, gdi::OBJ_BITMAP);
    const int got = srcBitmap ? gdi::GetObject(srcBitmap, sizeof ds, &ds) : 0;
    source.inside = (got == static_cast<int>(sizeof bm) || got == static_cast<int>(sizeof ds)) && source.left >= 0 &&
                    source.top >= 0 && static_cast<int64_t>(source.left) + source.width <= bm.bmWidth &&
                    static_cast<int64_t>(source.top) + source.height <= bm.bmHeight;
    // An unscaled copy of a 24-bit section is its own bytes: such pictures are read in place
    // instead of copied band by band into a working bitmap.
    if (source.inside && got == static_cast<int>(sizeof ds) && bm.bmBitsPixel == 24 && bm.bmBits) {
        const bool topDown = ds.dsBmih.biHeight < 0;
        const int64_t stride = bm.bmWidthBytes;
        const int64_t memRow = topDown ? source.top : static_cast<int64_t>(bm.bmHeight) - 1 - source.top;
        source.direct = static_cast<const uint8_t*>(bm.bmBits) + memRow * stride + 3 * static_cast<int64_t>(source.left);
        source.directStep = topDown ? stride : -stride;
    }
}

// Draws the rows [r0, r0 + rows) of a component's picture into its working bitmap, made exactly
// that tall (a stretch computes every destination row that lands in its bitmap); realRows of
// them lie inside the picture. False when the bitmap cannot be made.
bool DrawRows(const SampleSource& source, const ComponentPlan& plan, int32_t r0, int32_t rows, int32_t realRows,
              WorkingSurface& surface) {
    if (surface.height != rows) {
        surface.Release();
        if (!surface.Create(plan.cw8, rows)) return false;
    }
    if (!source.inside) std::memset(surface.pixels, 0, static_cast<size_t>(surface.rowBytes * surface.height));
    if (!plan.stretched)
        gdi::BitBlt(surface.dc, 0, 0, plan.cw, realRows, source.dc, source.left, source.top + r0, gdi::SRCCOPY);
    else  // the whole stretch, of which the rows asked for land in the bitmap
        gdi::StretchBlt(surface.dc, 0, -r0, plan.cw, plan.ch, source.dc, source.left, source.top, source.width,
                        source.height, gdi::SRCCOPY);
    return true;
}

// Converts the eight rows of one block row into the strip (cw8 samples a row); row(j) gives the
// pixels of the component's row j counted from the block row's first. The padding repeats the
// last column and, past realRows, the last row of the picture.
template <class Row>
void ConvertBlockRow(const Row& row, int32_t realRows, const ComponentPlan& plan, float* strip) {
    for (int32_t y = 0; y < 8; ++y) {
        float* out = strip + static_cast<size_t>(y) * static_cast<size_t>(plan.cw8);
        ConvertRow(row(std::min(y, realRows - 1)), out, plan.cw, *plan.conversion);
        for (int32_t x = plan.cw; x < plan.cw8; ++x) out[x] = out[plan.cw - 1];
    }
}

// Transforms and quantises the blocks of one converted block row, which are read straight from
// the strip (it stands in for Block), eight at a time while there are eight: each block's DC
// value into dc, its AC values as tokens from `at` on, their symbols counted. Returns the end of
// the tokens. The coefficients only pass through here on their way into tokens.
uint8_t* TokenizeBlockRow(const float* strip, const ComponentPlan& plan, int16_t* dc, uint8_t* at, HuffFreq& freq) {
    const QuantTableRec& table = *plan.table;
    const int32_t blocksX = plan.cw8 / 8;
    const size_t stride = static_cast<size_t>(plan.cw8);
    alignas(32) int16_t coefs[8 * 64];
    int32_t bx = 0;
    for (; bx + 8 <= blocksX; bx += 8) {
        const float* blocks = strip + static_cast<size_t>(bx) * 8;
        float flat[8];
        if (JpegTables::EightFlatBlocks(blocks, stride, flat)) {
            // Eight blocks of one value each: DC values only, each block's tokens an end of block.
            for (int b = 0; b < 8; ++b) {
                dc[bx + b] = JpegTables::FlatBlockDc(flat[b], table);
                *at++ = JpegTokens::kEob;
            }
            freq[JpegTokens::kEob] += 8;
            continue;
        }
        JpegTables::TransformAndQuantizeEight(blocks, stride, table, coefs);
        for (int b = 0; b < 8; ++b) dc[bx + b] = coefs[64 * b];
        at = JpegTokens::TokenizeBlocks(coefs, 8, at, freq);
    }
    for (; bx < blocksX; ++bx) {
        const float* block = strip + static_cast<size_t>(bx) * 8;
        float flat;
        if (JpegTables::FlatBlock(block, stride, flat)) {
            dc[bx] = JpegTables::FlatBlockDc(flat, table);
            *at++ = JpegTokens::kEob;
            ++freq[JpegTokens::kEob];
            continue;
        }
        JpegTables::TransformAndQuantizeRows(block, stride, table, coefs);
        dc[bx] = coefs[0];
        at = JpegTokens::TokenizeBlocks(coefs, 1, at, freq);
    }
    return at;
}

// The chunks the tokens go into, taken as they fill: of kTokenChunkBytes, or of the picture's
// worst case when that is less, or of one block row's worst case when that is more. A block row
// never straddles two chunks.
class TokenChunks {
public:
    TokenChunks(std::vector<ByteBuffer>& chunks, size_t worstCase)
        : chunks_(chunks), chunkBytes_(std::min(kTokenChunkBytes, worstCase)) {}
    // Where a block row of at most `room` bytes of tokens starts; row says so.
    uint8_t* Begin(size_t room, TokenRow& row) {
        if (static_cast<size_t>(end_ - at_) < room) {
            chunks_.emplace_back(std::max(room, chunkBytes_));
            at_ = chunks_.back().data();
            end_ = at_ + chunks_.back().size();
        }
        row = {static_cast<uint32_t>(chunks_.size() - 1), static_cast<uint32_t>(at_ - chunks_.back().data()), 0};
        return at_;
    }
    // The block row begun last ends at `at`.
    void End(uint8_t* at, TokenRow& row) {
        row.bytes = static_cast<uint32_t>(at - chunks_.back().data() - row.offset);
        at_ = at;
    }

private:
    std::vector<ByteBuffer>& chunks_;
    const size_t chunkBytes_;
    uint8_t *at_ = nullptr, *end_ = nullptr;  // the free space of the last chunk
};

// Samples the bands (MCU rows) of every component, the tokens going into chunks and the AC
// symbols into each component's counts; false when a working bitmap cannot be made. A stretched
// picture is drawn for kStretchBands bands at once, which spreads the cost of setting up each
// stretch; the working bitmaps are made as the first bands are drawn.
bool SampleBands(const SampleSource& source, int32_t bands, std::vector<ComponentRec>& components,
                 std::vector<ByteBuffer>& chunks) {
    size_t worstCase = 0;
    for (ComponentRec& comp : components) {
        comp.AcCounts.fill(0);
        worstCase += JpegTokens::kMaxBlockBytes * comp.Dc.size();
    }
    TokenChunks tokens(chunks, worstCase);
    WorkingSurface surfaces[3];
    // The eight converted rows of one block row: rows are converted whole, which vectorises,
    // and the blocks are cut from them.
    std::vector<float> strip(static_cast<size_t>(8) * static_cast<size_t>(source.widest));
    for (int32_t firstBand = 0; firstBand < bands; firstBand += kStretchBands) {
        const int32_t lastBand = std::min(bands, firstBand + kStretchBands);
        for (int32_t band = firstBand; band < lastBand; ++band)
            for (size_t c = 0; c < components.size(); ++c) {
                ComponentRec& comp = components[c];
                const ComponentPlan& plan = source.plans[c];
                const int32_t blockRow0 = band * plan.vi, blockRows = std::min(plan.vi, comp.BlocksY - blockRow0);
                if (blockRows <= 0) continue;
                const int32_t r0 = 8 * blockRow0, realRows = std::min(8 * blockRows, plan.ch - r0);
                const bool direct = source.direct && !plan.stretched;
                WorkingSurface& surface = surfaces[plan.surface];
                // The band's first row in the working bitmap, which holds all the bands taken
                // of a stretched picture and one band of another.
                const int32_t top = plan.stretched ? 8 * plan.vi * (band - firstBand) : 0;
                if (plan.drawn && !direct && (!plan.stretched || band == firstBand)) {
                    // Exactly as tall as the bands taken, which are fewer at the picture's end.
                    const int32_t rows = 8 * plan.vi * (plan.stretched ? lastBand - firstBand : 1);
                    if (!DrawRows(source, plan, r0, rows, realRows, surface)) return false;
                }
                const size_t rowRoom = JpegTokens::kMaxBlockBytes * static_cast<size_t>(comp.BlocksX);
                for (int32_t br = 0; br < blockRows; ++br) {
                    const int32_t first = 8 * br;  // the block row's first row in the band
                    const auto row = [&](int32_t j) {
                        return direct ? source.direct + (r0 + first + j) * source.directStep : surface.Row(top + first + j);
                    };
                    ConvertBlockRow(row, realRows - first, plan, strip.data());
                    const int32_t blockRow = blockRow0 + br;
                    TokenRow& rowTokens = comp.Rows[static_cast<size_t>(blockRow)];
                    uint8_t* at = tokens.Begin(rowRoom, rowTokens);
                    int16_t* dc = comp.Dc.data() + static_cast<size_t>(blockRow) * static_cast<size_t>(comp.BlocksX);
                    tokens.End(TokenizeBlockRow(strip.data(), plan, dc, at, comp.AcCounts), rowTokens);
                }
            }
    }
    return true;
}

}  // namespace

int32_t cJpeg::SampleHDC(gdi::HDC lHDC, int32_t lWidth, int32_t lHeight, int32_t lSrcLeft, int32_t lSrcTop) {
    Precision_ = 8;
    ImageHeight_ = lHeight;
    ImageWidth_ = lWidth;
    // Whatever was sampled before no longer matches the size just taken over.
    for (ComponentRec& comp : Components) comp.Clear();

    const int64_t w8 = RoundUp8(lWidth), h8 = RoundUp8(lHeight);
    if (lWidth <= 0 || lHeight <= 0 || w8 > INT32_MAX || h8 > INT32_MAX) return 1;
    // Pictures are drawn a band at a time, but one too large for a single bitmap of the whole
    // padded picture is refused as it always was.
    if (static_cast<int64_t>(gdi::DibRowBytes(static_cast<gdi::LONG>(w8), 24)) * h8 > INT32_MAX) return 1;

    SampleSource source;
    source.dc = lHDC;
    source.left = lSrcLeft;
    source.top = lSrcTop;
    source.width = lWidth;
    source.height = lHeight;
    LocateSource(source);
    for (int c = 0; c < ComponentCount_; ++c) {
        ComponentRec& comp = Components[static_cast<size_t>(c)];
        comp.Ci = c + 1;
        ComponentPlan& plan = source.plans[static_cast<size_t>(c)];
        plan.cw = CeilDiv(static_cast<int64_t>(comp.Hi) * lWidth, MaxH);
        plan.ch = CeilDiv(static_cast<int64_t>(comp.Vi) * lHeight, MaxV);
        plan.cw8 = static_cast<int32_t>(RoundUp8(plan.cw));
        plan.ch8 = static_cast<int32_t>(RoundUp8(plan.ch));
        plan.vi = comp.Vi;
        plan.stretched = plan.cw != lWidth || plan.ch != lHeight;
        const ComponentPlan* before = c > 0 ? &source.plans[static_cast<size_t>(c - 1)] : nullptr;
        plan.drawn = !(before && before->cw == plan.cw && before->ch == plan.ch && before->vi == plan.vi);
        plan.surface = plan.drawn ? c : before->surface;
        plan.conversion = &kConversion[c];
        plan.table = &QuantTables[static_cast<size_t>(comp.Tqi)];
        source.widest = std::max(source.widest, plan.cw8);
        comp.BlocksX = plan.cw8 / 8;
        comp.BlocksY = plan.ch8 / 8;
        // every entry of both is written while sampling
        comp.Dc.resize(static_cast<size_t>(comp.BlocksX) * static_cast<size_t>(comp.BlocksY));
        comp.Rows.resize(static_cast<size_t>(comp.BlocksY));
    }

    // Bands of one MCU row each.
    const int32_t bands = static_cast<int32_t>((static_cast<int64_t>(lHeight) + 8 * MaxV - 1) / (8 * MaxV));
    auto chunks = std::make_shared<std::vector<ByteBuffer>>();
    bool ok = false;
    try {
        ok = SampleBands(source, bands, Components, *chunks);
    } catch (...) {
        for (ComponentRec& comp : Components) comp.Clear();
        throw;
    }
    if (!ok) {
        for (ComponentRec& comp : Components) comp.Clear();
        return 1;
    }
    for (ComponentRec& comp : Components) comp.Chunks = chunks;
    return 0;
}
