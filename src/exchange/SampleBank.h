#pragma once
// The sample bank shipped with the program: an exchange archive that a first start can import so
// that a teacher sees what the windows do before making questions of their own.
#include <cstdint>
#include <filesystem>

namespace SampleBank {

inline constexpr const char* kFileName = "SampleBank.zip";

// The shipped archive: beside the executable (as built, or a portable copy), else in the
// install's data folder (bin/../share/quizloom). Empty when neither holds it.
std::filesystem::path Find(const std::filesystem::path& executableFolder);

// Imports the archive as a new assessment under the name the archive carries, through the same
// unpacking and loaders as the import window. Returns the new assessment's key. Throws when the
// archive cannot be read, carries no name, its name is taken, or its records fail (the new
// assessment is then hidden, as any failed import leaves it).
std::int32_t Import(const std::filesystem::path& archive);

}  // namespace SampleBank
