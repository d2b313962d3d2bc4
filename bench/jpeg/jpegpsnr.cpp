// jpegpsnr source.ppm picture.jpg: decodes the JPEG with libjpeg (any warning is an error) and
// prints the luma PSNR and the RGB PSNR against the source, in dB.
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t

namespace {

struct Picture {
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> pixels;
};

bool ReadPpm(const char* path, Picture& p) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    int maxval = 0;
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

struct StrictError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    std::string message;
};

void OnError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<StrictError*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    e->message = text;
    std::longjmp(e->jump, 1);
}
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0) OnError(cinfo);  // warnings fail
}

bool Decode(const std::vector<unsigned char>& file, J_COLOR_SPACE space, Picture& out, std::string& error) {
    jpeg_decompress_struct cinfo;
    StrictError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnError;
    err.mgr.emit_message = OnMessage;
    if (setjmp(err.jump)) {
        error = err.message;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = space;
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.channels = cinfo.output_components;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * out.channels);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.pixels.data() + static_cast<size_t>(cinfo.output_scanline) * out.width * out.channels;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

double Psnr(double sumSquares, double count) {
    if (sumSquares == 0) return 99.0;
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
    Picture rgb, luma;
    std::string error;
    if (!Decode(file, JCS_RGB, rgb, error) || !Decode(file, JCS_GRAYSCALE, luma, error)) {
        std::fprintf(stderr, "jpegpsnr: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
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
        const double y = 0.299 * s[0] + 0.587 * s[1] + 0.114 * s[2];
        const double d = y - luma.pixels[i];
        lumaSum += d * d;
    }
    std::printf("%.4f %.4f\n", Psnr(lumaSum, double(pixels)), Psnr(rgbSum, 3.0 * double(pixels)));
    return 0;
}
