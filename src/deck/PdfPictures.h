#pragma once
// JPEG pictures put into a finished PDF as their own bytes: a PDF's DCT image is a JPEG file, so
// nothing is decoded or encoded again. The document is drawn first with a small stand-in image
// wherever a picture goes (Qt's PDF writer, which gives the text and its fonts); then an update
// appended to it, as PDF provides for amending a finished file, gives each stand-in's image
// object the picture instead. The drawing stays as it was: every image fills the rectangle it
// was drawn into, whatever its pixel size. Plain C++.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/JpegProbe.h"

namespace PdfPictures {

using Sink = std::function<void(std::string_view)>;

// A document that is not one this can amend.
class Unamendable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The pixel size of the stand-in for picture `index`, a one-bit image (QImage::Format_Mono): no
// two alike, so that the finished document tells which image object is which picture.
std::pair<int, int> StandInSize(std::size_t index);

// Whether a picture can go in as it is: Huffman-coded, as a PDF reader's DCT decoder takes it
// (arithmetic-coded pictures are drawn as pixels instead).
bool CanEmbed(const JpegProbe::Result& checked);

struct Picture {
    int Width = 0, Height = 0;  // pixels
    JpegProbe::Result::Colours Colours = JpegProbe::Result::Colours::YCbCr;
    std::uint64_t Bytes = 0;    // the size of the file
};

// Writes `document`, a finished PDF whose stand-ins for pictures 0 .. pictures.size() - 1 were
// drawn, and then the update that turns each stand-in into its picture; `bytes(i, out)` writes
// picture i's bytes through out, exactly pictures[i].Bytes of them. Throws Unamendable when the
// document is not one this can amend (no cross-reference table, a stand-in missing or twice);
// what bytes and out throw passes through.
void WriteWithPictures(std::string_view document, const std::vector<Picture>& pictures,
                       const std::function<void(std::size_t, const Sink&)>& bytes, const Sink& out);

}  // namespace PdfPictures
