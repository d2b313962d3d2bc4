// Archives as the Windows installations read them, and the exact texts that travel beside them.
//
// The Windows import reads each record file with its line input: fields up to a comma or a line
// end, a text that begins with a double quote ending at the next double quote, one byte per
// character in Windows-1252. WindowsInput below reads the files that way, on its own, so that the
// archives this program writes are checked against that reading rather than against our reader.
#include <iconv.h>

#include <QComboBox>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <regex>

#include "ExchangeFixture.h"
#include "exchange/ArchiveLimits.h"
#include "exchange/ArchiveImport.h"
#include "exchange/frmExport.h"
#include "exchange/frmImport.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

// ---- the Windows program's reading of a record file ----

std::string FromCp1252(const std::string& bytes) {
    iconv_t cd = ::iconv_open("UTF-8", "WINDOWS-1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no Windows-1252 in iconv");
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size(), outLeft = out.size();
    char* o = out.data();
    const std::size_t rc = ::iconv(cd, &in, &inLeft, &o, &outLeft);
    ::iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) throw std::runtime_error("not Windows-1252");
    out.resize(out.size() - outLeft);
    return out;
}

// A failure of the Windows import's reading: it stops the import there.
struct WindowsReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class WindowsInput {
public:
    explicit WindowsInput(std::string bytes) : b_(std::move(bytes)) {}
    bool Eof() const { return p_ >= b_.size(); }

    std::int32_t Number() {
        SkipBlanks();
        std::string field;
        while (!Eof() && b_[p_] != ',' && b_[p_] != '\r' && b_[p_] != '\n') field += b_[p_++];
        EndOfField();
        while (!field.empty() && field.back() == ' ') field.pop_back();
        std::int32_t value = 0;
        const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (field.empty() || ec != std::errc() || end != field.data() + field.size())
            throw WindowsReadError("Type mismatch: \"" + field + "\"");
        return value;
    }

    std::string Text() {
        SkipBlanks();
        std::string field;
        if (!Eof() && b_[p_] == '"') {
            ++p_;
            while (!Eof() && b_[p_] != '"') field += b_[p_++];
            if (!Eof()) ++p_;  // the closing quote
            // Whatever stands between it and the next comma or line end is passed over.
            while (!Eof() && b_[p_] != ',' && b_[p_] != '\r' && b_[p_] != '\n') ++p_;
        } else {
            while (!Eof() && b_[p_] != ',' && b_[p_] != '\r' && b_[p_] != '\n') field += b_[p_++];
            while (!field.empty() && field.back() == ' ') field.pop_back();
        }
        EndOfField();
        return FromCp1252(field);
    }

private:
    void SkipBlanks() {
        while (!Eof() && (b_[p_] == ' ' || b_[p_] == '\t')) ++p_;
    }
    void EndOfField() {
        if (Eof()) return;
        if (b_[p_] == ',') {
            ++p_;
            return;
        }
        if (b_[p_] == '\r') ++p_;
        if (!Eof() && b_[p_] == '\n') ++p_;
    }
    std::string b_;
    std::size_t p_ = 0;
};

struct WindowsRecords {
    std::vector<std::string> topics, subtopics, questions;  // "key|text", "topic|text|key", "sol|topic|text|sub"
    std::string name;
};

// The four record files of an archive as the Windows import reads them, with the picture of each
// question looked up by name among the entries, as its picture loop does.
WindowsRecords ReadAsWindows(const fs::path& archive) {
    WindowsRecords r;
    WindowsInput info(EntryData(archive, "AssessmentInfo.txt"));
    r.name = info.Text();
    WindowsInput topics(EntryData(archive, "topics.txt"));
    while (!topics.Eof()) {
        const std::int32_t id = topics.Number();
        r.topics.push_back(std::to_string(id) + "|" + topics.Text());
    }
    WindowsInput subtopics(EntryData(archive, "subtopics.txt"));
    while (!subtopics.Eof()) {
        const std::int32_t topic = subtopics.Number();
        const std::string text = subtopics.Text();
        r.subtopics.push_back(std::to_string(topic) + "|" + text + "|" + std::to_string(subtopics.Number()));
    }
    const std::vector<std::string> entries = EntryNames(archive);
    WindowsInput questions(EntryData(archive, "questions.txt"));
    while (!questions.Eof()) {
        const std::int32_t sol = questions.Number();
        const std::int32_t topic = questions.Number();
        const std::string text = questions.Text();
        const std::int32_t sub = questions.Number();
        if (std::find(entries.begin(), entries.end(), std::to_string(sol) + ".jpg") == entries.end())
            throw WindowsReadError("no picture " + std::to_string(sol) + ".jpg");
        r.questions.push_back(std::to_string(sol) + "|" + std::to_string(topic) + "|" + text + "|" +
                              std::to_string(sub));
    }
    return r;
}

