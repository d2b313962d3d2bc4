#pragma once
// Where a finished presentation is saved: a file name made safe from the assessment name and
// the time, written without ever replacing an existing file.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace PresentationFile {

// "<name> YYYY-MM-DD HH-MM-SS": characters unsafe in file names (path separators, the Windows
// reserved set, control characters) become "_", blanks and dots at the ends are trimmed, the
// name is kept to a reasonable length; an empty name becomes "Presentation".
std::string SafeStem(const std::string& assessmentName, std::chrono::system_clock::time_point when);

// Creates the folder when missing; throws std::runtime_error when it cannot be used for writing.
void PrepareFolder(const std::filesystem::path& folder);

// Writes bytes as path through a temporary file beside it, put in place only when complete and
// only when nothing is there yet: returns false, writing nothing, when path exists (a link
// included). Throws std::runtime_error when the write fails; nothing is left behind then.
bool WriteIfAbsent(const std::filesystem::path& path, const std::string& bytes);

// As WriteNew for a file of any extension (".pdf"): folder/stem.ext, "stem (2).ext", ...
// through WriteIfAbsent.
std::filesystem::path WriteNewWithExtension(const std::filesystem::path& folder, const std::string& stem,
                                            const std::string& extension, const std::string& bytes);

// As WriteNew, for a file that a writer makes itself (a package written straight to disk): the
// writer makes the given temporary file, which is then linked in place under the first free name
// and never replaces anything. Returns the path written; nothing is left behind on failure.
std::filesystem::path WriteNewBy(const std::filesystem::path& folder, const std::string& stem,
                                 const std::string& extension,
                                 const std::function<void(const std::filesystem::path& temp)>& write);

// Puts a finished temporary file (beside path) in place as path: replacing what is there when
// replace is set, otherwise only where nothing is (false, and the temporary file removed, when
// path exists).
bool PlaceFinished(const std::filesystem::path& temp, const std::filesystem::path& path, bool replace);

}  // namespace PresentationFile
