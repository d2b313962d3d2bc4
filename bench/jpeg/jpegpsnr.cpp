// jpegpsnr source.ppm picture.jpg: decodes the JPEG with libjpeg (any warning is an error) and
// prints the luma PSNR and the RGB PSNR against the source, in dB.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "JpegCheck.h"

namespace {

struct Picture {
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> pixels;
};

// Accepts only binary P6 files with one byte per sample. A comment in the header or too little
// pixel data makes it return false.
bool ReadPpm(const char* path, Picture& p) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    int maxval = 0;
    // The fgetc takes the single whitespace byte after the maximum value; without it every sample
    // would be shifted by one.
    const bool ok = std::fscanf(f, "P6 %d %d %d", &p.width, &p.height, &maxval) == 3 && maxval == 255 && std::fgetc(f) != EOF;
    p.channels = 3;
    if (ok) {
        p.pixels.resize(static_cast<size_t>(p.width) * p.height * 3);
        const size_t n = std::fread(p.pixels.data(), 1, p.pixels.size(), f);
        std::fclose(f);
        return n == p.pixels.size();
    }
    std::fclose(f);
    return false;
}

double Psnr(double sumSquares, double count) {
    // Identical pictures would divide by zero, so a fixed 99 stands for no difference.
    if (sumSquares == 0) return 99.0;
    // count / sumSquares is the inverse of the mean squared error; a mean of 1 gives about 48.13
    // dB.
    return 10.0 * std::log10(255.0 * 255.0 * count / sumSquares);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: jpegpsnr source.ppm picture.jpg\n");
        return 2;
    }
    Picture source;
    if (!ReadPpm(argv[1], source)) {
        std::fprintf(stderr, "jpegpsnr: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> file;
    if (std::FILE* f = std::fopen(argv[2], "rb")) {
        unsigned char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) file.insert(file.end(), buf, buf + n);
        std::fclose(f);
    }
    // Decoded twice: once to three bytes per pixel, once to a single luma byte.
    const jpegcheck::Decoded rgb = jpegcheck::DecodeStrict(file, false);
    const jpegcheck::Decoded luma = jpegcheck::DecodeStrict(file, true);
    if (!rgb.error.empty() || !luma.error.empty()) {
        std::fprintf(stderr, "jpegpsnr: %s: %s\n", argv[2], (rgb.error.empty() ? luma.error : rgb.error).c_str());
        return 1;
    }
    // The loop below indexes both decoded pictures by the source's size, so the sizes must agree.
    if (rgb.width != source.width || rgb.height != source.height) {
        std::fprintf(stderr, "jpegpsnr: size %dx%d, expected %dx%d\n", rgb.width, rgb.height, source.width, source.height);
        return 1;
    }
    double rgbSum = 0, lumaSum = 0;
    const size_t pixels = static_cast<size_t>(source.width) * source.height;
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char* s = &source.pixels[3 * i];
        for (int k = 0; k < 3; ++k) {
            const double d = double(s[k]) - rgb.pixels[3 * i + k];
            rgbSum += d * d;
        }
        // The luma weights JPEG files use, left unrounded; they add up to 1, so white stays 255.
        const double y = 0.299 * s[0] + 0.587 * s[1] + 0.114 * s[2];
        const double d = y - luma.pixels[i];
        lumaSum += d * d;
    }
    // RGB adds three squares per pixel, hence three times the count.
    std::printf("%.4f %.4f\n", Psnr(lumaSum, double(pixels)), Psnr(rgbSum, 3.0 * double(pixels)));
    return 0;
}