// ---- the texts ----

struct TextCase {
    const char* label;
    std::string exact;    // as the teacher typed it
    std::string windows;  // as the Windows import reads it from our record files
};

const TextCase kTexts[] = {
    {"plain", "Fractions and decimals", "Fractions and decimals"},
    {"Windows-1252 letters and signs", "Caf\u00e9 cr\u00e8me, Stra\u00dfe, na\u00efve \u2013 5 \u20ac \u2022 \u201cok\u201d \u2030",
     "Caf\u00e9 cr\u00e8me, Stra\u00dfe, na\u00efve \u2013 5 \u20ac \u2022 \u201cok\u201d \u2030"},
    {"apostrophes and percent", "O'Brien's 50%", "O'Brien's 50%"},
    {"quotes and commas", "12\" ruler, 3\" wide", "12\u201d ruler, 3\u201d wide"},
    {"inches", "12\"", "12\u201d"},
    {"a quoted word", "say \"hi\", then", "say \u201dhi\u201d, then"},
    {"only a quote", "\"", "\u201d"},
    {"pi", "\u03c0 \u2248 3.14", "? ? 3.14"},
    {"less or equal", "x \u2264 5, y \u2265 2", "x ? 5, y ? 2"},
    {"Greek", "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac", "????????"},
    {"Cyrillic", "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440", "??????, ???"},
    {"CJK", "\u6f22\u5b57\u3068\u304b\u306a", "?????"},
    {"emoji with a skin tone", "Well done \U0001F44D\U0001F3FD\U0001F389", "Well done ??"},
    {"emoji family and flag", "\U0001F468\u200D\U0001F469\u200D\U0001F467 in \U0001F1EB\U0001F1F7", "? in ?"},
    {"a combining accent that composes", "e\u0301tude", "\u00e9tude"},
    {"combining marks that do not", "Nguye\u0302\u0303n q\u0303", "Nguy?n ?"},
    {"Arabic, right to left", "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", "????? ???????"},
    {"Hebrew between direction marks", "\u200F\u05e9\u05dc\u05d5\u05dd\u200F 2", "???? 2"},
    {"nothing of Windows-1252", "\u03a9\u03bc\u03ad\u03b3\u03b1", "?????"},
    {"empty", "", ""},
};

bool IsPictureName(const std::string& name) {
    static const std::regex picture("[0-9]+\\.jpg", std::regex::icase);
    return std::regex_match(name, picture);
}

class WindowsArchive : public ExchangeFixture {
protected:
    const std::string kNamePrompt = "What do you want to call the import assessment?";
    const std::string kNote =
        "Some texts were read from the archive's Windows files, which hold ? in place of the characters "
        "they cannot carry.";

    std::string Completion(int topics, int subtopics, int questions) const {
        return "Import was successful.\r\n\r\nTopics Imported: " + std::to_string(topics) +
               "\r\nSubtopics Imported: " + std::to_string(subtopics) +
               "\r\nQuestions Imported: " + std::to_string(questions);
    }

    // An assessment holding the text in its name and in a topic, two subtopics and a question,
    // between records of plain texts, so that a record read wrongly shifts its neighbours.
    struct Made {
        std::int32_t assessment = 0, before = 0, topic = 0, after = 0;
        std::int32_t subBefore = 0, subText = 0, subAfter = 0;
        std::int32_t qBefore = 0, qText = 0, qAfter = 0;
    };
    Made AddAssessmentWith(const std::string& text) {
        Made m;
        m.assessment = AddAssessmentRow("Unit " + text);
        m.before = AddTopicRow(m.assessment, "Before");
        m.topic = AddTopicRow(m.assessment, text);
        m.after = AddTopicRow(m.assessment, "After");
        m.subBefore = AddSubtopicRow(m.before, m.assessment, text);
        m.subText = AddSubtopicRow(m.topic, m.assessment, "Sub " + text);
        m.subAfter = AddSubtopicRow(m.after, m.assessment, "Last");
        m.qBefore = AddQuestionRow(m.before, m.subBefore, m.assessment, "3/4");
        m.qText = AddQuestionRow(m.topic, m.subText, m.assessment, text);
        m.qAfter = AddQuestionRow(m.after, m.subAfter, m.assessment, "Nile");
        for (std::int32_t q : {m.qBefore, m.qText, m.qAfter}) AddPicture(q, q);
        return m;
    }

