#include "DeckFixtures.h"

#include <jpeglib.h>
#include <zip.h>

#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {
void WriteJpeg(const std::filesystem::path& path, int width, int height, int densityUnit, int xDensity, int yDensity,
               const std::function<void(int x, int y, unsigned char* rgb)>& pixel) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path.string());
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    c.write_JFIF_header = TRUE;
    c.density_unit = static_cast<UINT8>(densityUnit);
    c.X_density = static_cast<UINT16>(xDensity);
    c.Y_density = static_cast<UINT16>(yDensity);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < width; ++x) pixel(x, y, &row[static_cast<std::size_t>(x) * 3]);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}
}  // namespace

void WriteTestJpeg(const std::filesystem::path& path, int width, int height, int densityUnit, int xDensity,
                   int yDensity, int seed) {
    WriteJpeg(path, width, height, densityUnit, xDensity, yDensity, [seed](int x, int y, unsigned char* rgb) {
        rgb[0] = static_cast<unsigned char>((x * 7 + seed * 31) & 0xFF);
        rgb[1] = static_cast<unsigned char>((y * 5 + seed * 17) & 0xFF);
        rgb[2] = static_cast<unsigned char>(((x ^ y) + seed) & 0xFF);
    });
}

void WriteFramedTestJpeg(const std::filesystem::path& path, int width, int height, int frame) {
    WriteJpeg(path, width, height, 0, 1, 1, [=](int x, int y, unsigned char* rgb) {
        const bool edge = x < frame || y < frame || x >= width - frame || y >= height - frame;
        rgb[0] = 255;
        rgb[1] = rgb[2] = edge ? 0 : 255;
    });
}

RecorderInstall::RecorderInstall() {
    DeckBuilder::SetApplicationFactory([this] {
        last_ = std::make_shared<PresentationRecorder>();
        ++created_;
        return last_;
    });
}
RecorderInstall::~RecorderInstall() {
    DeckBuilder::SetApplicationFactory(nullptr);
    DeckBuilder::PowerPointApp.reset();
}

namespace {
zip_t* OpenZip(const std::filesystem::path& zipFile) {
    int error = 0;
    zip_t* z = zip_open(zipFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) throw std::runtime_error("not a zip file: " + zipFile.string());
    return z;
}
}  // namespace

std::string ZipEntry(const std::filesystem::path& zipFile, const std::string& name) {
    zip_t* z = OpenZip(zipFile);
    zip_stat_t st;
    if (zip_stat(z, name.c_str(), 0, &st) != 0) {
        zip_close(z);
        throw std::runtime_error("no entry " + name);
    }
    zip_file_t* f = zip_fopen(z, name.c_str(), 0);
    std::string data(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    zip_close(z);
    if (n != static_cast<zip_int64_t>(st.size)) throw std::runtime_error("short read of " + name);
    return data;
}

std::vector<std::string> ZipNames(const std::filesystem::path& zipFile) {
    zip_t* z = OpenZip(zipFile);
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.push_back(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    zip_close(z);
    return names;
}

int CountOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + needle.size())) ++n;
    return n;
}

QuestionRec MakeQuestion(int solIndex, int topicID, int subtopicNum, const std::string& answer) {
    QuestionRec q;
    q.SOLIndex = q.PictureNum = solIndex;
    q.TopicID = topicID;
    q.SubtopicNum = subtopicNum;
    q.Answer = answer;
    return q;
}
