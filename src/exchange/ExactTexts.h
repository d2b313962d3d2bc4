#pragma once
// The exact texts of an archive, beside its record files. The record files are what the Windows
// installations read, in Windows-1252 with stand-ins for what it cannot carry; when a text of the
// export needs a stand-in, the archive carries one more top-level entry, "QuizloomTexts.txt", with
// every record again and its text exactly. The Windows import opens only its four files by name
// and takes a picture only by a question's "<SOLIndex>.jpg", so it passes the entry over.
//
// The entry is UTF-8 text, one line per record, lines ending in LF:
//   Quizloom exact texts 1
//   topics.txt<TAB><records><TAB><CRC-32 of the record file, 8 hex digits>
//   <TopicID><TAB><Topic>                                   one line per record of topics.txt
//   subtopics.txt<TAB>...   then <TopicID><TAB><Subtopic><TAB><SubtopicNum>
//   questions.txt<TAB>...   then <SOLIndex><TAB><TopicID><TAB><Answer><TAB><SubtopicNum>
//   AssessmentInfo.txt<TAB>1<TAB>...   then <assessment name>
// the fields in the order of the record files. In a text a backslash is written \\, a tab \t,
// a line feed \n, a carriage return \r, and any other control byte or a byte that is not UTF-8
// \xHH, so that every text reads back byte for byte.
//
// The import uses the entry only when it belongs to the record files beside it: the same records
// with the same keys in the same order, and each record file exactly the one it was written with
// (its CRC-32). Otherwise (no entry, an entry that does not read, a record file edited since) the
// record files alone are read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <QtGlobal>

#include "store/OneBasedList.h"
#include "store/modMain.h"

namespace Exchange {

inline constexpr const char* ExactTextsFile = "QuizloomTexts.txt";

// Told after the completion of an import that had exact texts it could not use: the texts came
// from the record files, stand-ins and all.
inline constexpr const char* StandInTextsNote =
    QT_TRANSLATE_NOOP("Exchange",
                      "Some texts were read from the archive's Windows files, which hold ? in place of the characters "
                      "they cannot carry.");

// Writes the entry into folder, beside the four record files already written there from the same
// lists and name, when one of the texts is not carried exactly by them. Returns its path, or an
// empty path when the record files carry every text. Throws std::system_error when it cannot be
// written, std::runtime_error when a record file cannot be read.
std::filesystem::path WriteExactTexts(const std::filesystem::path& folder, const OneBasedList<TopicRec>& topics,
                                      const OneBasedList<SubtopicRec>& subtopics,
                                      const OneBasedList<QuestionRec>& questions, const std::string& assessmentName);

// What an unpacked archive's entry gives.
struct ArchiveTexts {
    enum class Use {
        None,      // no entry: the record files are all there is
        Exact,     // the entry belongs to the record files: its texts are the ones to take
        StandIns,  // an entry that cannot be used: the record files' texts, stand-ins and all
    };
    Use use = Use::None;
    // With Exact: one text per record of each record file, in order.
    std::vector<std::string> topics, subtopics, questions;
    std::string assessmentName;
};

// The entry of the archive unpacked in folder, checked against the record files there (all found
// whatever the letter case of their names). An entry larger than maxBytes is not read.
ArchiveTexts ReadExactTexts(const std::filesystem::path& folder, std::uint64_t maxBytes);

}  // namespace Exchange
