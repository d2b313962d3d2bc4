// Export and import of an assessment of 1,000 questions (or as many as asked) with pictures of
// about 60 KB, next to Info-ZIP's zip -q packing the same staged files and unzip -q unpacking the
// same archive, in the same run. Prints "name value unit" lines (medians of several runs).
// With --pack-only it stages and packs once and stops, for measuring the packing's peak memory
// (run it under /usr/bin/time -v); the staged files stay in <work folder>/program/Export.
#include <sqlite3.h>
#include <sys/wait.h>
#include <zip.h>

#include <QColor>
#include <QGuiApplication>
#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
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
#include "platform/ConsoleDialogs.h"
#include "exchange/ExchangeArchive.h"
#include "exchange/ExchangeFolder.h"
#include "platform/Paths.h"
#include "store/StoreConnection.h"
#include "exchange/cZip.h"
#include "store/modMain.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Not a constant: main replaces it with the third argument before anything reads it, and the
// pictures, the store rows and the check after each import share this one count.
int kQuestions = 1000;
// Ten topics of five subtopics give 50 subtopics, and an odd number of runs gives Median a true
// middle value.
constexpr int kTopics = 10, kSubtopicsPerTopic = 5, kRuns = 5;

struct NoProgress : IZipProgress {
    double BackWidth() const override { return 300; }
    void SetFaceWidth(double) override {}
    void SetFaceCaption(const std::string&) override {}
    void ProcessPendingEvents() override {}
};

// Returns fractional milliseconds. The steady clock never goes backwards, so a change of the
// system time cannot distort a run.
double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
// Takes a copy, so the caller's list keeps its run order. With five runs the result is v[2] after
// sorting; an even count would give the upper of the two middle values. The list must not be
// empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
// Waits for the shell to finish. A non-zero status ends the whole benchmark, so a command that
// failed early is never recorded as a fast one.
void Run(const std::string& command) {
    const int rc = std::system(command.c_str());
    if (rc != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}
// sqlite3_exec runs every statement in the string, which lets FillStore hand over the whole schema
// in one call. The texts are pasted into the SQL, so they must not contain a single quote.
void Exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err);
        std::exit(1);
    }
}

// A screenshot-like question of 833 x 569: a white page of text lines, a table and a chart.
QImage DrawQuestion() {
    QImage image(833, 569, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font("DejaVu Sans", 11);
    p.setFont(font);
    p.setPen(Qt::black);
    // Fourteen baselines 22 pixels apart, from 30 down to 316, which leaves the text clear of the
    // table that starts at 350.
    for (int line = 0; line < 14; ++line)
        p.drawText(24, 30 + line * 22, QString("%1. Which of these fractions is equal to %2/%3? Show your working "
                                               "and explain the step.").arg(line + 1).arg(line + 2).arg(line * 3 + 7));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            const QRect cell(24 + c * 90, 350 + r * 36, 90, 36);
            p.fillRect(cell, QColor::fromHsv((r * 40 + c * 15) % 360, 40, 250));
            p.drawRect(cell);
            p.drawText(cell, Qt::AlignCenter, QString::number((r + 1) * (c + 3)));
        }
    // Each bar stands on y = 540 and is b * 23 % 170 + 20 high: bar 0 is 20 pixels, bar 3 is 89
    // (top at 451) and bar 7 is 181 (top at 359).
    for (int b = 0; b < 8; ++b) {
        QLinearGradient g(0, 0, 0, 200);
        g.setColorAt(0, QColor::fromHsv(b * 45, 200, 240));
        g.setColorAt(1, QColor::fromHsv(b * 45, 120, 160));
        p.fillRect(450 + b * 44, 540 - (b * 23 % 170) - 20, 30, (b * 23 % 170) + 20, g);
    }
    p.drawEllipse(QPointF(640, 420), 60, 40);
    // Ends painting before the image is handed back, so that no painter is still active on it.
    p.end();
    return image;
}

