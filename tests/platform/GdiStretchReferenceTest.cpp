// HALFTONE StretchBlt against its definition, computed the slow and obvious way: every
// destination pixel is the mean of the source pixels its area covers, weighted by the covered
// area, rounded half up; a pixel that covers nothing of the source bitmap keeps its value.
// Many random sizes, ratios, flips, offsets and depths, and the encoder's own odd-size chroma
// reduction, must agree pixel for pixel.
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace gdi;
using gditest::Dib;
using gditest::Rgb;

namespace {

using Wide = __int128;

struct Stretch {
    int x, y, w, h, xs, ys, ws, hs;
};

std::string Describe(int sw, int sh, int sbpp, int dw, int dh, int dbpp, const Stretch& s) {
    std::ostringstream o;
    o << sw << "x" << sh << "x" << sbpp << " -> " << dw << "x" << dh << "x" << dbpp << " dst(" << s.x << "," << s.y << ","
      << s.w << "," << s.h << ") src(" << s.xs << "," << s.ys << "," << s.ws << "," << s.hs << ")";
    return o.str();
}

// For every destination pixel of one axis, the covered source pixels of the bitmap with their
// covered lengths in units of 1/|extent| of a source pixel. Destination pixel m of the
// (unflipped) span covers source positions [m * sn / dn, (m + 1) * sn / dn).
std::vector<std::vector<std::pair<int, Wide>>> Coverage(int d, int dn, int s, int sn, int dstSize, int srcSize) {
    const Wide d0 = dn < 0 ? Wide{d} + dn : d, dLen = dn < 0 ? -Wide{dn} : dn;
    const Wide s0 = sn < 0 ? Wide{s} + sn : s, sLen = sn < 0 ? -Wide{sn} : sn;
    const bool flip = (dn < 0) != (sn < 0);
    std::vector<std::vector<std::pair<int, Wide>>> cover(static_cast<std::size_t>(dstSize));
    for (int i = 0; i < dstSize; ++i) {
        if (i < d0 || i >= d0 + dLen) continue;
        const Wide m = flip ? dLen - 1 - (i - d0) : i - d0;
        for (int k = 0; k < srcSize; ++k) {
            const Wide rel = k - s0;  // the source pixel's place inside the source span
            const Wide lo = std::max(m * sLen, rel * dLen), hi = std::min((m + 1) * sLen, (rel + 1) * dLen);
            if (hi > lo) cover[static_cast<std::size_t>(i)].push_back({k, hi - lo});
        }
    }
    return cover;
}

std::vector<Rgb> Pixels(const Dib& d) {
    std::vector<Rgb> p;
    p.reserve(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height));
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) p.push_back(d.Get(x, y));
    return p;
}

// The expected destination after the stretch, from the source's colours and the destination's
// colours before it.
std::vector<Rgb> Reference(const std::vector<Rgb>& src, int sw, int sh, std::vector<Rgb> dst, int dw, int dh,
                           const Stretch& s) {
    const auto cx = Coverage(s.x, s.w, s.xs, s.ws, dw, sw);
    const auto cy = Coverage(s.y, s.h, s.ys, s.hs, dh, sh);
    for (int y = 0; y < dh; ++y) {
        if (cy[static_cast<std::size_t>(y)].empty()) continue;
        for (int x = 0; x < dw; ++x) {
            if (cx[static_cast<std::size_t>(x)].empty()) continue;
            Wide sum[3] = {0, 0, 0}, total = 0;
            for (const auto& [sy, wy] : cy[static_cast<std::size_t>(y)])
                for (const auto& [sx, wx] : cx[static_cast<std::size_t>(x)]) {
                    const Rgb& c = src[static_cast<std::size_t>(sy) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(sx)];
                    sum[0] += wy * wx * c.r;
                    sum[1] += wy * wx * c.g;
                    sum[2] += wy * wx * c.b;
                    total += wy * wx;
                }
            // Rounded half up: floor(sum / total + 1/2).
            const auto mean = [&](Wide v) { return static_cast<int>((2 * v + total) / (2 * total)); };
            dst[static_cast<std::size_t>(y) * static_cast<std::size_t>(dw) + static_cast<std::size_t>(x)] =
                Rgb{mean(sum[0]), mean(sum[1]), mean(sum[2])};
        }
    }
    return dst;
}

std::vector<RGBQUAD> RandomTable(int entries, std::mt19937& rng) {
    std::vector<RGBQUAD> t(static_cast<std::size_t>(entries));
    for (RGBQUAD& q : t) q = RGBQUAD{static_cast<BYTE>(rng()), static_cast<BYTE>(rng()), static_cast<BYTE>(rng()), 0};
    return t;
}

