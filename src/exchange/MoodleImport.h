#pragma once
// Reading a Moodle XML question file into the question store as a new assessment.
//
// Categories become topics and subtopics. Under Moodle's context ("$course$", "$system$", ...)
// and its "top" category, the first name is the question bank's own category (the assessment,
// in a file Quizloom wrote; it only suggests the assessment's name), the second the topic and
// the rest, joined by " / ", the subtopic; a path with no third name gives a subtopic of the
// topic's name, one with only the bank's name a topic and subtopic of that name, and questions
// before any category go to a topic and subtopic named after the new assessment.
//
// Only "shortanswer" and "numerical" questions have the one short answer a Quizloom question
// has: each comes in with its first fully correct (100%) answer, as written. The others
// (multiple choice, matching, essay, cloze, descriptions, ...) are counted by type and named
// in NotImportedLine, as are questions without a fully correct answer or whose picture cannot
// be read. A question's picture is the first of its question text's <img> elements that names
// one of the <file> elements of the question (or is a data: address): a JPEG is kept byte for
// byte once it decodes cleanly, a PNG or GIF is decoded and written with Quizloom's own JPEG
// encoder; a question whose text shows no such picture gets its text drawn (Qt's rich text) on
// a picture of the question area's size. The drawing never loads anything the text refers to.
//
// The parser reads the file as it goes, one question at a time; it refuses a document type
// declaration and any entity reference (nothing is fetched or expanded), and malformed XML.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/JpegProbe.h"
#include "store/PictureStore.h"

class IProgress;

// A file that is not a Moodle XML question file, or not one Quizloom can read.
class MoodleFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Well-formed XML of something else than questions (its root is not <quiz>).
class MoodleNotAQuizError : public MoodleFormatError {
public:
    using MoodleFormatError::MoodleFormatError;
};

class cMoodleImport {
public:
    struct Limits {
        std::uint64_t maxPictureBytes = JpegProbe::kMaxFileBytes;
        std::uint64_t maxTextBytes = 4ull << 20;  // one text of a question (its question text)
        // Space left free on the picture folder's disk: a twentieth of the disk, at least this.
        std::uint64_t minSpareBytes = 16ull << 20;
    };

    // True when the file starts (after a byte-order mark and blanks) like an XML document.
    static bool LooksLikeXml(const std::filesystem::path& file);
    // The name of the bank's category of the file's first category (the assessment's name in a
    // file Quizloom wrote); empty when the file names none before its first question. Throws
    // MoodleFormatError when the file is no Moodle question file (not XML, a document type;
    // MoodleNotAQuizError for another root).
    static std::string SuggestedName(const std::filesystem::path& file);

    // The whole import in one transaction, as an archive's: the new assessment, its topics,
    // subtopics, questions and pictures. On a failure (malformed XML, a refused declaration, a
    // store error, no question that can come in) the assessment is hidden with the rows
    // inserted so far (on a server nothing stays) and the pictures written are removed again.
    // Rethrows; returns the new key.
    std::int32_t ImportAssessment(const std::string& name, const std::filesystem::path& file);

    std::int32_t TopicsImported = 0;
    std::int32_t SubtopicsImported = 0;
    std::int32_t QuestionsImported = 0;
    // Questions left out, by reason (a Moodle question type, or why a short answer question
    // could not come in), in the order first met.
    std::vector<std::pair<std::string, std::int32_t>> NotImported;
    std::int32_t NotImportedCount() const;
    // "Questions Not Imported: 3 (multichoice 2, essay 1)", or empty when every question came in.
    std::string NotImportedLine() const;

    void SetLimits(const Limits& limits) { limits_ = limits; }
    // The numbers of the pictures the last import wrote (and that are still there).
    const std::vector<std::int32_t>& PicturesWritten() const { return written_.Numbers(); }
    // Where ImportAssessment reports: a step after each question, counted in the file's bytes read.
    // A Cancel ends it with WorkCancelled: rolled back whole, its pictures removed. Null: no reports.
    void ReportProgressTo(IProgress* progress) { progress_ = progress; }

private:
    class Reader;
    struct Question;
    void ReadQuiz(const std::filesystem::path& file, std::int32_t assessmentNum, const std::string& name);
    // One <question> element, the reader at its start; its picture files within what one picture
    // may be (pictureText, in base64), twice.
    Question ReadQuestion(Reader& reader, std::int64_t pictureText);
    // The question's picture as the bank keeps it; empty, with the reason noted, when the
    // question cannot come in because of it.
    std::string PictureOf(const Question& q, const std::function<std::filesystem::path()>& scratch);
    void NoteNotImported(const std::string& reason);
    void WritePicture(std::int32_t pictureNum, const std::string& bytes);

    Limits limits_;
    IProgress* progress_ = nullptr;
    WrittenPictures written_;
    std::uint64_t writeBudget_ = 0;
};
