// Export and import of an assessment of 10,000 questions (or as many as asked) whose names and
// answers are all outside Windows-1252 (Greek, Cyrillic, CJK, emoji, combining marks, Hebrew),
// beside the same assessment with plain texts: the record files with their stand-ins and the
// exact texts entry against the archive of the record files alone. Each question has one small
// picture, so that the texts' share shows. Prints "name value unit" lines (medians of the runs).
// With --once plain|unicode it exports and imports once and stops, for the peak memory of the
// whole process (run it under /usr/bin/time).
#include <sqlite3.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/ArchiveImport.h"
#include "exchange/ExactTexts.h"
#include "exchange/ExchangeArchive.h"
#include "exchange/ExchangeFolder.h"
#include "exchange/cZip.h"
#include "platform/ConsoleDialogs.h"
#include "platform/Paths.h"
#include "store/StoreConnection.h"
#include "store/modMain.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Three runs, so Median returns the middle one, v[1] after sorting.
constexpr int kTopics = 10, kSubtopicsPerTopic = 5, kRuns = 3;

// Text picks an entry by the remainder of its number, so neighbouring questions get different
// scripts and the list repeats after its last entry.
const char* const kUnicode[] = {
    "\u03c0 \u2248 3.14159, x \u2264 5",
    "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u03ba\u03b5\u03af\u03bc\u03b5\u03bd\u03b1",
    "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440",
    "\u6f22\u5b57\u3068\u304b\u306a\u306e\u7b54\u3048",
    "Well done \U0001F44D\U0001F3FD \U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EB\U0001F1F7",
    "Nguye\u0302\u0303n e\u0301tude q\u0303",
    "\u200F\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd\u200F",
};

// Gives the packer the progress target it asks for, without drawing anything that would add to the
// export time.
struct NoProgress : IZipProgress {
    double BackWidth() const override { return 300; }
    void SetFaceWidth(double) override {}
    void SetFaceCaption(const std::string&) override {}
    void ProcessPendingEvents() override {}
};

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }
// Sorts its own copy and needs at least one value.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The number at the end keeps the texts of one kind distinct although the prefixes repeat: with
// seven prefixes, answers 1 and 8 share a prefix but end in 1 and 8. The plain form is the same
// text without the prefix, so the two banks differ only there.
std::string Text(bool unicode, const std::string& what, int n) {
    return unicode ? std::string(kUnicode[n % std::size(kUnicode)]) + " " + what + " " + std::to_string(n)
                   : what + " " + std::to_string(n);
}

// Returns the encoded bytes of one tiny JPEG. MakeBank encodes it once and writes the same bytes
// for each question, which keeps the pictures' share of the archive small.
std::string Picture() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawText(image.rect(), Qt::AlignCenter, "7 x 8");
    // Painting has to be finished before the image is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes.toStdString();
}

// Binds the texts first and the numbers after them, counting from 1. The SQL must therefore name
// its text columns before its number columns, which is why Subtopic stands before TopicID and
// Answer before both of its numbers.
void Exec(sqlite3* db, const char* sql, const std::vector<std::string>& texts = {},
          const std::vector<int>& numbers = {}) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) std::exit(1);
    int i = 1;
    // The length is passed explicitly, and SQLITE_TRANSIENT makes SQLite take its own copy of the
    // text.
    for (const std::string& t : texts) sqlite3_bind_text(st, i++, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    for (int n : numbers) sqlite3_bind_int(st, i++, n);
    // SQLITE_DONE is expected at the first step, so this suits statements that return no rows. Any
    // other result ends the process.
    if (sqlite3_step(st) != SQLITE_DONE) std::exit(1);
    sqlite3_finalize(st);
}

