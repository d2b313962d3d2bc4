// mkphoto: writes a photograph-like binary PPM (smooth colour fields, soft patches, grain) of the
// given size, the same bytes on every run, for the JPEG benchmark.
//   mkphoto width height output.ppm
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkphoto width height output.ppm\n");
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    if (w <= 0 || h <= 0 || w > 20000 || h > 20000) {
        std::fprintf(stderr, "mkphoto: bad size\n");
        return 2;
    }
    // The state must not be zero, because xorshift maps zero to itself and the grain would become
    // one constant. The fixed seed is what keeps the bytes repeatable.
    uint32_t state = 0x9E3779B9u;  // xorshift32
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    struct Patch {
        int cx, cy, radius, r, g, b;
    };
    const Patch patches[] = {{w / 4, h / 3, w / 3, 110, 50, -40},  {3 * w / 4, h / 2, w / 4, -50, 80, 30},
                             {w / 2, 5 * h / 6, h / 2, 40, -30, 100}, {w / 8, 7 * h / 8, h / 4, -40, -40, 60},
                             {7 * w / 8, h / 8, h / 3, 60, 60, -20}};
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    std::FILE* f = std::fopen(argv[3], "wb");
    if (!f) {
        std::fprintf(stderr, "mkphoto: cannot write %s\n", argv[3]);
        return 1;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Coordinates are rescaled to 0..1023, so the ramps span the picture alike at any
            // size. With sides capped at 20000, 1024 * x stays far inside an int.
            const int sx = 1024 * x / w, sy = 1024 * y / h;
            // Slow waves give texture on top of the ramps, like foliage or cloth at a distance.
            const int wave = ((x * 7 + y * 3) % 97 < 48 ? (x * 7 + y * 3) % 97 : 96 - (x * 7 + y * 3) % 97) / 3;
            // The wave is a triangle of period 97 that runs from 0 to 16 and back. Sums may leave
            // 0..255 here, since clamping waits until the patches and grain are in.
            int r = 60 + sx / 8 + (sx * sy >> 14) + wave, g = 80 + sy / 10 + wave / 2, b = 140 - sx / 12 + sy / 16;
            for (const Patch& p : patches) {
                // The floor of 2 keeps r2 from being zero on tiny pictures, where w / 4 may be 0
                // and the division below would fail.
                const int64_t dx = x - p.cx, dy = y - p.cy, r2 = static_cast<int64_t>(std::max(2, p.radius)) * std::max(2, p.radius);
                const int64_t d2 = dx * dx + dy * dy;
                if (d2 < r2) {
                    // The weight falls from 256 at the centre to 0 at the rim. Halfway out d2 is a
                    // quarter of r2, so it is 192 and an offset of 110 adds 82.
                    const int64_t wgt = (r2 - d2) * 256 / r2;
                    r += static_cast<int>(p.r * wgt / 256);
                    g += static_cast<int>(p.g * wgt / 256);
                    b += static_cast<int>(p.b * wgt / 256);
                }
            }
            // One draw of -7..7 shifts all three channels together, and green takes a second draw
            // of -2..2. Adding or reordering draws changes every later pixel.
            const int grain = static_cast<int>(next() % 15) - 7;
            uint8_t* px = &row[static_cast<size_t>(x) * 3];
            px[0] = static_cast<uint8_t>(std::clamp(r + grain, 0, 255));
            px[1] = static_cast<uint8_t>(std::clamp(g + grain + static_cast<int>(next() % 5) - 2, 0, 255));
            px[2] = static_cast<uint8_t>(std::clamp(b + grain, 0, 255));
        }
        if (std::fwrite(row.data(), 1, row.size(), f) != row.size()) {
            std::fclose(f);
            return 1;
        }
    }
    // Buffered bytes may reach the disk only at the close, so a full disk can first show here.
    return std::fclose(f) == 0 ? 0 : 1;
}
