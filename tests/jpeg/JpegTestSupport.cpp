/*
 * Builds the two ends of an encoder check: pictures to encode, and the means to judge the JPEG
 * bytes that come back. Encode paints a picture into a Surface and saves it through cJpeg in a
 * TempDir, while EncodeWithLibjpeg makes a reference from the same settings. The results are then
 * judged whole, by strict decoding or PSNR, or in pieces: Segments and FindHuffTable supply the
 * tables, Scans the entropy-coded bytes, and a BlockReader turns those into coefficients. A
 * BlockReader keeps its bit position between calls, so blocks must be read in the order and with
 * the tables the scan used.
 */
#include "JpegTestSupport.h"

#include <QFont>
#include <QPainter>

#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t

namespace jpegtest {

Surface::Surface(const QImage& picture, int left, int top, QRgb border) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB888);
    const int w = image.width() + left, h = image.height() + top;
    dc_ = gdi::CreateCompatibleDC(nullptr);
    gdi::BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = w;
    // A positive height makes the bitmap bottom-up: the last picture row comes first in memory.
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    bitmap_ = gdi::CreateDIBSection(dc_, &info, gdi::DIB_RGB_COLORS, &bits);
    if (!dc_ || !bitmap_) throw std::runtime_error("cannot create a test surface");
    // The DC draws from the bitmap only once it is selected; the object it replaces is kept for
    // the destructor to put back.
    previous_ = gdi::SelectObject(dc_, bitmap_);
    const size_t rowBytes = gdi::DibRowBytes(w, 24);
    for (int y = 0; y < h; ++y) {
        // Undoes the bottom-up order: with h = 3, row y = 0 lands at memory row 2 and y = 2 at row
        // 0.
        uint8_t* row = static_cast<uint8_t*>(bits) + static_cast<size_t>(h - 1 - y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            QRgb c = border;
            // With left = 2 and top = 1, surface pixel (2, 1) takes picture pixel (0, 0); columns
            // 0 and 1 and row 0 keep the border colour.
            if (x >= left && y >= top) {
                const uchar* p = image.constScanLine(y - top) + 3 * (x - left);
                c = qRgb(p[0], p[1], p[2]);
            }
            // 24-bit DIB pixels are stored blue, green, red, the reverse of the RGB888 source.
            row[3 * x] = static_cast<uint8_t>(qBlue(c));
            row[3 * x + 1] = static_cast<uint8_t>(qGreen(c));
            row[3 * x + 2] = static_cast<uint8_t>(qRed(c));
        }
    }
}

Surface::~Surface() {
    // GDI does not delete a bitmap that is still selected into a DC, so the old object goes back
    // first.
    if (dc_ && previous_) gdi::SelectObject(dc_, previous_);
    if (bitmap_) gdi::DeleteObject(bitmap_);
    if (dc_) gdi::DeleteDC(dc_);
}

// A file that cannot be opened gives an empty vector, not an exception.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TempDir::TempDir() {
    // Seeded once per process; each new folder takes the next 64-bit number for its name.
    static std::mt19937_64 rng(std::random_device{}());
    path_ = std::filesystem::temp_directory_path() / ("jpegtest-" + std::to_string(rng()));
    std::filesystem::create_directories(path_);
}
TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<uint8_t> Encode(const QImage& image, const EncodeSettings& s) {
    TempDir dir;
    Surface surface(image);
    cJpeg jpeg;
    // Horizontal and vertical factors alternate, one pair per component. The settings go in before
    // SampleHDC and SaveFile, whose nonzero results become exceptions.
    jpeg.SetSamplingFrequencies(s.factors[0], s.factors[1], s.factors[2], s.factors[3], s.factors[4], s.factors[5]);
    jpeg.Quality(s.quality);
    jpeg.Comment(s.comment);
    if (jpeg.SampleHDC(surface.Dc(), image.width(), image.height(), 0, 0) != 0) throw std::runtime_error("SampleHDC failed");
    const auto file = dir.File("out.jpg");
    if (jpeg.SaveFile(file.string()) != 0) throw std::runtime_error("SaveFile failed");
    // The bytes are in memory before the folder and its file are removed on return.
    return ReadBytes(file);
}

