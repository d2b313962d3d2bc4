// Huffman table optimisation: the symbol counts of each table (the AC ones counted while
// sampling, the DC ones from the blocks' DC values in scan order), optimal code lengths limited
// to 16 bits (T.81 Annex K.2), the code table with its checks (T.81 Annex C), and the estimate
// of the entropy-coded size that sizes the output buffer.
#include "jpeg/cJpegHuffman.h"

#include <algorithm>

#include "jpeg/JpegError.h"
#include "platform/Simd.h"
#include "jpeg/cJpeg.h"

namespace JpegHuffman {

// Counts the size category of each difference from the block before, the first one being taken
// from 0. DC values 5, 5, 2 give differences 5, 0, -3 and so categories 3, 0, 2.
void CountDcSingle(const int16_t* dc, size_t count, HuffFreq& freq) {
    int32_t predictor = 0;
    for (size_t b = 0; b < count; ++b) {
        ++freq[static_cast<size_t>(Category(dc[b] - predictor))];
        predictor = dc[b];
    }
}

// Visits the blocks MCU by MCU, row by row within each MCU, with one predictor carried across the
// whole walk. The differences depend on this order, so the counts fit only a scan that codes the
// blocks in the same order.
void CountDcInterleaved(const int16_t* dc, HuffFreq& freq, const ScanGeometry& g) {
    int32_t predictor = 0;
    const size_t stride = static_cast<size_t>(g.BlocksX);
    for (int32_t mcuRow = 0; mcuRow < g.McusY; ++mcuRow) {
        // The usual shapes (1 x 1 and 2 x 2) in straight loops over the MCUs whose blocks are all
        // real; the others, and the MCUs with padding, block by block below.
        int32_t mcuCol = 0;
        // The straight loops need every block row of this MCU row to be real. They leave mcuCol at
        // the first MCU not counted, where the general loop carries on.
        if ((mcuRow + 1) * g.Vi <= g.BlocksY) {
            if (g.Hi == 1 && g.Vi == 1) {
                const int16_t* row = dc + static_cast<size_t>(mcuRow) * stride;
                for (const int32_t whole = std::min(g.McusX, g.BlocksX); mcuCol < whole; ++mcuCol) {
                    const int32_t value = row[mcuCol];
                    ++freq[static_cast<size_t>(Category(value - predictor))];
                    predictor = value;
                }
            } else if (g.Hi == 2 && g.Vi == 2) {
                const int16_t* top = dc + static_cast<size_t>(2 * mcuRow) * stride;
                const int16_t* bottom = top + stride;
                // The division drops an incomplete last MCU: with BlocksX = 5 two MCUs are taken
                // here, and the third, which has a padding column, is left to the general loop.
                for (const int32_t whole = std::min(g.McusX, g.BlocksX / 2); mcuCol < whole; ++mcuCol) {
                    const int32_t a = top[2 * mcuCol], b = top[2 * mcuCol + 1];
                    const int32_t c = bottom[2 * mcuCol], d = bottom[2 * mcuCol + 1];
                    ++freq[static_cast<size_t>(Category(a - predictor))];
                    ++freq[static_cast<size_t>(Category(b - a))];
                    ++freq[static_cast<size_t>(Category(c - b))];
                    ++freq[static_cast<size_t>(Category(d - c))];
                    predictor = d;
                }
            }
        }
        for (; mcuCol < g.McusX; ++mcuCol)
            for (int32_t v = 0; v < g.Vi; ++v) {
                const int32_t blockRow = mcuRow * g.Vi + v;
                for (int32_t h = 0; h < g.Hi; ++h) {
                    const int32_t blockCol = mcuCol * g.Hi + h;
                    if (blockRow < g.BlocksY && blockCol < g.BlocksX) {
                        const int32_t value = dc[static_cast<size_t>(blockRow) * static_cast<size_t>(g.BlocksX) +
                                                 static_cast<size_t>(blockCol)];
                        ++freq[static_cast<size_t>(Category(value - predictor))];
                        predictor = value;
                    } else {
                        ++freq[0];  // padding: a difference of 0, predictor unchanged
                    }
                }
            }
    }
}

// Takes the counts by value because merging destroys them, while the caller still needs its own
// for the size estimate. If nothing was counted, only symbol 256 is live, no merge happens and
// Bits comes out all zero, which BuildCodeTable rejects.
void GenerateCodeLengths(HuffTableRec& table, HuffFreq freq) {
    constexpr int kSymbols = 257;
    int32_t codesize[kSymbols] = {};
    int32_t others[kSymbols];
    for (int i = 0; i < kSymbols; ++i) others[i] = -1;
    freq[256] = 1;  // reserved: no real code is all 1-bits

    // Each step merges the two least non-zero counts, of equal counts the larger symbol first:
    // the two that one pass over the table keeping the least (ties to the later symbol) would
    // find. A heap of the non-zero counts in that order gives them without the pass.
    struct Live {
        int64_t count;
        int symbol;
    };
    // Whether a leaves the heap after b.
    const auto after = [](const Live& a, const Live& b) { return a.count != b.count ? a.count > b.count : a.symbol < b.symbol; };
    Live heap[kSymbols];
    int live = 0;
    for (int i = 0; i < kSymbols; ++i)
        if (freq[i] != 0) heap[live++] = {freq[i], i};
    std::make_heap(heap, heap + live, after);
    while (live >= 2) {
        // pop_heap gets the old end and moves the least entry to the last place, which is
        // heap[live] once live has dropped by one.
        std::pop_heap(heap, heap + live--, after);
        int c1 = heap[live].symbol;
        std::pop_heap(heap, heap + live--, after);
        int c2 = heap[live].symbol;
        freq[c1] += freq[c2];
        freq[c2] = 0;
        // The merged subtree goes on under c1's symbol, which also decides later ties. It has to
        // be pushed before the loop below, which moves c1 along its chain.
        heap[live++] = {freq[c1], c1};
        std::push_heap(heap, heap + live, after);
        ++codesize[c1];
        // others links the symbols of one subtree into a chain. Both chains go one level deeper
        // and are then joined. With counts 3 for symbol 0 and 1 for symbol 1, symbols 256 and 1
        // merge first, then 0 joins them, giving lengths 2, 2 and 1.
        while (others[c1] >= 0) {
            c1 = others[c1];
            ++codesize[c1];
        }
        others[c1] = c2;
        ++codesize[c2];
        while (others[c2] >= 0) {
            c2 = others[c2];
            ++codesize[c2];
        }
    }

    int32_t count[kSymbols] = {};
    int32_t maxSize = 0;
    for (int i = 0; i < kSymbols; ++i)
        if (codesize[i] != 0) {
            ++count[codesize[i]];
            if (codesize[i] > maxSize) maxSize = codesize[i];
        }

    // Shortens codes over 16 bits without changing the code space used: of a pair at length i, one
    // takes over their common prefix at i - 1, and the other shares a split shorter code of length
    // j. Two codes of 17 bits and one of 15 become three of 16.
    for (int i = maxSize; i >= 17; --i)
        while (count[i] > 0) {
            int j = i - 2;
            while (count[j] == 0) --j;
            count[i] -= 2;
            count[i - 1] += 1;
            count[j + 1] += 2;
            count[j] -= 1;
        }
    // Gives up the place of reserved symbol 256 at the longest length still in use, which is 16 if
    // codes were shortened.
    if (maxSize > 16)
        --count[16];
    else
        --count[maxSize];

    for (int L = 1; L <= 16; ++L) table.Bits[static_cast<size_t>(L - 1)] = static_cast<uint8_t>(count[L]);
    size_t k = 0;
    // Orders the symbols by their lengths before the limit. That still fits Bits, since limiting
    // changes how many codes a length has but not the symbols' order. Symbol 256 is left out.
    for (int size = 1; size <= maxSize; ++size)
        for (int s = 0; s < 256; ++s)
            if (codesize[s] == size) table.HuffVal[k++] = static_cast<uint8_t>(s);
}

// Numbers the codes consecutively within a length and doubles the next code when the length grows.
// Bits 1, 1 with symbols 0, 1 gives the codes 0 and 10, leaving 11 unused.
void BuildCodeTable(HuffTableRec& table, int32_t maxSymbol) {
    const auto fail = [] { JpegErrors::Raise(JpegErrors::kEncoder, "Bad Huffman Table"); };
    table.TopBit.fill(0);
    table.Code.fill(-1);
    table.Length.fill(0);
    table.CodeBits.fill(0);
    int32_t k = 0, code = 0, top = 1;
    for (int L = 1; L <= 16; ++L) {
        const int32_t n = table.Bits[static_cast<size_t>(L - 1)];
        // Checked before HuffVal is read, so k stays within its 256 entries.
        if (k + n > 256) fail();
        for (int32_t i = 0; i < n; ++i) {
            const int s = table.HuffVal[static_cast<size_t>(k)];
            // A code already set means that the symbol is listed twice.
            if (s > maxSymbol || table.Code[static_cast<size_t>(s)] >= 0) fail();
            table.TopBit[static_cast<size_t>(s)] = top;
            table.Code[static_cast<size_t>(s)] = code;
            table.Length[static_cast<size_t>(s)] = static_cast<uint8_t>(L);
            table.CodeBits[static_cast<size_t>(s)] = static_cast<uint16_t>(code);
            ++code;
            ++k;
        }
        top *= 2;
        // top is now 2^L. Reaching it means that the last code was all 1-bits or that there are
        // too many codes: two codes of length 1 make both code and top 2.
        if (code >= top) fail();
        code *= 2;
    }
    if (k == 0) fail();
}

}  // namespace JpegHuffman

