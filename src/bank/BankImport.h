#pragma once
// What the bank tool's two imports (exchange archives and Moodle XML files) share: their messages
// and the choice of the new assessment's name.
#include <string>

namespace Bank {

inline constexpr const char* kImportError = "Import Error: There was an error importing the file.";
inline constexpr const char* kNotAnExport =
    "Import Error: This file does not appear to be a compatiable export file.  Import will be aborted.";

// message, with the reason on the same line in brackets when there is one.
std::string WithReason(const std::string& message, const std::string& reason);

// The name the new assessment gets: requested, or the one the file suggests (its `source`, "file"
// or "archive", for the message), trimmed; Failure when it is empty or already taken.
std::string FreeAssessmentName(const std::string& requested, const std::string& suggested, const char* source);

}  // namespace Bank