// ---- decoding ------------------------------------------------------------------------------

namespace {

struct StrictError {
    // Must stay the first member: libjpeg holds a pointer to mgr, and OnError casts it back to the
    // whole StrictError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    std::string message;
};

// libjpeg requires error_exit not to return. The text is formatted while cinfo is still alive,
// then control jumps to the caller's setjmp branch, which destroys cinfo.
void OnError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<StrictError*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    e->message = text;
    std::longjmp(e->jump, 1);
}

// Levels of 0 and up are trace messages and are dropped.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0) OnError(cinfo);  // a warning (corrupt data and the like) is a failure here
}

}  // namespace

std::vector<uint8_t> EncodeWithLibjpeg(const QImage& picture, const EncodeSettings& s) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo;
    StrictError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnError;
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(mem);
        throw std::runtime_error("libjpeg: " + err.message);
    }
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // A zero horizontal factor for the second component selects a grayscale file; its single
    // component is then coded 1x1.
    const bool gray = s.factors[2] == 0;
    if (gray) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    // TRUE limits quantiser values to 255, as baseline files need.
    jpeg_set_quality(&cinfo, s.quality, TRUE);
    cinfo.dct_method = JDCT_FLOAT;
    cinfo.optimize_coding = TRUE;
    // Set after jpeg_set_defaults and jpeg_set_colorspace, since both overwrite the sampling
    // factors.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = gray ? 1 : s.factors[2 * c];
        cinfo.comp_info[c].v_samp_factor = gray ? 1 : s.factors[2 * c + 1];
    }
    // Scans grouped as cJpeg groups them: at most 3 components and 10 blocks per MCU.
    jpeg_scan_info scans[3];
    int scanCount = 0, blocks = 0;
    // A component joins the current scan while the block total stays within 10. Factors 2x2, 1x1,
    // 1x1 give 4 + 1 + 1 = 6 and one scan; 4x2, 1x1, 2x1 give 8 + 1 = 9, then 11, so the third
    // component opens a second scan.
    for (int c = 0; c < cinfo.num_components; ++c) {
        const int n = cinfo.comp_info[c].h_samp_factor * cinfo.comp_info[c].v_samp_factor;
        jpeg_scan_info* cur = scanCount > 0 ? &scans[scanCount - 1] : nullptr;
        if (!cur || blocks + n > 10 || cur->comps_in_scan == 3) {
            cur = &scans[scanCount++];
            *cur = jpeg_scan_info{};
            // With the other fields zero, the scan carries coefficients 0 to 63 at full precision,
            // which is sequential coding.
            cur->Se = 63;
            blocks = 0;
        }
        cur->component_index[cur->comps_in_scan++] = c;
        blocks += n;
    }
    // libjpeg keeps this pointer, so the array has to live until compression finishes.
    cinfo.scan_info = scans;
    cinfo.num_scans = scanCount;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uchar*>(image.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // mem and size are final only after jpeg_finish_compress. The buffer belongs to the caller:
    // jpeg_destroy_compress leaves it, hence the free below.
    std::vector<uint8_t> out(mem, mem + size);
    std::free(mem);
    return out;
}