// Builds every DC and AC table that list positions first to last use. Components sharing a slot
// add their counts into one table. GroupScans is asked first, because interleaving changes the
// order of the DC differences and adds padding blocks.
int64_t cJpeg::OptimizeHuffTables(const ScanList& list, int32_t first, int32_t last) {
    using namespace JpegHuffman;
    const size_t n = list.Component.size();
    std::vector<bool> interleaved(n, false);
    bool dcUsed[4] = {}, acUsed[4] = {};
    for (const ScanGroup& g : GroupScans(list, first, last))
        for (int32_t pos = g.First; pos <= g.Last; ++pos) {
            const size_t p = static_cast<size_t>(pos);
            dcUsed[list.Td[p]] = true;
            acUsed[list.Ta[p]] = true;
            interleaved[p] = g.Last > g.First;
        }

    int64_t bitTotal = 0;
    for (int t = 0; t < 4; ++t) {
        if (dcUsed[t]) {
            HuffFreq freq{};
            for (int32_t pos = first; pos <= last; ++pos) {
                const size_t p = static_cast<size_t>(pos);
                if (list.Td[p] != t) continue;
                const ComponentRec& comp = Components[static_cast<size_t>(list.Component[p])];
                if (interleaved[p])
                    CountDcInterleaved(comp.Dc.data(), freq, Geometry(comp));
                else
                    CountDcSingle(comp.Dc.data(), comp.Dc.size(), freq);
            }
            GenerateCodeLengths(DcTables[t], freq);
            BuildCodeTable(DcTables[t], Precision_ == 12 ? 15 : 11);
            // A DC symbol is also the number of extra bits after its code, so ten differences of
            // category 3 with a 2-bit code cost 10 * (2 + 3) = 50 bits.
            for (int s = 0; s <= 15; ++s)
                if (freq[s] > 0) bitTotal += freq[s] * (CodeLength(DcTables[t], s) + s);
        }
        if (acUsed[t]) {
            HuffFreq freq{};
            for (int32_t pos = first; pos <= last; ++pos) {
                const size_t p = static_cast<size_t>(pos);
                if (list.Ta[p] != t) continue;
                const ComponentRec& comp = Components[static_cast<size_t>(list.Component[p])];
                for (size_t s = 0; s < freq.size(); ++s) freq[s] += comp.AcCounts[s];
                if (interleaved[p]) {
                    const ScanGeometry g = Geometry(comp);
                    // Sampling counted the real blocks only; each padding block adds one
                    // end-of-block symbol. With 5 x 4 blocks in 3 x 2 MCUs of 2 x 2, that is 24 -
                    // 20 = 4. The products are 64-bit so that large pictures do not overflow.
                    freq[0x00] += static_cast<int64_t>(g.McusX) * g.Hi * g.McusY * g.Vi -
                                  static_cast<int64_t>(g.BlocksX) * g.BlocksY;
                }
            }
            GenerateCodeLengths(AcTables[t], freq);
            BuildCodeTable(AcTables[t], 255);
            // The low four bits of an AC symbol give its extra bits, so end of block and ZRL cost
            // just their codes.
            for (int s = 0; s <= 255; ++s)
                if (freq[s] > 0) bitTotal += freq[s] * (CodeLength(AcTables[t], s) + s % 16);
        }
    }
    // Rounds up to whole bytes, 9 bits giving 2. Only codes and extra bits are in the sum.
    return (bitTotal + 7) / 8;
}
