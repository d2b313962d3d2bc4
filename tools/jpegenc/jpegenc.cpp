// jpegenc: encodes a binary PPM (P6) file with cJpeg, for benchmarks and for checking by hand.
//   jpegenc [-q quality] [-s H1,V1,H2,V2,H3,V3] [-c comment] input.ppm output.jpg
// The picture is read into a drawing-layer surface and sampled from there, as the program does.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/Simd.h"
#include "jpeg/cJpeg.h"
#include "platform/gdi/Gdi.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: jpegenc [-q quality] [-s H1,V1,H2,V2,H3,V3] [-c comment] input.ppm output.jpg\n");
    return 2;
}

// Next header number of a PPM, skipping blanks and comments; -1 when there is none.
long ReadHeaderNumber(std::FILE* f) {
    int ch = std::fgetc(f);
    for (;;) {
        while (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') ch = std::fgetc(f);
        if (ch != '#') break;
        while (ch != '\n' && ch != EOF) ch = std::fgetc(f);
    }
    if (ch < '0' || ch > '9') return -1;
    long v = 0;
    while (ch >= '0' && ch <= '9') {
        v = v * 10 + (ch - '0');
        if (v > 1000000) return -1;
        ch = std::fgetc(f);
    }
    return v;  // the single blank after the number has been consumed
}

// One file row (red, green, blue) into one bitmap row (blue, green, red).
void RgbToBgrScalar(const uint8_t* in, uint8_t* out, size_t pixels) {
    for (size_t x = 0; x < pixels; ++x) {
        out[3 * x] = in[3 * x + 2];
        out[3 * x + 1] = in[3 * x + 1];
        out[3 * x + 2] = in[3 * x];
    }
}
#if defined(QL_SIMD_X86)
// Five pixels per 16-byte shuffle; loads and stores stay inside the row (it is read into the
// bitmap row itself), the last pixels go one by one.
QL_TARGET_AVX2 void RgbToBgrAvx2(const uint8_t* in, uint8_t* out, size_t pixels) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    const uint8_t* const last = in + 3 * pixels - 16;  // the last load that stays inside
    const uint8_t* p = in;
    uint8_t* q = out;
    if (pixels >= 21)
        for (; p + 45 <= last; p += 60, q += 60) {
            // four steps; each store overwrites the byte the one before it left wrong
            for (int k = 0; k < 4; ++k)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 15 * k),
                                 _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 15 * k)), order));
        }
    if (pixels >= 6)
        for (; p <= last; p += 15, q += 15)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q),
                             _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), order));
    const size_t done = static_cast<size_t>(p - in) / 3;
    RgbToBgrScalar(p, q, pixels - done);
}
#endif
void RgbToBgr(const uint8_t* in, uint8_t* out, size_t pixels) {
#if defined(QL_SIMD_X86)
    if (Simd::Avx2()) return RgbToBgrAvx2(in, out, pixels);
#endif
    RgbToBgrScalar(in, out, pixels);
}