    // Exports the assessment at the box's index through the window.
    void ExportThroughWindow(frmExport& window, int index, const fs::path& archive) {
        window.cboAssessment->setCurrentIndex(index);
        dialogs.AnswerFile(archive.string());
        window.cmdExport_Click();
        ASSERT_EQ(dialogs.Messages().back().text, "Export was successful.");
    }

    // The texts of the new assessment: its name, then its topics, subtopics and answers in key order.
    std::vector<std::string> TextsOf(const std::string& assessment) const {
        std::vector<std::string> texts = Rows("select AssessmentName from Assessments where AssessmentNum = " + assessment);
        for (const char* sql : {"select Topic from Topics where AssessmentNum = %s order by TopicID",
                                "select Subtopic from Subtopics where AssessmentNum = %s order by SubtopicNum",
                                "select Answer from Questions where AssessmentNum = %s order by SOLIndex"}) {
            std::string q = sql;
            q.replace(q.find("%s"), 2, assessment);
            for (const std::string& row : Rows(q)) texts.push_back(row);
        }
        return texts;
    }
    std::string LastAssessment() const { return Scalar("select max(AssessmentNum) from Assessments"); }

    // Imports through the window under the name given.
    void ImportThroughWindow(const fs::path& archive, const std::string& name) {
        frmImport importer;
        dialogs.AnswerFile(archive.string());
        dialogs.AnswerInput(name);
        importer.cmdImport_Click();
    }
};

// Every record file of an archive with any of the texts is what the Windows import reads whole:
// Windows-1252 without a mark, CR LF, every key and record where it belongs, the Windows-1252
// texts as they are and the others with ?.
TEST_F(WindowsArchive, TheWindowsImportReadsEveryRecordOfOurArchives) {
    std::vector<Made> made;
    for (const TextCase& c : kTexts) made.push_back(AddAssessmentWith(c.exact));
    frmExport window;
    window.show();
    window.Form_Load();
    ASSERT_EQ(window.cboAssessment->count(), static_cast<int>(std::size(kTexts)));
    for (std::size_t i = 0; i < std::size(kTexts); ++i) {
        const TextCase& c = kTexts[i];
        const Made& m = made[i];
        SCOPED_TRACE(c.label);
        ASSERT_EQ(window.cboAssessment->itemText(static_cast<int>(i)).toStdString(), "Unit " + c.exact);
        const fs::path archive = archives / ("windows-" + std::to_string(i) + ".zip");
        ExportThroughWindow(window, static_cast<int>(i), archive);

        for (const char* file : {"topics.txt", "subtopics.txt", "questions.txt", "AssessmentInfo.txt"}) {
            const std::string bytes = EntryData(archive, file);
            EXPECT_NE(bytes.rfind("\xEF\xBB\xBF", 0), 0u) << file << " starts with a byte-order mark";
            std::size_t lines = 0;
            for (std::size_t k = 0; k < bytes.size(); ++k)
                if (bytes[k] == '\n') {
                    EXPECT_TRUE(k > 0 && bytes[k - 1] == '\r') << file << ": a line ends without CR LF";
                    ++lines;
                }
            EXPECT_EQ(lines, std::string(file) == "AssessmentInfo.txt" ? 1u : 3u) << file;
        }

        WindowsRecords read;
        try {
            read = ReadAsWindows(archive);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the Windows import stops: " << e.what();
            continue;
        }
        const auto s = [](std::int32_t v) { return std::to_string(v); };
        EXPECT_EQ(read.name, "Unit " + c.windows);
        EXPECT_EQ(read.topics, (std::vector<std::string>{s(m.before) + "|Before", s(m.topic) + "|" + c.windows,
                                                         s(m.after) + "|After"}));
        EXPECT_EQ(read.subtopics,
                  (std::vector<std::string>{s(m.before) + "|" + c.windows + "|" + s(m.subBefore),
                                            s(m.topic) + "|Sub " + c.windows + "|" + s(m.subText),
                                            s(m.after) + "|Last|" + s(m.subAfter)}));
        EXPECT_EQ(read.questions,
                  (std::vector<std::string>{s(m.qBefore) + "|" + s(m.before) + "|3/4|" + s(m.subBefore),
                                            s(m.qText) + "|" + s(m.topic) + "|" + c.windows + "|" + s(m.subText),
                                            s(m.qAfter) + "|" + s(m.after) + "|Nile|" + s(m.subAfter)}));

        // The exact texts travel in one more top-level entry when the record files cannot carry
        // them, under a name no Windows import takes for a record file or a picture.
        std::vector<std::string> extra;
        for (const std::string& name : EntryNames(archive))
            if (name != "topics.txt" && name != "subtopics.txt" && name != "questions.txt" &&
                name != "AssessmentInfo.txt" && !IsPictureName(name))
                extra.push_back(name);
        EXPECT_EQ(extra.size(), c.exact == c.windows ? 0u : 1u);
        for (const std::string& name : extra) {
            EXPECT_EQ(name.find('/'), std::string::npos);
            EXPECT_FALSE(IsPictureName(name));
        }
    }
}