// Question pictures: the drawn question with a varying mark, encoded near 60 KB.
void MakePictures(const fs::path& folder, double& meanBytes) {
    const QImage base = DrawQuestion();
    int quality = 95;
    // Tries 95, 90, 85 and so on, and stops at the first quality whose file is at most 62000
    // bytes. If none down to 25 fits, the loop leaves quality at 20. The search is done once on
    // the unmarked drawing and its result serves for the whole set.
    for (; quality > 20; quality -= 5) {
        QByteArray bytes;
        QImage probe = base;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        probe.save(&buffer, "JPG", quality);
        if (bytes.size() <= 62000) break;
    }
    std::uint64_t total = 0;
    for (int i = 1; i <= kQuestions; ++i) {
        // Painting on the copy detaches it from base, so marks do not pile up from one picture to
        // the next.
        QImage image = base;
        QPainter p(&image);
        // The remainders keep the 80 x 30 mark inside the picture. On 833 x 569, x stays below 753
        // and y below 539: picture 1 has it at (37, 53), picture 100 at (688, 449).
        p.fillRect((i * 37) % (image.width() - 80), (i * 53) % (image.height() - 30), 80, 30,
                   QColor::fromHsv((i * 29) % 360, 200, 220));
        p.drawText(10, image.height() - 10, QString("Question %1").arg(i));
        p.end();
        const fs::path file = folder / (std::to_string(i) + ".jpg");
        image.save(QString::fromStdString(file.string()), "JPG", quality);
        // Sizes are read back from the disk because each mark changes the encoded length a little,
        // so the reported mean is measured and not assumed from the probe.
        total += fs::file_size(file);
    }
    meanBytes = static_cast<double>(total) / kQuestions;
}

