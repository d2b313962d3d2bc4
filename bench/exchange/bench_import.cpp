// Import of 1,000 and 10,000 questions whose pictures are named N.jpg or N.JPG, next to Info-ZIP's
// unzip -q unpacking the same archive, in the same run. The import is what the window does after
// the name prompt: unpack into a fresh folder, then the assessment, its rows and its pictures.
// The picture is drawn here (QPainter), one small JPEG shared by every question. Prints
// "name value unit" lines (medians).
#include <sqlite3.h>
#include <stdlib.h>
#include <zip.h>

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
#include "platform/ConsoleDialogs.h"
#include "platform/Paths.h"
#include "store/StoreConnection.h"
#include "exchange/cZip.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }
// With an even number of runs this returns the upper middle value, so two runs report the slower
// one. main keeps runs at 1 or more, so the list is not empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Draws text, so a QGuiApplication must exist first. Returns the encoded JPEG as a byte string,
// which MakeArchive puts under every question's name.
std::string Picture() {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    for (int y = 20; y < 240; y += 24) p.drawText(12, y, QString("%1 + %2 = ?").arg(y).arg(y * 7));
    p.fillRect(220, 40, 80, 60, QColor(40, 120, 200));
    p.drawEllipse(200, 140, 90, 70);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes.toStdString();
}

// The final 0 tells libzip not to free the buffer, and it doesn't copy it either. The caller must
// keep data alive and unchanged until zip_close has returned.
void Add(zip_t* za, const std::string& name, const std::string& data) {
    zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
    if (!src || zip_file_add(za, name.c_str(), src, 0) < 0) std::exit(1);
}

// An archive as the export makes it; its texts must outlive zip_close.
void MakeArchive(const fs::path& file, int questions, const char* ext, const std::string& picture) {
    // Every question belongs to the single topic and subtopic. Question 2 becomes the record
    // 2,1,"Answer 2",1 with a carriage return and line feed.
    std::string topics = "1,\"Topic\"\r\n", subtopics = "1,\"Subtopic\",1\r\n", info = "\"Bench\"\r\n", records;
    for (int q = 1; q <= questions; ++q) records += std::to_string(q) + ",1,\"Answer " + std::to_string(q) + "\",1\r\n";
    int err = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    Add(za, "topics.txt", topics);
    Add(za, "subtopics.txt", subtopics);
    Add(za, "questions.txt", records);
    Add(za, "AssessmentInfo.txt", info);
    // Every entry points at the same bytes in memory, yet each is compressed and written
    // separately, so the archive holds one full picture per question.
    for (int q = 1; q <= questions; ++q) Add(za, std::to_string(q) + ext, picture);
    if (zip_close(za) != 0) std::exit(1);
}