// A program folder with one assessment of the texts asked for and a picture per question.
void MakeBank(const fs::path& prog, const fs::path& schema, bool unicode, int questions) {
    // Deletes the whole program folder, so the second bank starts without the rows and imported
    // copies of the first. The store must be closed by then; main does that at the end of each
    // half.
    fs::remove_all(prog);
    fs::create_directories(prog / "Files");
    Paths::SetProgramFolder(prog);
    sqlite3* db = nullptr;
    sqlite3_open(Paths::StoreFile().c_str(), &db);
    std::ifstream in(schema);
    const std::string sql((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::exit(1);
    // The inserts share one transaction, because committing each of 10,000 questions separately
    // would take far longer.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    Exec(db, "insert into Assessments (AssessmentName, Available) values (?, 1)", {Text(unicode, "Bench", 0)});
    for (int t = 1; t <= kTopics; ++t) {
        Exec(db, "insert into Topics (Topic, AssessmentNum, Available) values (?, 1, 1)", {Text(unicode, "Topic", t)});
        // Numbering starts again in each topic, so the subtopic names repeat from topic to topic
        // and only the topic number tells them apart.
        for (int s = 1; s <= kSubtopicsPerTopic; ++s)
            Exec(db, "insert into Subtopics (Subtopic, TopicID, AssessmentNum, Available) values (?, ?, 1, 1)",
                 {Text(unicode, "Subtopic", s)}, {t});
    }
    const std::string picture = Picture();
    for (int q = 1; q <= questions; ++q) {
        // s runs over the 50 subtopics and the topic follows from it: question 23 has s = 23 and
        // topic 1 + 22 / 5 = 5, while question 60 wraps to s = 10 and topic 2.
        const int s = 1 + (q - 1) % (kTopics * kSubtopicsPerTopic);
        Exec(db, "insert into Questions (Answer, TopicID, SubtopicNum, AssessmentNum, Available) values (?, ?, ?, 1, 1)",
             {Text(unicode, "Answer", q)}, {1 + (s - 1) / kSubtopicsPerTopic, s});
        // The stream is a temporary, so the file is closed at the end of this statement.
        std::ofstream(prog / "Files" / (std::to_string(q) + ".jpg"), std::ios::binary) << picture;
    }
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// What the export window does between its dialogs: the catalogue, the staged files, the archive.
void Export(const fs::path& archive, const std::string& name) {
    // Imports add copies to the same store between exports, so the first assessment is selected
    // again before its lists are loaded.
    modMain::CurrentAssessmentNum = 1;
    modMain::LoadCurrentAssessment();
    const fs::path folder = Paths::ExportFolder();
    ExchangeFolder::Prepare(folder);
    Exchange::WriteTopics(folder / Exchange::TopicsFile, modMain::TopicList);
    Exchange::WriteSubtopics(folder / Exchange::SubtopicsFile, modMain::SubtopicList);
    Exchange::WriteQuestions(folder / Exchange::QuestionsFile, modMain::QuestionList);
    Exchange::WriteAssessmentInfo(folder / Exchange::AssessmentInfoFile, name);
    // Takes the same lists and name as the record files, so the exact texts describe the very rows
    // written above.
    const fs::path exact =
        Exchange::WriteExactTexts(folder, modMain::TopicList, modMain::SubtopicList, modMain::QuestionList, name);
    OneBasedList<fs::path> files;
    for (const char* n : {Exchange::TopicsFile, Exchange::SubtopicsFile, Exchange::QuestionsFile,
                          Exchange::AssessmentInfoFile})
        files.Append(folder / n);
    for (const QuestionRec& q : modMain::QuestionList) {
        const fs::path copy = folder / Exchange::PictureEntryName(q.SOLIndex);
        fs::copy_file(Paths::FindPictureFile(q.SOLIndex), copy, fs::copy_options::overwrite_existing);
        files.Append(copy);
    }
    // Added only when a path came back; the comparison of the two banks rests on this entry.
    if (!exact.empty()) files.Append(exact);
    NoProgress progress;
    cZip zip;
    zip.ZipFileName(archive);
    if (!zip.AddFilesToZip(files, progress)) std::exit(1);
    // Part of the function and so of the export time. The archive is complete by now, and the
    // staged copies are no longer needed.
    ExchangeFolder::Empty(folder);
}

// What the import window does after its name prompt.
void Import(const fs::path& archive, const std::string& name, int expected) {
    // Preparing and emptying the folder both fall within the measured import time.
    ExchangeFolder::Prepare(Paths::ImportFolder());
    cZip zip;
    zip.ZipFileName(archive);
    if (!zip.UnzipToFolder(Paths::ImportFolder())) std::exit(1);
    cArchiveImport import;
    import.ImportAssessment(name, Paths::ImportFolder());
    ExchangeFolder::Empty(Paths::ImportFolder());
    // The count must match and the import must have left no notes; otherwise the process ends
    // without printing figures. A time therefore stands for an import that brought in each
    // question without remark.
    if (import.QuestionsImported != expected || !import.Notes().empty()) std::exit(1);
}

}  // namespace

// bench_texts <schema.sql> <work folder> [questions] [--once plain|unicode]
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_texts <schema.sql> <work folder> [questions] [--once plain|unicode]\n");
        return 2;
    }
    const int questions = argc > 3 ? std::atoi(argv[3]) : 10000;
    // Needs the question count before it and the kind after it. Any kind other than "unicode" is
    // treated as plain.
    const std::string once = argc > 5 && std::string(argv[4]) == "--once" ? argv[5] : "";
    if (questions < 1) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ConsoleDialogs dialogs("bench_texts");
    const fs::path work = fs::absolute(argv[2]);
    const std::string label = "exchange.texts-" + std::to_string(questions) + "q";

    // Builds one bank and makes a single round trip, so the process's peak memory belongs to one
    // kind of text. Only the exit code is returned; no figures are printed.
    if (!once.empty()) {
        const bool unicode = once == "unicode";
        MakeBank(work / "program", argv[1], unicode, questions);
        OpenStore(Paths::StoreFile());
        Export(work / "once.zip", Text(unicode, "Bench", 0));
        Import(work / "once.zip", "Copy", questions);
        CloseStore();
        return dialogs.Messages() > 0 ? 1 : 0;
    }

    // Index 0 holds the plain results and index 1 the Unicode ones, matching the loop variable
    // below.
    double exportMs[2], importMs[2];
    std::uintmax_t size[2], entry = 0;
    for (int unicode = 0; unicode < 2; ++unicode) {
        MakeBank(work / "program", argv[1], unicode, questions);
        OpenStore(Paths::StoreFile());
        const fs::path archive = work / "texts.zip";
        std::vector<double> ex, im;
        // Each import stays in the store under its own name, so later runs work on a store that
        // has grown by one copy per run.
        for (int run = 0; run < kRuns; ++run) {
            const auto t0 = Clock::now();
            // The name is built by the same call as in MakeBank, so the exported name equals the
            // one stored.
            Export(archive, Text(unicode, "Bench", 0));
            // One reading serves as the end of the export and the start of the import.
            const auto t1 = Clock::now();
            Import(archive, "Copy " + std::to_string(run), questions);
            ex.push_back(Ms(t0, t1));
            im.push_back(Ms(t1, Clock::now()));
        }
        CloseStore();
        exportMs[unicode] = Median(ex);
        importMs[unicode] = Median(im);
        // Measured on the archive of the last run.
        size[unicode] = fs::file_size(archive);
        // Done after the timed runs, so this extra unpacking does not count. Only the Unicode half
        // looks for the entry, and file_size throws if it is not there.
        if (unicode) {
            // The entry's size as unpacked.
            ExchangeFolder::Prepare(work / "unpacked");
            cZip zip;
            zip.ZipFileName(archive);
            if (!zip.UnzipToFolder(work / "unpacked")) return 1;
            entry = fs::file_size(work / "unpacked" / Exchange::ExactTextsFile);
        }
    }
    if (dialogs.Messages() > 0) return 1;  // a run that showed a message measured a failure
    std::printf("%s.export_plain_time %.1f ms\n", label.c_str(), exportMs[0]);
    std::printf("%s.export_unicode_time %.1f ms\n", label.c_str(), exportMs[1]);
    // Both halves must be finished before the ratios can be formed. 150 ms against 100 ms prints
    // 1.50, meaning that the Unicode texts cost half as much time again.
    std::printf("%s.export_unicode_vs_plain %.2f ratio\n", label.c_str(), exportMs[1] / exportMs[0]);
    std::printf("%s.import_plain_time %.1f ms\n", label.c_str(), importMs[0]);
    std::printf("%s.import_unicode_time %.1f ms\n", label.c_str(), importMs[1]);
    std::printf("%s.import_unicode_vs_plain %.2f ratio\n", label.c_str(), importMs[1] / importMs[0]);
    std::printf("%s.archive_plain_size %ju bytes\n", label.c_str(), size[0]);
    std::printf("%s.archive_unicode_size %ju bytes\n", label.c_str(), size[1]);
    std::printf("%s.exact_texts_entry_size %ju bytes\n", label.c_str(), entry);
    return 0;
}