// Export and import through the windows keep every text exactly, the name in the prompt too, and
// say nothing more than the usual completion.
TEST_F(WindowsArchive, ARoundTripKeepsEveryTextExactly) {
    std::string name = "All:";
    for (const TextCase& c : kTexts) name += " " + c.exact;
    const auto a = AddAssessmentRow(name);
    std::vector<std::int32_t> topics;
    for (const TextCase& c : kTexts) topics.push_back(AddTopicRow(a, c.exact));
    std::vector<std::int32_t> subtopics;
    for (std::size_t i = 0; i < std::size(kTexts); ++i)
        subtopics.push_back(AddSubtopicRow(topics[i], a, kTexts[(i + 1) % std::size(kTexts)].exact));
    for (std::size_t i = 0; i < std::size(kTexts); ++i)
        AddPicture(AddQuestionRow(topics[i], subtopics[i], a, kTexts[(i + 2) % std::size(kTexts)].exact),
                   static_cast<int>(i));
    const std::vector<std::string> original = TextsOf(std::to_string(a));

    frmExport window;
    window.show();
    window.Form_Load();
    ExportThroughWindow(window, 0, archives / "all.zip");
    const int n = static_cast<int>(std::size(kTexts));
    ImportThroughWindow(archives / "all.zip", name + " copy");
    ASSERT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(n, n, n), "Import Complete"}));
    EXPECT_EQ(dialogs.lastInputPreset, name);
    std::vector<std::string> expected = original;
    expected[0] = name + " copy";
    EXPECT_EQ(TextsOf(LastAssessment()), expected);
}

// An archive as the last release wrote it: each record file holding a text outside Windows-1252
// in UTF-8 behind a byte-order mark, the others in Windows-1252, no further entry.
TEST_F(WindowsArchive, AnArchiveOfTheLastReleaseImportsExactly) {
    ArchiveFixture contents;
    contents.info = "\xEF\xBB\xBF\"Unit \xCE\xA9 12\"\"\r\n";
    contents.topics = "\xEF\xBB\xBF" "40,\"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC\"\r\n"
                  "41,\"Caf\xC3\xA9 \xE2\x82\xAC\"\r\n";
    contents.subtopics = "40,\"Stra\xDF" "e 12\"\",70\r\n41,\"\x93ok\x94\",71\r\n";
    contents.questions = "\xEF\xBB\xBF"
                     "900,40,\"\xCF\x80 \xE2\x89\x88 3.14\",70\r\n"
                     "901,40,\"e\xCC\x81tude say \"hi\", then\",70\r\n"
                     "902,41,\"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\",71\r\n"
                     "903,41,\"\",71\r\n";
    for (int i = 0; i < 4; ++i) contents.pictures[std::to_string(900 + i) + ".jpg"] = SampleJpeg(i);
    MakeZip(archives / "last.zip", contents.Entries());

    ImportThroughWindow(archives / "last.zip", "Last release");
    ASSERT_EQ(dialogs.Messages().back(), (RecordedMessage{Completion(2, 2, 4), "Import Complete"}));
    EXPECT_EQ(dialogs.lastInputPreset, "Unit \u03a9 12\"");
    EXPECT_EQ(TextsOf(LastAssessment()),
              (std::vector<std::string>{"Last release", "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac",
                                        "Caf\u00e9 \u20ac", "Stra\u00dfe 12\"", "\u201cok\u201d",
                                        "\u03c0 \u2248 3.14", "e\u0301tude say \"hi\", then",
                                        "\U0001F44D\U0001F3FD \u05e9\u05dc\u05d5\u05dd", ""}));
}

