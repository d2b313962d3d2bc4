#pragma once
// Strict JPEG decoding with libjpeg for checking the files Quizloom writes (tests and
// benchmarks): any warning of the decoder counts as a failure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jpegcheck {

struct Decoded {
    std::string error;  // empty when the file decoded cleanly
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> pixels;  // rows top first, RGB or grey
};

Decoded DecodeStrict(const std::uint8_t* data, std::size_t size, bool gray);

inline Decoded DecodeStrict(const std::vector<std::uint8_t>& file, bool gray) {
    return DecodeStrict(file.data(), file.size(), gray);
}

}  // namespace jpegcheck
