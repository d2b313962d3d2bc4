#pragma once
// quizloom-bank's Moodle XML: the import and export of BankExchange.cpp for that format, with the
// windows' prompts turned into arguments and their messages into the tool's failures.
#include <filesystem>
#include <string>

class IProgress;

namespace Bank {

// The import of a Moodle XML question file as a new assessment called name (the file's own
// assessment name when empty); the import window's completion text. Reports to progress, if any.
std::string ImportMoodle(const std::filesystem::path& file, const std::string& name, IProgress* progress = nullptr);
// The current assessment (its lists loaded) as a Moodle XML file.
void ExportMoodle(const std::string& name, const std::filesystem::path& file, IProgress* progress = nullptr);

}  // namespace Bank