// Runs one stretch and compares every destination pixel with the reference; false on the first
// difference (reported).
bool MatchesReference(int sw, int sh, int sbpp, bool srcTopDown, int dw, int dh, int dbpp, bool dstTopDown,
                      const Stretch& s, unsigned seed) {
    std::mt19937 rng(seed);
    Dib src(sw, sh, sbpp, sbpp <= 8 ? RandomTable(1 << sbpp, rng) : std::vector<RGBQUAD>{}, srcTopDown);
    Dib dst(dw, dh, dbpp, {}, dstTopDown);
    if (sbpp <= 8) {
        auto* bits = static_cast<BYTE*>(src.bits);
        for (std::size_t i = 0; i < DibRowBytes(sw, static_cast<WORD>(sbpp)) * static_cast<std::size_t>(sh); ++i)
            bits[i] = static_cast<BYTE>(rng());
    } else {
        src.Randomise(seed + 1);
    }
    dst.Randomise(seed + 2);  // pixels the stretch does not reach must keep these
    const std::vector<Rgb> want = Reference(Pixels(src), sw, sh, Pixels(dst), dw, dh, s);
    EXPECT_NE(SetStretchBltMode(dst.dc, HALFTONE), 0);
    EXPECT_NE(StretchBlt(dst.dc, s.x, s.y, s.w, s.h, src.dc, s.xs, s.ys, s.ws, s.hs, SRCCOPY), 0);
    const std::vector<Rgb> got = Pixels(dst);
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] == want[i]) continue;
        const Rgb& g = got[i];
        const Rgb& w = want[i];
        ADD_FAILURE() << Describe(sw, sh, sbpp, dw, dh, dbpp, s) << " at " << i % static_cast<std::size_t>(dw) << ","
                      << i / static_cast<std::size_t>(dw) << ": got " << g.r << "," << g.g << "," << g.b << " want "
                      << w.r << "," << w.g << "," << w.b;
        return false;
    }
    return true;
}

}  // namespace

TEST(GdiStretchReference, FixedRatiosMatchTheAreaMean) {
    struct Case {
        const char* what;
        int sw, sh, dw, dh;
        Stretch s;
    };
    const Case cases[] = {
        // The encoder's chroma for the question screenshot: odd sizes, into the padded surface.
        {"833x569 -> 417x285", 833, 569, 424, 288, {0, 3, 417, 285, 0, 0, 833, 569}},
        {"3 -> 2 and 5 -> 3", 3, 5, 2, 3, {0, 0, 2, 3, 0, 0, 3, 5}},
        {"exact halving", 64, 46, 32, 23, {0, 0, 32, 23, 0, 0, 64, 46}},
        {"halving reaching past the source", 20, 20, 16, 16, {0, 0, 16, 16, 8, -4, 32, 32}},
        {"many columns per pixel", 1000, 9, 7, 2, {0, 0, 7, 2, 0, 0, 1000, 9}},
        {"enlargement", 5, 4, 23, 17, {0, 0, 23, 17, 0, 0, 5, 4}},
        {"both flipped", 31, 17, 12, 11, {11, 10, -12, -11, 0, 0, 31, 17}},
        {"source flipped", 31, 17, 12, 11, {0, 0, 12, 11, 30, 16, -31, -17}},
        {"clipped on every side", 40, 30, 10, 10, {-6, -4, 23, 19, -3, -2, 47, 35}},
        {"huge source extent", 13, 9, 6, 5, {0, 0, 6, 5, 0, 0, 1000000007, 9}},
        {"huge extents both ways", 13, 9, 4, 4, {0, 0, 4, 4, 0, 0, 2147483647, 2147483647}},
    };
    unsigned seed = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(MatchesReference(c.sw, c.sh, 24, false, c.dw, c.dh, 24, false, c.s, seed++));
    }
}

TEST(GdiStretchReference, RandomStretchesMatchTheAreaMean) {
    std::mt19937 rng(20240611);
    const auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    const auto sign = [&] { return rng() % 5 == 0 ? -1 : 1; };
    const int depths[] = {24, 24, 24, 32, 8, 4, 1};
    int failures = 0;
    for (int i = 0; i < 300 && failures < 3; ++i) {
        const int sw = pick(1, 48), sh = pick(1, 48), dw = pick(1, 40), dh = pick(1, 40);
        Stretch s{};
        s.w = pick(1, 60) * sign();
        s.h = pick(1, 60) * sign();
        switch (rng() % 4) {
        case 0:  // exactly 2:1, the fast halving when it lies inside the source
            s.ws = 2 * s.w;
            s.hs = 2 * s.h;
            break;
        case 1:  // odd sizes halved the way the encoder's chroma is
            s.ws = (2 * std::abs(s.w) - 1) * sign();
            s.hs = (2 * std::abs(s.h) - 1) * sign();
            break;
        default:
            s.ws = pick(1, 70) * sign();
            s.hs = pick(1, 70) * sign();
            break;
        }
        if (rng() % 12 == 0) s.ws = pick(100000, 2000000000);  // wide sums
        if (rng() % 3 == 0) {
            s.x = pick(-20, 20);
            s.y = pick(-20, 20);
        }
        if (rng() % 3 == 0) {
            s.xs = pick(-20, 40);
            s.ys = pick(-20, 40);
        }
        const int sbpp = depths[rng() % 7];
        const int dbpp = rng() % 4 == 0 ? 32 : 24;
        const bool srcTop = rng() % 4 == 0, dstTop = rng() % 4 == 0;
        if (!MatchesReference(sw, sh, sbpp, srcTop, dw, dh, dbpp, dstTop, s, static_cast<unsigned>(i))) ++failures;
    }
}
