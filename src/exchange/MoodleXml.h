#pragma once
// What Quizloom's reader and writer of Moodle XML question files share. Moodle's question bank
// reads and writes a <quiz> of <question> elements; a question of type "category" names, as a
// path, the category the questions after it belong to. Quizloom writes an assessment as the
// category "$course$/top/<assessment>/<topic>/<subtopic>" before the questions of each subtopic.
#include <string>
#include <string_view>
#include <vector>

#include <QtGlobal>

namespace Moodle {

// The file type in the export's save dialog and the import's open dialog, and its extension.
inline constexpr const char* kFileType = QT_TRANSLATE_NOOP("Moodle", "Moodle XML (*.xml)");
inline constexpr const char* kExtension = ".xml";

// A category path as Moodle writes one: "/" separates the names, and a "/" inside a name is
// written "//" (with a blank added where a name starts or ends with one, so that it never meets
// the separator).
std::string JoinCategoryPath(const std::vector<std::string>& names);
// A category path as Moodle reads one: split at each "/" that has no "/" beside it, "//" read
// as "/", blanks (and line breaks) around each name dropped.
std::vector<std::string> SplitCategoryPath(std::string_view path);

// A text as Moodle takes it from a file: without the blanks and line breaks around it.
std::string TrimText(std::string_view text);

// Whether XML 1.0 can carry the text exactly (strict UTF-8 of characters XML allows); when not,
// why not, else empty.
std::string XmlRefusal(std::string_view utf8);

}  // namespace Moodle
