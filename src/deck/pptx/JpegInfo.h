#pragma once
// What a slide needs to know about a JPEG file before embedding it: its pixel size and the
// resolution recorded in its JFIF header, read from the markers without decoding the picture.
#include <optional>
#include <string>
#include <string_view>

struct JpegInfo {
    int Width = 0;   // pixels
    int Height = 0;  // pixels
    // Dots per inch from the JFIF header; 0 when the file records no resolution of its own.
    double DpiX = 0;
    double DpiY = 0;

    // The picture's own size in points: 72 / dpi points per pixel, or 0.75 (96 dpi) without one.
    double WidthPoints() const { return Width * (DpiX > 0 ? 72.0 / DpiX : 0.75); }
    double HeightPoints() const { return Height * (DpiY > 0 ? 72.0 / DpiY : 0.75); }
};

// Empty when the bytes are not a JPEG with a frame header.
std::optional<JpegInfo> ReadJpegInfo(std::string_view bytes);