std::string DecodeRawStrict(const std::vector<uint8_t>& file, int& width, int& height) {
    jpeg_decompress_struct cinfo;
    StrictError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnError;
    err.mgr.emit_message = OnMessage;
    jpeg_create_decompress(&cinfo);
    std::vector<std::vector<uint8_t>> planes;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return err.message.empty() ? "decoding failed" : err.message;
    }
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Output options belong between jpeg_read_header, which sets their defaults, and
    // jpeg_start_decompress, which acts on them.
    cinfo.raw_data_out = TRUE;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.out_color_space = cinfo.jpeg_color_space;  // no colour conversion
    jpeg_start_decompress(&cinfo);
    width = static_cast<int>(cinfo.image_width);
    height = static_cast<int>(cinfo.image_height);
    const int nc = cinfo.num_components;
    // One iMCU row per call: v_samp_factor * DCTSIZE rows of each component.
    std::vector<std::vector<JSAMPROW>> rows(static_cast<size_t>(nc));
    std::vector<JSAMPARRAY> arrays(static_cast<size_t>(nc));
    planes.resize(static_cast<size_t>(nc));
    for (int c = 0; c < nc; ++c) {
        const jpeg_component_info& ci = cinfo.comp_info[c];
        // Raw rows come in whole blocks, padding included: a full-resolution component 97 pixels
        // wide has 13 blocks, so 104 samples per row.
        const size_t w = static_cast<size_t>(ci.width_in_blocks) * DCTSIZE;
        const size_t n = static_cast<size_t>(ci.v_samp_factor) * DCTSIZE;
        planes[static_cast<size_t>(c)].resize(w * n);
        // The row pointers address one iMCU row of storage, which each read overwrites; the
        // samples are decoded only to prove that they can be.
        for (size_t r = 0; r < n; ++r) rows[static_cast<size_t>(c)].push_back(planes[static_cast<size_t>(c)].data() + r * w);
        arrays[static_cast<size_t>(c)] = rows[static_cast<size_t>(c)].data();
    }
    // With a largest vertical factor of 2 a call covers 16 lines, so a picture 300 lines high
    // takes 19 calls.
    const JDIMENSION step = static_cast<JDIMENSION>(cinfo.max_v_samp_factor * DCTSIZE);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Zero lines means no progress; without this exit the loop would not end.
        if (jpeg_read_raw_data(&cinfo, arrays.data(), step) == 0) {
            jpeg_destroy_decompress(&cinfo);
            return "raw decoding stalled";
        }
    }
    // Reads on to the end-of-image marker, so a warning raised there still fails the file.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return {};
}

namespace {
// A zero error would divide by zero, hence the fixed 99. A mean squared error of 1 gives about
// 48.1 dB.
double Psnr(double sum, double count) { return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * count / sum); }
}  // namespace

double PsnrRgb(const QImage& picture, const Decoded& d) {
    const QImage source = picture.convertToFormat(QImage::Format_RGB888);
    // Real results do not fall below 0 dB, so -1 marks a mismatch in size or channels
    // unmistakably.
    if (d.channels != 3 || d.width != source.width() || d.height != source.height()) return -1;
    double sum = 0;
    for (int y = 0; y < d.height; ++y) {
        const uchar* s = source.constScanLine(y);
        const uint8_t* o = d.pixels.data() + static_cast<size_t>(y) * d.width * 3;
        // Source rows are fetched by constScanLine because QImage may pad them; decoded rows are
        // packed.
        for (int i = 0; i < d.width * 3; ++i) sum += (double(s[i]) - o[i]) * (double(s[i]) - o[i]);
    }
    return Psnr(sum, 3.0 * d.width * d.height);
}

double PsnrLuma(const QImage& picture, const Decoded& d) {
    const QImage source = picture.convertToFormat(QImage::Format_RGB888);
    if (d.channels != 1 || d.width != source.width() || d.height != source.height()) return -1;
    double sum = 0;
    for (int y = 0; y < d.height; ++y) {
        const uchar* s = source.constScanLine(y);
        const uint8_t* o = d.pixels.data() + static_cast<size_t>(y) * d.width;
        for (int x = 0; x < d.width; ++x) {
            // The luma stays unrounded: pure red gives 76.245, so a decoded 76 still adds a small
            // error.
            const double luma = 0.299 * s[3 * x] + 0.587 * s[3 * x + 1] + 0.114 * s[3 * x + 2];
            sum += (luma - o[x]) * (luma - o[x]);
        }
    }
    return Psnr(sum, double(d.width) * d.height);
}

// ---- file structure -------------------------------------------------------------------------

