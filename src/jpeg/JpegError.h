#pragma once
// The error cJpeg raises: a number and a description, as the encoder's callers expect them
// (1 for encoder faults with their own descriptions, 6 overflow, 9 subscript out of range).
#include <stdexcept>
#include <string>

class JpegError : public std::runtime_error {
public:
    JpegError(int number, const std::string& description)
        : std::runtime_error(description), number_(number), description_(description) {}
    int Number() const { return number_; }
    const std::string& Description() const { return description_; }

private:
    int number_;
    std::string description_;
};

namespace JpegErrors {
inline constexpr int kEncoder = 1;
inline constexpr int kOverflow = 6;
inline constexpr int kSubscript = 9;
inline constexpr int kFileAccess = 75;
inline constexpr int kDeviceIo = 57;

[[noreturn]] inline void Raise(int number, const char* description) { throw JpegError(number, description); }
[[noreturn]] inline void RaiseSubscript() { Raise(kSubscript, "Subscript out of range"); }
[[noreturn]] inline void RaiseOverflow() { Raise(kOverflow, "Overflow"); }
}  // namespace JpegErrors
