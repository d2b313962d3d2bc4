#pragma once
// Helpers of the encoder tests: drawing-layer surfaces filled from pictures, strict decoding
// with libjpeg, PSNR, marker parsing and a small entropy decoder for checking scan layouts.
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "JpegCheck.h"
#include "jpeg/cJpeg.h"
#include "platform/gdi/Gdi.h"

namespace jpegtest {

// A 24-bit memory surface; its picture is placed at (left, top) of a larger bitmap when asked.
class Surface {
public:
    explicit Surface(const QImage& image, int left = 0, int top = 0, QRgb border = qRgb(255, 0, 255));
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    gdi::HDC Dc() const { return dc_; }

private:
    gdi::HDC dc_ = nullptr;
    gdi::HBITMAP bitmap_ = nullptr;
    gdi::HGDIOBJ previous_ = nullptr;
};

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// A fresh temporary folder removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::filesystem::path File(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Encodes the image with the given settings through SampleHDC and SaveFile; returns the bytes.
struct EncodeSettings {
    int factors[6] = {2, 2, 1, 1, 1, 1};
    int quality = 75;
    std::string comment;
};
std::vector<uint8_t> Encode(const QImage& image, const EncodeSettings& settings);

// The same picture through libjpeg's own encoder (float DCT, optimised tables), for comparison.
std::vector<uint8_t> EncodeWithLibjpeg(const QImage& image, const EncodeSettings& settings);

// Strict decoding: any libjpeg warning or error fails. Empty error text on success.
using jpegcheck::Decoded;
using jpegcheck::DecodeStrict;
// Decodes without colour conversion or upsampling (any valid factors); returns the error text.
std::string DecodeRawStrict(const std::vector<uint8_t>& file, int& width, int& height);

// PSNR (dB, 99 when equal) of RGB pixels against the picture, and of luma against its Y.
double PsnrRgb(const QImage& source, const Decoded& decoded);
double PsnrLuma(const QImage& source, const Decoded& decoded);

// Marker segments of a file up to the first SOS (which is included, without its scan data).
struct Segment {
    uint8_t marker = 0;
    std::vector<uint8_t> body;  // bytes after the length field
    size_t offset = 0;          // position of the FF
};
std::vector<Segment> Segments(const std::vector<uint8_t>& file);
// Every SOS segment of the file with the entropy-coded data that follows it (unstuffed).
struct Scan {
    std::vector<uint8_t> header;  // SOS body
    std::vector<uint8_t> data;    // entropy-coded bytes with the stuffed 00s removed
    std::vector<uint8_t> raw;     // as in the file
};
std::vector<Scan> Scans(const std::vector<uint8_t>& file);

// A Huffman table as the file carries it.
struct FileHuffTable {
    std::vector<uint8_t> bits;  // 16 counts
    std::vector<uint8_t> vals;
};
// DHT tables of a file by (class, slot).
FileHuffTable FindHuffTable(const std::vector<uint8_t>& file, int tableClass, int slot);

// Decodes blocks from entropy-coded data: values as coded (DC as a difference), zig-zag order.
class BlockReader {
public:
    explicit BlockReader(const std::vector<uint8_t>& data) : data_(data) {}
    std::vector<int> ReadBlock(const FileHuffTable& dc, const FileHuffTable& ac);
    // Bits left before the end of the data; all must be 1s (the flush padding).
    bool OnlyOnesLeft() const;

private:
    int Bit();
    int Receive(int size);
    int DecodeSymbol(const FileHuffTable& t);
    const std::vector<uint8_t>& data_;
    size_t pos_ = 0;
    int bit_ = 7;
};

QImage FlatColours(int w, int h);
QImage Gradient(int w, int h);
QImage Text(int w, int h);
QImage Corpus(const std::string& name);

}  // namespace jpegtest