// Creates the tables only; the rows come from the imports. Both callers skip it when the store
// file already exists.
void MakeStore(const fs::path& store, const fs::path& schema) {
    sqlite3* db = nullptr;
    sqlite3_open(store.c_str(), &db);
    std::ifstream in(schema);
    // The extra parentheses around the first iterator are needed: without them this line would
    // declare a function instead of a string.
    const std::string sql((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::exit(1);
    sqlite3_close(db);
}

// Removes the contents but keeps the folder itself, which the next import expects to find.
void EmptyFolder(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
}

// One import of an unpacked archive as the window runs it, timed by phase.
struct Phases {
    double unpack = 0, load = 0, cleanup = 0;
    double Total() const { return unpack + load + cleanup; }
};
// number only makes the assessment name distinct. A negative expected skips the count check, for
// an archive whose size the caller doesn't know.
Phases ImportOnce(const fs::path& archive, const fs::path& prog, int number, int expected) {
    Phases ph;
    std::string folder = (prog / ".bench-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so folder holds the real name afterwards.
    // It runs before the clock starts, so creating the folder isn't timed.
    if (!::mkdtemp(folder.data())) std::exit(1);
    const auto t0 = Clock::now();
    cZip zip;
    zip.ZipFileName(archive);
    if (!zip.UnzipToFolder(folder)) {
        std::fprintf(stderr, "unzip failed: %s\n", zip.LastError().c_str());
        std::exit(1);
    }
    const auto t1 = Clock::now();
    cArchiveImport import;
    const std::int32_t a = cArchiveImport::AddAssessment("Bench " + std::to_string(number));
    import.LoadImportFiles(a, folder);
    const auto t2 = Clock::now();
    fs::remove_all(folder);
    // The last phase reads the clock here, directly after the removal, so the check below costs no
    // measured time.
    ph = {Ms(t0, t1), Ms(t1, t2), Ms(t2, Clock::now())};
    // An import that lost or gained questions ends the program, so its time is never reported.
    if (expected >= 0 && import.QuestionsImported != expected) std::exit(1);
    return ph;
}

}  // namespace

// bench_import <schema.sql> <work folder> [runs] [--questions N]... [--ext jpg|JPG]...
// bench_import <schema.sql> <work folder> --make-archive <file> <questions> <jpg|JPG>
// bench_import <schema.sql> <work folder> --import-once <archive>   (one import, for its peak memory)
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_import <schema.sql> <work folder> [runs] [--questions N] [--ext jpg|JPG]\n");
        return 2;
    }
    ConsoleDialogs dialogs("bench_import");
    int runs = 3;
    std::vector<int> counts;
    std::vector<std::string> exts;
    std::string makeArchive, importOnce;
    int makeCount = 0;
    std::string makeExt;
    // Each option takes its values by moving i past them. Anything else, including an option
    // without its value, is read as the run count, where atoi's 0 is raised to 1.
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // May be repeated: --questions 500 --questions 2000 measures both sizes, each with every
        // extension.
        if (arg == "--questions" && i + 1 < argc) counts.push_back(std::atoi(argv[++i]));
        else if (arg == "--ext" && i + 1 < argc) exts.push_back(argv[++i]);
        else if (arg == "--make-archive" && i + 3 < argc) {
            makeArchive = argv[++i];
            makeCount = std::atoi(argv[++i]);
            makeExt = argv[++i];
        } else if (arg == "--import-once" && i + 1 < argc) importOnce = argv[++i];
        else runs = std::max(1, std::atoi(arg.c_str()));
    }
    // Filled in after parsing, so given values replace the defaults instead of adding to them. The
    // defaults make 2 x 2 = 4 combinations.
    if (counts.empty()) counts = {1000, 10000};
    if (exts.empty()) exts = {"jpg", "JPG"};
    const fs::path work = fs::absolute(argv[2]);
    // Returns before the QGuiApplication is built and the picture drawn, so neither adds to the
    // peak memory.
    if (!importOnce.empty()) {  // the import alone, without the drawing machinery of the others
        const fs::path prog = work / "import-program";
        fs::create_directories(prog / "Files");
        Paths::SetProgramFolder(prog);
        if (!fs::exists(Paths::StoreFile())) MakeStore(Paths::StoreFile(), argv[1]);
        OpenStore(Paths::StoreFile());
        ImportOnce(importOnce, prog, 1, -1);
        CloseStore();
        return dialogs.Messages() > 0 ? 1 : 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string picture = Picture();
    if (!makeArchive.empty()) {
        MakeArchive(makeArchive, makeCount, ("." + makeExt).c_str(), picture);
        return 0;
    }
    const fs::path prog = work / "import-program";
    fs::create_directories(prog / "Files");
    Paths::SetProgramFolder(prog);
    if (!fs::exists(Paths::StoreFile())) MakeStore(Paths::StoreFile(), argv[1]);
    OpenStore(Paths::StoreFile());
    std::printf("exchange.import.picture_size %zu bytes\n", picture.size());

    // Counts on across sizes and extensions, so no two imports of this process share an assessment
    // name.
    int imported = 0;
    for (int questions : counts) {
        for (const std::string& ext : exts) {
            const std::string label = "exchange.import-" + std::to_string(questions) + "q-" + ext;
            const fs::path archive = work / "import-archive.zip", unzipped = work / "import-unzipped";
            // Reuses one file name; ZIP_TRUNCATE discards the previous combination's entries.
            MakeArchive(archive, questions, ("." + ext).c_str(), picture);
            std::vector<double> ours, reference, unpack, load, cleanup;
            for (int run = 0; run < runs; ++run) {
                // Clears the pictures of the previous import, outside the timed span. The rows are
                // left, so the store grows with every run.
                EmptyFolder(Paths::PictureFolder());
                const Phases ph = ImportOnce(archive, prog, ++imported, questions);
                ours.push_back(ph.Total());
                unpack.push_back(ph.unpack);
                load.push_back(ph.load);
                cleanup.push_back(ph.cleanup);

                fs::remove_all(unzipped);
                fs::create_directories(unzipped);
                const auto u0 = Clock::now();
                Run("unzip -q '" + archive.string() + "' -d '" + unzipped.string() + "'");
                reference.push_back(Ms(u0, Clock::now()));
            }
            // The total is the median of whole runs, so the three phase medians below need not add
            // up to it.
            std::printf("%s.time %.1f ms\n", label.c_str(), Median(ours));
            std::printf("%s.unpack_time %.1f ms\n", label.c_str(), Median(unpack));
            std::printf("%s.rows_and_pictures_time %.1f ms\n", label.c_str(), Median(load));
            std::printf("%s.cleanup_time %.1f ms\n", label.c_str(), Median(cleanup));
            std::printf("%s.unzip_q_time %.1f ms\n", label.c_str(), Median(reference));
            std::printf("%s.vs_unzip_q %.2f ratio\n", label.c_str(), Median(ours) / Median(reference));
            // Output to a pipe or file is held back in a buffer; flushing shows each combination
            // as soon as it is done.
            std::fflush(stdout);
        }
    }
    CloseStore();
    return dialogs.Messages() > 0 ? 1 : 0;  // a run that showed a message measured a failure
}