// Writes through SQLite directly, before main opens the store through the program's own layer. The
// connection is closed at the end so that the two do not overlap.
void FillStore(const fs::path& store, const fs::path& schema) {
    sqlite3* db = nullptr;
    sqlite3_open(store.c_str(), &db);
    std::ifstream in(schema);
    Exec(db, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    // One transaction for the inserts; otherwise SQLite would commit each row on its own, which is
    // far slower with a thousand questions.
    Exec(db, "begin");
    Exec(db, "insert into Assessments (AssessmentName, Available) values ('Bench', 1)");
    for (int t = 1; t <= kTopics; ++t) {
        Exec(db, "insert into Topics (Topic, AssessmentNum, Available) values ('Topic " + std::to_string(t) + "', 1, 1)");
        // The names carry a comma and double quotes on purpose, which gives the export's exact
        // texts something to hold.
        for (int s = 1; s <= kSubtopicsPerTopic; ++s)
            Exec(db, "insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (" +
                         std::to_string(t) + ", 'Subtopic " + std::to_string(s) + ", \"quoted\"', 1, 1)");
    }
    for (int q = 1; q <= kQuestions; ++q) {
        // s counts subtopics across the topics, and t is the topic that owns it. Question 7 gets s
        // = 7 and t = 1 + 6 / 5 = 2, the second subtopic of topic 2; question 51 starts again at s
        // = 1, t = 1. This relies on row numbers running from 1 in the order of insertion above.
        const int s = 1 + (q - 1) % (kTopics * kSubtopicsPerTopic);
        const int t = 1 + (s - 1) / kSubtopicsPerTopic;
        Exec(db, "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (" +
                     std::to_string(t) + ", " + std::to_string(s) + ", 'Answer " + std::to_string(q) + "', 1, 1)");
    }
    Exec(db, "commit");
    sqlite3_close(db);
}

// What the export window does between the dialogs: the catalogue, the staged files, the archive.
OneBasedList<fs::path> Stage() {
    // Set anew on each call: the imports between the runs add assessments to the same store, and
    // each run has to export the first one.
    modMain::CurrentAssessmentNum = 1;
    modMain::LoadCurrentAssessment();
    const fs::path folder = Paths::ExportFolder();
    ExchangeFolder::Prepare(folder);
    Exchange::WriteTopics(folder / Exchange::TopicsFile, modMain::TopicList);
    Exchange::WriteSubtopics(folder / Exchange::SubtopicsFile, modMain::SubtopicList);
    Exchange::WriteQuestions(folder / Exchange::QuestionsFile, modMain::QuestionList);
    Exchange::WriteAssessmentInfo(folder / Exchange::AssessmentInfoFile, "Bench");
    // The subtopics' quotes have stand-ins in the record files: their exact texts go beside them.
    const fs::path exact =
        Exchange::WriteExactTexts(folder, modMain::TopicList, modMain::SubtopicList, modMain::QuestionList, "Bench");
    // The order here is the order in which the files are handed to the packer: four record files,
    // the pictures, then the exact texts if there are any.
    OneBasedList<fs::path> files;
    for (const char* n : {Exchange::TopicsFile, Exchange::SubtopicsFile, Exchange::QuestionsFile,
                          Exchange::AssessmentInfoFile})
        files.Append(folder / n);
    for (const QuestionRec& q : modMain::QuestionList) {
        const fs::path copy = folder / Exchange::PictureEntryName(q.SOLIndex);
        fs::copy_file(Paths::FindPictureFile(q.SOLIndex), copy, fs::copy_options::overwrite_existing);
        files.Append(copy);
    }
    // An empty path means that there is no such file to add.
    if (!exact.empty()) files.Append(exact);
    return files;
}

// The road not taken: pictures stored, texts deflated.
void PackPicturesStored(const OneBasedList<fs::path>& files, const fs::path& archive) {
    int err = 0;
    // ZIP_TRUNCATE drops the archive of the previous run, so each run writes a full one.
    zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (const fs::path& f : files) {
        // Offset 0 and length -1 mean the whole file. The source is only described here; libzip
        // reads it in zip_close, so the staged files must stay in place until then.
        zip_source_t* src = zip_source_file(za, f.c_str(), 0, -1);
        const zip_int64_t i = zip_file_add(za, f.filename().c_str(), src, 0);
        const bool picture = f.extension() == ".jpg";
        // JPEG data is already compressed, so deflating it again costs time for little gain. The
        // final 0 asks for the default compression level.
        zip_set_file_compression(za, static_cast<zip_uint64_t>(i), picture ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // The reading, compressing and writing happen in this call, so this is where most of the
    // measured time goes and where a failed write shows.
    if (zip_close(za) != 0) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_exchange <schema.sql> <work folder> [questions] [--pack-only]\n");
        return 2;
    }
    if (argc > 3) kQuestions = std::atoi(argv[3]);
    // The flag is looked for only in fourth place, so a question count has to come before it.
    const bool packOnly = argc > 4 && std::string(argv[4]) == "--pack-only";
    // atoi gives 0 for text that is not a number, so that case ends here too, before the mean size
    // would be divided by it.
    if (kQuestions < 1) return 2;
    // Must be set before the application object is made, which is when Qt picks its platform.
    // Drawing text needs that object, but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ConsoleDialogs dialogs("bench_exchange");
    // Made absolute because the zip command below first changes to the export folder, where a
    // relative path would point elsewhere.
    const fs::path work = fs::absolute(argv[2]);
    const fs::path prog = work / "program";
    fs::create_directories(prog / "Files");
    // The store, export and import paths are asked from Paths, so the folder has to be set before
    // they are used.
    Paths::SetProgramFolder(prog);
    double pictureBytes = 0;
    MakePictures(prog / "Files", pictureBytes);
    FillStore(Paths::StoreFile(), argv[1]);
    OpenStore(Paths::StoreFile());
    if (packOnly) {
        const OneBasedList<fs::path> files = Stage();
        NoProgress progress;
        cZip zip;
        zip.ZipFileName(work / "ours.zip");
        const bool ok = zip.AddFilesToZip(files, progress);
        CloseStore();
        std::printf("exchange.pack-only.%dq.archive_size %ju bytes\n", kQuestions, fs::file_size(work / "ours.zip"));
        return ok && dialogs.Messages() == 0 ? 0 : 1;
    }

    std::vector<double> stage, pack, zipq, importMs, unzipq, stored;
    std::uintmax_t ourSize = 0, zipSize = 0, storedSize = 0;
    const fs::path archive = work / "ours.zip", reference = work / "zipq.zip", alt = work / "stored.zip";
    const fs::path unzipped = work / "unzipped";
    for (int run = 0; run < kRuns; ++run) {
        const auto t0 = Clock::now();
        const OneBasedList<fs::path> files = Stage();
        const auto t1 = Clock::now();
        NoProgress progress;
        cZip zip;
        zip.ZipFileName(archive);
        if (!zip.AddFilesToZip(files, progress)) return 1;
        const auto t2 = Clock::now();
        stage.push_back(Ms(t0, t1));
        pack.push_back(Ms(t1, t2));

        {
            // The inner block closes the stream, which flushes the list before zip reads it.
            std::ofstream list(work / "list.txt");
            for (const fs::path& f : files) list << f.filename().string() << '\n';
        }
        // zip updates an archive that already exists, so a leftover one would change what is being
        // timed.
        fs::remove(reference);
        const auto z0 = Clock::now();
        // With -@ zip reads the names from its input. They are bare file names, hence the change
        // of folder. The measured time includes starting the shell and the program.
        Run("cd '" + Paths::ExportFolder().string() + "' && zip -q '" + reference.string() + "' -@ < '" +
            (work / "list.txt").string() + "'");
        zipq.push_back(Ms(z0, Clock::now()));

        const auto d0 = Clock::now();
        PackPicturesStored(files, alt);
        stored.push_back(Ms(d0, Clock::now()));
        ourSize = fs::file_size(archive);
        zipSize = fs::file_size(reference);
        storedSize = fs::file_size(alt);

        // Import: unpack, the new assessment, its rows and pictures.
        ExchangeFolder::Prepare(Paths::ImportFolder());
        // Preparing the folder is left out of the import time, while emptying it afterwards is
        // counted.
        const auto i0 = Clock::now();
        cZip unzip;
        unzip.ZipFileName(archive);
        if (!unzip.UnzipToFolder(Paths::ImportFolder())) return 1;
        cArchiveImport import;
        const std::int32_t a = cArchiveImport::AddAssessment("Imported " + std::to_string(run));
        import.LoadImportFiles(a, Paths::ImportFolder());
        ExchangeFolder::Empty(Paths::ImportFolder());
        importMs.push_back(Ms(i0, Clock::now()));
        // A wrong number of questions ends the benchmark, so a partial import never yields a time.
        if (import.QuestionsImported != kQuestions) return 1;

        // Starting from an empty folder keeps unzip from stopping to ask whether it may overwrite
        // files.
        fs::remove_all(unzipped);
        fs::create_directories(unzipped);
        const auto u0 = Clock::now();
        Run("unzip -q '" + archive.string() + "' -d '" + unzipped.string() + "'");
        unzipq.push_back(Ms(u0, Clock::now()));
    }
    CloseStore();
    if (dialogs.Messages() > 0) return 1;  // a run that showed a message measured a failure

    // The full export time is the sum of two medians, which may come from different runs; it is
    // not the median of the sums.
    const double ms = Median(pack), full = Median(stage) + Median(pack), ref = Median(zipq);
    std::printf("exchange.picture.mean_size %.0f bytes\n", pictureBytes);
    std::printf("exchange.export-1000q.pack_time %.1f ms\n", ms);
    std::printf("exchange.export-1000q.stage_and_pack_time %.1f ms\n", full);
    std::printf("exchange.export-1000q.zip_q_time %.1f ms\n", ref);
    // Below 1 the program's packing is faster than zip; 120 ms against 100 ms prints 1.20. The
    // next ratio also charges the staging to the program, although zip works on files already
    // staged.
    std::printf("exchange.export-1000q.pack_vs_zip_q %.2f ratio\n", ms / ref);
    std::printf("exchange.export-1000q.stage_and_pack_vs_zip_q %.2f ratio\n", full / ref);
    std::printf("exchange.export-1000q.archive_size %ju bytes\n", ourSize);
    std::printf("exchange.export-1000q.zip_q_archive_size %ju bytes\n", zipSize);
    std::printf("exchange.export-1000q.size_vs_zip_q %.4f ratio\n", static_cast<double>(ourSize) / zipSize);
    std::printf("exchange.export-1000q.pictures_stored_pack_time %.1f ms\n", Median(stored));
    std::printf("exchange.export-1000q.pictures_stored_archive_size %ju bytes\n", storedSize);
    std::printf("exchange.import-1000q.time %.1f ms\n", Median(importMs));
    std::printf("exchange.import-1000q.unzip_q_time %.1f ms\n", Median(unzipq));
    std::printf("exchange.import-1000q.vs_unzip_q %.2f ratio\n", Median(importMs) / Median(unzipq));
    return 0;
}
