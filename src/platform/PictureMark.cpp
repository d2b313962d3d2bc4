#include "platform/PictureMark.h"

#include <sys/xattr.h>
#include <zlib.h>

#include <cstdio>
#include <string>

namespace PictureMark {
namespace {
constexpr const char* kName = "user.quizloom.checked";
// Raised whenever the picture check refuses something it took before, so that pictures marked
// under the older check are checked again.
constexpr int kCheck = 1;

std::string Text(const Mark& m) {
    char text[64];
    std::snprintf(text, sizeof text, "%d %llu %08x", kCheck, static_cast<unsigned long long>(m.size), m.crc);
    return text;
}
}  // namespace

Mark Of(std::string_view bytes) {
    uLong crc = crc32_z(0, nullptr, 0);
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    return {bytes.size(), static_cast<std::uint32_t>(crc)};
}

std::optional<Mark> OfFile(const std::filesystem::path& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return std::nullopt;
    std::string bytes;
    char block[65536];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) bytes.append(block, n);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) return std::nullopt;
    return Of(bytes);
}

void Set(const std::filesystem::path& file, const Mark& mark) noexcept {
    const std::string text = Text(mark);
    (void)::lsetxattr(file.c_str(), kName, text.data(), text.size(), 0);
}

std::optional<Mark> Get(const std::filesystem::path& file) {
    char text[64];
    const ssize_t n = ::getxattr(file.c_str(), kName, text, sizeof text - 1);
    if (n <= 0) return std::nullopt;
    text[n] = '\0';
    int check = 0;
    unsigned long long size = 0;
    unsigned crc = 0;
    char end = 0;
    if (std::sscanf(text, "%d %llu %8x%c", &check, &size, &crc, &end) != 3 || check != kCheck) return std::nullopt;
    const Mark mark{size, crc};
    if (Text(mark) != std::string(text, static_cast<std::size_t>(n))) return std::nullopt;  // not as written here
    return mark;
}

bool Matches(const std::filesystem::path& file, std::string_view bytes) {
    const std::optional<Mark> mark = Get(file);
    // The length first: a file of another length needs no checksum to tell.
    return mark && mark->size == bytes.size() && *mark == Of(bytes);
}

}  // namespace PictureMark