// The exact texts are taken only when they belong to the record files beside them; otherwise the
// record files are read, and the teacher is told that some texts hold ? where the exact ones did not.
TEST_F(WindowsArchive, ExactTextsThatDoNotMatchTheRecordFilesAreNotUsed) {
    const Made m = AddAssessmentWith("\u03c0 \u2248 3.14");
    frmExport window;
    window.show();
    window.Form_Load();
    ExportThroughWindow(window, 0, archives / "ours.zip");
    std::map<std::string, std::string> entries;
    std::string textsEntry;
    for (const std::string& name : EntryNames(archives / "ours.zip")) {
        entries[name] = EntryData(archives / "ours.zip", name);
        if (name != "topics.txt" && name != "subtopics.txt" && name != "questions.txt" &&
            name != "AssessmentInfo.txt" && !IsPictureName(name))
            textsEntry = name;
    }
    ASSERT_FALSE(textsEntry.empty());
    const std::string texts = entries[textsEntry];
    const std::string q = std::to_string(m.qText), topic = std::to_string(m.topic);
    const auto replaced = [](std::string s, const std::string& from, const std::string& to) {
        const std::size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };

    struct Case {
        const char* label;
        std::function<void(std::map<std::string, std::string>&)> change;
        std::vector<std::string> answers;  // what the import stores, in key order
    };
    const std::string windowsText = "? ? 3.14";
    const std::vector<std::string> fromRecords = {"3/4", windowsText, "Nile"};
    const Case cases[] = {
        {"an answer mended in the record file",
         [&](auto& e) { e["questions.txt"] = replaced(e["questions.txt"], "\"? ? 3.14\"", "\"pi is 3.14\""); },
         {"3/4", "pi is 3.14", "Nile"}},
        {"a question added to the record file",
         [&](auto& e) {
             e["questions.txt"] += "999," + std::to_string(m.after) + ",\"new\"," + std::to_string(m.subAfter) + "\r\n";
             e["999.jpg"] = SampleJpeg(9);
         },
         {"3/4", windowsText, "Nile", "new"}},
        {"a question removed from the record file",
         [&](auto& e) {
             std::string& f = e["questions.txt"];
             f.erase(f.find("\r\n") + 2);
         },
         {"3/4"}},
        {"another key in the exact texts",
         [&](auto& e) {
             e[textsEntry] = replaced(texts, "\n" + q + "\t" + topic + "\t", "\n" + std::to_string(m.qText + 50) + "\t" + topic + "\t");
         },
         fromRecords},
        {"the last record missing from the exact texts",
         [&](auto& e) {
             std::string t = texts;
             const std::size_t at = t.find("\n" + std::to_string(m.qAfter) + "\t" + std::to_string(m.after) + "\t");
             ASSERT_NE(at, std::string::npos);
             t.erase(at, t.find('\n', at + 1) - at);
             e[textsEntry] = replaced(t, "\nquestions.txt\t3\t", "\nquestions.txt\t2\t");  // counted right
         },
         fromRecords},
        {"cut short", [&](auto& e) { e[textsEntry] = texts.substr(0, texts.size() / 2); }, fromRecords},
        {"not UTF-8", [&](auto& e) { e[textsEntry] = replaced(texts, "\xCF\x80", "\xCF\xCF"); }, fromRecords},
        {"an unknown escape", [&](auto& e) { e[textsEntry] = replaced(texts, "\xCF\x80", "\\q"); }, fromRecords},
        {"a later version", [&](auto& e) { e[textsEntry] = replaced(texts, " 1\n", " 2\n"); }, fromRecords},
        {"empty", [&](auto& e) { e[textsEntry] = ""; }, fromRecords},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::map<std::string, std::string> changed = entries;
        c.change(changed);
        std::vector<ZipEntryFixture> zipEntries;
        for (const auto& [name, bytes] : changed) zipEntries.push_back({name, bytes});
        const fs::path archive = archives / ("changed-" + std::to_string(++k) + ".zip");
        MakeZip(archive, zipEntries);
        dialogs.ClearMessages();
        ImportThroughWindow(archive, "Changed " + std::to_string(k));
        ASSERT_EQ(dialogs.Messages().size(), 2u);  // the name prompt, then the completion
        EXPECT_EQ(dialogs.Messages().back(),
                  (RecordedMessage{Completion(3, 3, static_cast<int>(c.answers.size())) + "\r\n" + kNote,
                                   "Import Complete"}));
        EXPECT_EQ(dialogs.lastInputPreset, "Unit " + windowsText);
        const std::string a = LastAssessment();
        EXPECT_EQ(Rows("select Topic from Topics where AssessmentNum = " + a + " order by TopicID"),
                  (std::vector<std::string>{"Before", windowsText, "After"}));
        EXPECT_EQ(Rows("select Answer from Questions where AssessmentNum = " + a + " order by SOLIndex"), c.answers);
    }

    // The untouched archive gives the exact texts and the usual message only.
    dialogs.ClearMessages();
    ImportThroughWindow(archives / "ours.zip", "Untouched");
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{{kNamePrompt, "Assessment Name"},
                                                                 {Completion(3, 3, 3), "Import Complete"}}));
    EXPECT_EQ(dialogs.lastInputPreset, "Unit \u03c0 \u2248 3.14");
    EXPECT_EQ(Rows("select Answer from Questions where AssessmentNum = " + LastAssessment() + " order by SOLIndex"),
              (std::vector<std::string>{"3/4", "\u03c0 \u2248 3.14", "Nile"}));
}