std::vector<Segment> Segments(const std::vector<uint8_t>& f) {
    std::vector<Segment> out;
    size_t p = 2;  // after SOI
    while (p + 4 <= f.size() && f[p] == 0xFF) {
        Segment s;
        s.marker = f[p + 1];
        s.offset = p;
        // The big-endian length counts its own two bytes: 00 05 means 3 body bytes and the next
        // marker at p + 7.
        const size_t len = static_cast<size_t>(f[p + 2]) << 8 | f[p + 3];
        // A segment running past the end stops the walk; those already found are returned.
        if (p + 2 + len > f.size()) break;
        s.body.assign(f.begin() + static_cast<std::ptrdiff_t>(p + 4), f.begin() + static_cast<std::ptrdiff_t>(p + 2 + len));
        out.push_back(s);
        // Entropy-coded data has no length field, so the walk cannot step over it.
        if (s.marker == 0xDA) break;
        p += 2 + len;
    }
    return out;
}

std::vector<Scan> Scans(const std::vector<uint8_t>& f) {
    std::vector<Scan> out;
    size_t p = 2;
    while (p + 4 <= f.size()) {
        if (f[p] != 0xFF) return out;
        const uint8_t marker = f[p + 1];
        if (marker == 0xD9) return out;
        const size_t len = static_cast<size_t>(f[p + 2]) << 8 | f[p + 3];
        if (marker != 0xDA) {
            // Other segments are skipped, including tables placed between scans.
            p += 2 + len;
            continue;
        }
        Scan scan;
        scan.header.assign(f.begin() + static_cast<std::ptrdiff_t>(p + 4), f.begin() + static_cast<std::ptrdiff_t>(p + 2 + len));
        p += 2 + len;
        // FF followed by 00 is a data byte; FF followed by anything else ends the scan. From 12 FF
        // 00 34 FF D9, raw gets 12 FF 00 34 and data gets 12 FF 34.
        while (p < f.size() && !(f[p] == 0xFF && p + 1 < f.size() && f[p + 1] != 0x00)) {
            scan.raw.push_back(f[p]);
            scan.data.push_back(f[p]);
            if (f[p] == 0xFF) {
                scan.raw.push_back(0x00);
                ++p;
            }
            ++p;
        }
        out.push_back(scan);
    }
    return out;
}

FileHuffTable FindHuffTable(const std::vector<uint8_t>& file, int tableClass, int slot) {
    for (const Segment& s : Segments(file)) {
        // The first body byte holds the class in its high four bits and the slot in the low four:
        // class 1, slot 1 is 17. Sixteen counts follow, hence the minimum of 17 bytes. Tables
        // after the first SOS are not found, since Segments stops there.
        if (s.marker != 0xC4 || s.body.size() < 17 || s.body[0] != tableClass * 16 + slot) continue;
        FileHuffTable t;
        t.bits.assign(s.body.begin() + 1, s.body.begin() + 17);
        t.vals.assign(s.body.begin() + 17, s.body.end());
        return t;
    }
    throw std::runtime_error("no such Huffman table");
}

// Bits are taken from the highest of each byte down; bit_ is the next one to read.
int BlockReader::Bit() {
    if (pos_ >= data_.size()) throw std::runtime_error("entropy data ended");
    const int b = (data_[pos_] >> bit_) & 1;
    if (--bit_ < 0) {
        bit_ = 7;
        ++pos_;
    }
    return b;
}

int BlockReader::Receive(int size) {
    int v = 0;
    for (int i = 0; i < size; ++i) v = (v << 1) | Bit();
    // A leading 0 bit marks a negative value: with size 3, 101 is 5, while 010 is 2, below 4, and
    // becomes 2 - 7 = -5. Size 0 reads nothing and gives 0.
    if (size > 0 && v < (1 << (size - 1))) v -= (1 << size) - 1;  // T.81 F.2.2.1 EXTEND
    return v;
}

