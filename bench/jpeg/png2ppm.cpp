// Converts a picture file (PNG, ...) into a binary PPM (P6), the input both encoders read.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: png2ppm input.png output.ppm\n");
        return 2;
    }
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "png2ppm: cannot read %s\n", argv[1]);
        return 1;
    }
    image = image.convertToFormat(QImage::Format_RGB888);
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f) return 1;
    std::fprintf(f, "P6\n%d %d\n255\n", image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) std::fwrite(image.constScanLine(y), 1, static_cast<size_t>(image.width()) * 3, f);
    return std::fclose(f) == 0 ? 0 : 1;
}