// The exact texts are an entry like the others: over the size an entry may have (as its headers
// say), the archive is refused as a whole, before anything is written.
TEST_F(WindowsArchive, TheExactTextsAreHeldToTheEntryLimits) {
    AddAssessmentWith("\u03c0");
    frmExport window;
    window.show();
    window.Form_Load();
    ExportThroughWindow(window, 0, archives / "ours.zip");
    std::vector<ZipEntryFixture> specs;
    std::string texts;
    for (const std::string& name : EntryNames(archives / "ours.zip")) {
        if (name != "topics.txt" && name != "subtopics.txt" && name != "questions.txt" &&
            name != "AssessmentInfo.txt" && !IsPictureName(name))
            texts = name;
        specs.push_back({name, EntryData(archives / "ours.zip", name)});
    }
    ASSERT_EQ(specs.size(), 8u);  // the record files, three pictures and the exact texts
    ASSERT_FALSE(texts.empty());
    MakeZip(archives / "large.zip", specs);
    PatchDeclaredSize(archives / "large.zip", texts, static_cast<std::uint32_t>(Exchange::kMaxTextEntryBytes + 1));
    const std::string before = Scalar("select count(*) from Assessments");
    frmImport importer;
    dialogs.AnswerFile((archives / "large.zip").string());
    importer.cmdImport_Click();
    ASSERT_FALSE(dialogs.Messages().empty());
    EXPECT_EQ(dialogs.Messages().back().title, "Import Error");
    EXPECT_NE(dialogs.Messages().back().text.find("too large: " + texts), std::string::npos) << dialogs.Messages().back().text;
    EXPECT_EQ(Scalar("select count(*) from Assessments"), before);
}

// A folder read without the unpacking (the import engine on its own) holds the exact texts to a
// limit of their own: a larger file is not read, the record files are.
TEST_F(WindowsArchive, TheImportEngineReadsNoExactTextsOverItsLimit) {
    AddAssessmentWith("\u03c0");
    frmExport window;
    window.show();
    window.Form_Load();
    ExportThroughWindow(window, 0, archives / "ours.zip");
    const fs::path folder = archives / "unpacked";
    std::uint64_t textsSize = 0;
    const auto unpack = [&] {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& name : EntryNames(archives / "ours.zip")) {
            const std::string bytes = EntryData(archives / "ours.zip", name);
            if (name != "topics.txt" && name != "subtopics.txt" && name != "questions.txt" &&
                name != "AssessmentInfo.txt" && !IsPictureName(name))
                textsSize = bytes.size();
            WriteFileBytes(folder / name, bytes);
        }
    };
    const auto answers = [&] {
        return Rows("select Answer from Questions where AssessmentNum = " + LastAssessment() + " order by SOLIndex");
    };
    unpack();
    ASSERT_GT(textsSize, 0u);
    cArchiveImport whole;
    cArchiveImport::Limits limits;
    limits.maxTextsBytes = textsSize;
    whole.SetLimits(limits);
    whole.ImportAssessment("At the limit", folder);
    EXPECT_EQ(answers(), (std::vector<std::string>{"3/4", "\u03c0", "Nile"}));
    EXPECT_TRUE(whole.Notes().empty());

    unpack();
    cArchiveImport over;
    limits.maxTextsBytes = textsSize - 1;
    over.SetLimits(limits);
    over.ImportAssessment("Over the limit", folder);
    EXPECT_EQ(answers(), (std::vector<std::string>{"3/4", "?", "Nile"}));
    EXPECT_EQ(over.Notes(), std::vector<std::string>{kNote});
}

}  // namespace