int BlockReader::DecodeSymbol(const FileHuffTable& t) {
    // Canonical decoding: first is the lowest code of the current length and index the position of
    // its value. With counts 0, 2, 1, the bits 100 fail at length 2 (2 - 0 is not below 2); then
    // index is 2, first is 4, and code 4 selects vals[2].
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= 16; ++len) {
        code = (code << 1) | Bit();
        const int count = t.bits[static_cast<size_t>(len - 1)];
        if (code - first < count) return t.vals[static_cast<size_t>(index + code - first)];
        index += count;
        first = (first + count) << 1;
    }
    throw std::runtime_error("no code matches");
}

std::vector<int> BlockReader::ReadBlock(const FileHuffTable& dc, const FileHuffTable& ac) {
    std::vector<int> block(64, 0);
    block[0] = Receive(DecodeSymbol(dc));
    for (int k = 1; k < 64;) {
        const int rs = DecodeSymbol(ac);
        const int run = rs >> 4, size = rs & 15;
        if (size == 0) {
            // Size 0 with run 15 stands for sixteen zeros, not the end. A block filled up to
            // coefficient 63 has no end symbol, and the loop stops by itself.
            if (run != 15) break;  // end of block
            k += 16;
            continue;
        }
        // Symbol 0x23 at k = 1 skips two zeros, stores a 3-bit value at 3 and leaves k at 4.
        k += run;
        if (k > 63) throw std::runtime_error("run past the end of the block");
        block[static_cast<size_t>(k++)] = Receive(size);
    }
    return block;
}

// Padding only fills up the last byte, so more than one byte left is a failure. With bit_ at 4 the
// mask is 31, covering the five unread bits.
bool BlockReader::OnlyOnesLeft() const {
    if (pos_ >= data_.size()) return true;
    if (pos_ + 1 != data_.size()) return false;
    const int mask = (1 << (bit_ + 1)) - 1;
    return (data_[pos_] & mask) == mask;
}

// ---- pictures ---------------------------------------------------------------------------------

QImage FlatColours(int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(QColor(250, 250, 245));
    QPainter p(&img);
    p.fillRect(QRect(0, 0, (w + 1) / 2, (h + 1) / 2), QColor(200, 30, 40));
    // For odd sizes the two corner rectangles overlap in the middle, and this later one wins: with
    // w = 5 the first covers columns 0 to 2 and this starts at 2.
    p.fillRect(QRect(w / 2, h / 2, w - w / 2, h - h / 2), QColor(20, 60, 200));
    // The minimum of 1 keeps the green patch present in tiny pictures.
    p.fillRect(QRect(w / 4, h / 3, std::max(1, w / 3), std::max(1, h / 4)), QColor(40, 170, 60));
    return img;
}

QImage Gradient(int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // A side of one pixel would divide by zero, so a constant stands in. Otherwise the
            // ramp reaches exactly 255 in the last column.
            row[3 * x] = static_cast<uchar>(w > 1 ? 255 * x / (w - 1) : 128);
            row[3 * x + 1] = static_cast<uchar>(h > 1 ? 255 * y / (h - 1) : 64);
            row[3 * x + 2] = static_cast<uchar>(w + h > 2 ? 255 - 255 * (x + y) / (w + h - 2) : 200);
        }
    }
    return img;
}

QImage Text(int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont font("DejaVu Sans");
    // The size follows the height within 6 to 28 pixels: h = 60 gives 20, h = 12 gives 6, h = 300
    // gives 28.
    font.setPixelSize(std::max(6, std::min(h / 3, 28)));
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, w, h), Qt::TextWordWrap,
               "Which of these is a prime number? 21, 27, 29 or 33. Explain why the others are not.");
    p.setPen(QColor(180, 0, 0));
    p.drawText(QRect(0, h / 2, w, h - h / 2), Qt::TextWordWrap, "Answer: 29 (red text on white)");
    return img;
}

QImage Corpus(const std::string& name) {
    QImage img(QString::fromStdString((std::filesystem::path(QUIZLOOM_CORPUS_DIR) / name).string()));
    // QImage reports a failed load only by being null; throwing here names the picture at fault.
    if (img.isNull()) throw std::runtime_error("missing corpus picture " + name);
    return img.convertToFormat(QImage::Format_RGB888);
}

}  // namespace jpegtest
