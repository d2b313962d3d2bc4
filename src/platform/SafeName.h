#pragma once
// File names made from names a person typed (an assessment's name), for files Quizloom saves or
// offers to save.
#include <cstddef>
#include <string>

namespace SafeName {

// Characters unsafe in file names (path separators, the Windows reserved set \ / : * ? " < > |,
// control characters) become "_", blanks and dots at the ends are trimmed, and the name is cut to
// maxBytes without splitting a UTF-8 sequence. The result may be empty; the caller picks a default.
std::string FileStem(const std::string& name, std::size_t maxBytes = 100);

}  // namespace SafeName
