#pragma once
// Whether a JPEG file decodes completely: a full decode with libjpeg-turbo in which every
// warning (premature end of data, corrupt entropy data, ...) counts as a failure. A picture that
// passes shows in full in any presentation program; one that fails would show blank or broken.
#include <filesystem>
#include <string_view>

bool JpegDecodes(const std::filesystem::path& file);
bool JpegDecodesBytes(std::string_view bytes);
