#pragma once
// What the bank tool's imports and exports (exchange archives, Moodle XML files, Anki packages)
// share: their messages and the choice of the new assessment's name.
#include <exception>
#include <string>

namespace Bank {

inline constexpr const char* kImportError = "Import Error: There was an error importing the file.";
inline constexpr const char* kNotAnExport =
    "Import Error: This file does not appear to be a compatiable export file.  Import will be aborted.";

inline constexpr const char* kPictureNotExported =
    "File Missing: Export was aborted because one of the questions is missing a picture file.  Please go to "
    "Manage Assessments and delete that question.";

// message, with the reason on the same line in brackets when there is one.
std::string WithReason(const std::string& message, const std::string& reason);

// What an export says of a failure of its engine that is not about one picture: a disk that is
// full or not writable in the window's words, anything else as "There was an error creating this
// export file.", with the reason.
std::string ExportErrorMessage(const std::exception& e);

// The name the new assessment gets: requested, or the one the file suggests (its `source`, "file"
// or "archive", for the message), trimmed; Failure when it is empty or already taken.
std::string FreeAssessmentName(const std::string& requested, const std::string& suggested, const char* source);

}  // namespace Bank
