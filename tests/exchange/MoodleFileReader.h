#pragma once
// A reader of Moodle XML question files for the tests, as Moodle's importer reads them: every
// <question> in order, with the parts the tests look at (texts as written, files decoded). It
// fails the test on XML it cannot read.
#include <filesystem>
#include <string>
#include <vector>

struct MoodleFileEntry {
    std::string name, path, encoding;
    std::string bytes;  // decoded
};

struct MoodleAnswer {
    std::string fraction, format, text;
};

struct MoodleQuestion {
    std::string type;
    std::string category;  // a category question's path
    std::string name;
    std::string textFormat, text;
    std::vector<MoodleFileEntry> files;  // of the question text
    std::vector<MoodleAnswer> answers;
    std::string comment;  // the comment right before the question
};

struct MoodleFile {
    std::string declaration;  // the first line, as written
    std::string root;
    std::vector<MoodleQuestion> questions;
};

MoodleFile ReadMoodleFile(const std::filesystem::path& file);

// The src of every <img> of an HTML text, and the value of an attribute of the first <img>.
std::vector<std::string> ImageSources(const std::string& html);
std::string FirstImageAttribute(const std::string& html, const std::string& attribute);

// A Moodle XML file of the given questions (already written XML), as Moodle frames them.
std::string MoodleQuiz(const std::string& questions);
