#pragma once
// Where a finished presentation is saved: a file name made safe from the assessment name and
// the time, written without ever replacing an existing file.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/SafeFile.h"

namespace PresentationFile {

// "<name> YYYY-MM-DD HH-MM-SS": characters unsafe in file names (path separators, the Windows
// reserved set, control characters) become "_", blanks and dots at the ends are trimmed, the
// name is kept to a reasonable length; an empty name becomes "Presentation".
std::string SafeStem(const std::string& assessmentName, std::chrono::system_clock::time_point when);

// Creates the folder when missing; throws std::runtime_error when it cannot be used for writing
// (a std::system_error with the reason when the system gave one, as every writer here does).
void PrepareFolder(const std::filesystem::path& folder);

// Writes bytes as path through a temporary file beside it, put in place only when complete and
// only when nothing is there yet: returns false, writing nothing, when path exists (a link
// included). Throws std::runtime_error when the write fails; nothing is left behind then.
bool WriteIfAbsent(const std::filesystem::path& path, const std::string& bytes);
// The same for bytes that a writer hands to the temporary file a piece at a time.
bool WriteIfAbsentBy(const std::filesystem::path& path, const std::function<void(SafeFile::Staged&)>& write);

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

// A file that could not be put in place, with the reason.
class PlaceError : public std::system_error {
public:
    PlaceError(int error, const std::filesystem::path& target)
        : std::system_error(error, std::generic_category(), "cannot save " + target.string()), Target(target) {}
    std::filesystem::path Target;
};

// A finished temporary file beside its target.
struct Finished {
    std::filesystem::path Temp, Target;
};
// Puts the outputs of one build in place together or not at all, each temporary file flushed and
// renamed as its target: without replace only where no name is, with replace over what is there
// (never over a folder). When one cannot be placed, those placed before it are taken back (an
// older file one replaced is back as it was) and every temporary file goes. Returns the target
// that was taken (without replace), nothing placed then; empty when all are in place. Throws
// PlaceError.
std::filesystem::path PlaceTogether(const std::vector<Finished>& files, bool replace);

}  // namespace PresentationFile