// Reads exactly n bytes at offset; false at a short file or an error.
bool ReadFully(int fd, uint8_t* to, size_t n, off_t offset) {
    while (n > 0) {
        const ssize_t got = ::pread(fd, to, n, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        to += got;
        offset += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

// Bytes of the file read at a time: small enough to stay in the cache,
// and each of its pages is one more fresh page for the process to map.
constexpr size_t kReadBytes = size_t{32} << 10;

void Rescale(uint8_t* row, size_t bytes, long maxval) {
    for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>((row[i] * 255 + maxval / 2) / maxval);
}

// A 24-bit surface holding the picture.
struct Surface {
    gdi::HDC dc = nullptr;
    gdi::HBITMAP bitmap = nullptr;
    gdi::HGDIOBJ previous = nullptr;
    ~Surface() {
        if (dc && previous) gdi::SelectObject(dc, previous);
        if (bitmap) gdi::DeleteObject(bitmap);
        if (dc) gdi::DeleteDC(dc);
    }
};

// The header is read through stdio, the pixels with plain reads into a small buffer that stays
// in the cache (a mapping of the file would save the copy but count the whole file in the
// process's memory); the bitmap is top-down, so the file's rows land in memory in their own
// order.
bool LoadPpm(const char* path, Surface& s, long& width, long& height) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "jpegenc: cannot open %s\n", path);
        return false;
    }
    bool ok = false;
    long maxval = 0;
    if (std::fgetc(f) == 'P' && std::fgetc(f) == '6') {
        width = ReadHeaderNumber(f);
        height = ReadHeaderNumber(f);
        maxval = ReadHeaderNumber(f);
    }
    const long pixelStart = std::ftell(f);
    struct stat st {};
    const bool statted = fstat(fileno(f), &st) == 0;
    if (width <= 0 || height <= 0 || maxval <= 0 || maxval > 255 || pixelStart < 0 || !statted) {
        std::fprintf(stderr, "jpegenc: %s is not an 8-bit binary PPM (P6) file\n", path);
    } else if (static_cast<uint64_t>(st.st_size) <
               static_cast<uint64_t>(pixelStart) + static_cast<uint64_t>(width) * 3 * static_cast<uint64_t>(height)) {
        std::fprintf(stderr, "jpegenc: %s is truncated\n", path);
    } else if ((s.dc = gdi::CreateCompatibleDC(nullptr)) == nullptr) {
        std::fprintf(stderr, "jpegenc: cannot create a drawing surface\n");
    } else {
        gdi::BITMAPINFO info{};
        info.bmiHeader.biSize = 40;
        info.bmiHeader.biWidth = static_cast<gdi::LONG>(width);
        info.bmiHeader.biHeight = -static_cast<gdi::LONG>(height);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        s.bitmap = gdi::CreateDIBSection(s.dc, &info, gdi::DIB_RGB_COLORS, &bits);
        if (s.bitmap) {
            s.previous = gdi::SelectObject(s.dc, s.bitmap);
            const size_t rowBytes = gdi::DibRowBytes(static_cast<gdi::LONG>(width), 24);
            const size_t used = static_cast<size_t>(width) * 3;
            uint8_t* pixels = static_cast<uint8_t*>(bits);
            const int fd = fileno(f);
            // Some rows at a time through a buffer.
            const size_t batch = std::max<size_t>(1, kReadBytes / used);
            const std::unique_ptr<uint8_t[]> buffer(new uint8_t[batch * used]);  // read before it is used
            ok = true;
            for (long y = 0; ok && y < height;) {
                const size_t rows = std::min<size_t>(batch, static_cast<size_t>(height - y));
                ok = ReadFully(fd, buffer.get(), rows * used, pixelStart + static_cast<off_t>(y) * static_cast<off_t>(used));
                for (size_t r = 0; ok && r < rows; ++r, ++y) {
                    uint8_t* row = pixels + static_cast<size_t>(y) * rowBytes;
                    RgbToBgr(buffer.get() + r * used, row, static_cast<size_t>(width));
                    if (maxval != 255) Rescale(row, used, maxval);
                }
            }
            if (!ok) std::fprintf(stderr, "jpegenc: cannot read %s\n", path);
        } else {
            std::fprintf(stderr, "jpegenc: cannot create a drawing surface\n");
        }
    }
    std::fclose(f);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int quality = 75;
    int f[6] = {2, 2, 1, 1, 1, 1};
    std::string comment;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
        const std::string opt = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        if (opt == "-q") {
            quality = std::atoi(value);
        } else if (opt == "-s") {
            if (std::sscanf(value, "%d,%d,%d,%d,%d,%d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]) != 6) return Usage();
        } else if (opt == "-c") {
            comment = value;
        } else {
            return Usage();
        }
    }
    if (argc - i != 2) return Usage();
    const char* input = argv[i];
    const char* output = argv[i + 1];

    Surface surface;
    long width = 0, height = 0;
    if (!LoadPpm(input, surface, width, height)) return 1;
    try {
        cJpeg jpeg;
        jpeg.SetSamplingFrequencies(f[0], f[1], f[2], f[3], f[4], f[5]);
        jpeg.Quality(quality);
        jpeg.Comment(comment);
        if (jpeg.SampleHDC(surface.dc, static_cast<int32_t>(width), static_cast<int32_t>(height), 0, 0) != 0) {
            std::fprintf(stderr, "jpegenc: cannot create the sampling surface\n");
            return 1;
        }
        const int32_t status = jpeg.SaveFile(output);
        if (status == 2) {
            std::fprintf(stderr, "jpegenc: %s exists; not replaced\n", output);
            return 1;
        }
        if (status != 0) return Usage();
    } catch (const JpegError& e) {
        std::fprintf(stderr, "jpegenc: error %d: %s\n", e.Number(), e.Description().c_str());
        return 1;
    }
    return 0;
}
