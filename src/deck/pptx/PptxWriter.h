#pragma once
// Serialises a PresentationDocument as an Office Open XML presentation (.pptx): 16:9 slides on
// one layout whose only placeholder is the title, above the visible slide; text boxes as a new
// horizontal text box, pictures embedded one media part each, sizes at 12,700 EMU per point.
#include <cstdint>
#include <string>

#include "deck/pptx/PresentationDocument.h"

namespace Pptx {

constexpr std::int64_t kEmuPerPoint = 12700;
constexpr std::int64_t kSlideWidthEmu = 12192000;   // 960 pt
constexpr std::int64_t kSlideHeightEmu = 6858000;   // 540 pt

std::int64_t ToEmu(double points);
// Text made safe for XML character data and attribute values: escaped, invalid UTF-8 and
// characters XML forbids replaced.
std::string XmlText(const std::string& text);

// The package written straight into a new file (which must not exist), reading each picture
// given by file name only when it is stored: memory stays bounded whatever the deck's size.
// Throws std::runtime_error when the container cannot be built (std::system_error, with the
// reason, when writing it failed).
void WritePackageFile(const PresentationDocument& document, const std::string& file);

}  // namespace Pptx
