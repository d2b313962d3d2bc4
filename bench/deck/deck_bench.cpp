// Benchmarks of the presentation builder.
//   deck_bench refresh                 the create window's recount: 10,000 questions, 200 topics,
//                                      2,000 subtopics; prints the median in milliseconds
//   deck_bench prepare DIR             writes DIR/Files/1.jpg .. 500.jpg (833 x 569, about 60 KB)
//   deck_bench pptx DIR                builds the 500-question deck with captions and key into
//                                      DIR/Presentations and prints the milliseconds taken
//   deck_bench bank DIR N              a program folder for the deck tool: a store with one assessment
//                                      "Bench" of N questions in 20 topics, and N distinct pictures
//                                      (the screenshot with each question's own number drawn on it)
//   deck_bench pdf DIR                 writes the test sheet of the same draw (captions, key) as
//                                      DIR/sheet.pdf and prints the milliseconds taken
#include <QApplication>
#include <QBuffer>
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

#include "deck/DeckBuilder.h"
#include "deck/PdfHandout.h"
#include "platform/ConsoleDialogs.h"
#include "platform/Paths.h"
#include "store/StoreConnection.h"
#include "deck/ui/frmMain.h"
#include "store/modMain.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace modMain;

namespace {
// The draw as the create window hands it to the builders.
DeckDraw::Deck CurrentDeck() {
    std::string name;
    for (const AssessmentRec& a : AssessmentList)
        if (a.AssessmentNum == CurrentAssessmentNum) name = a.AssessmentName;
    return {DeckQuestionList, TopicCaption, CurrentAssessmentNum, name};
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

constexpr int kTopics = 200, kSubtopicsPerTopic = 10, kQuestions = 10000, kDeck = 500;

int Refresh(const fs::path& preparedStore) {
    const fs::path home = fs::temp_directory_path() / ("quizloom-bench-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "Files");
    fs::copy_file(preparedStore, home / "Quizloom.mdb");
    Paths::SetProgramFolder(home);
    OpenStore(Paths::StoreFile());
    Store().Execute("begin");
    Store().Execute("insert into Assessments (AssessmentName, Available) values ('Bench', 1)");
    for (int t = 1; t <= kTopics; ++t) {
        Store().Execute("insert into Topics (Topic, AssessmentNum, Available) values (?, 1, 1)", {"Topic " + std::to_string(t)});
        for (int s = 1; s <= kSubtopicsPerTopic; ++s)
            Store().Execute("insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (?, ?, 1, 1)",
                            {t, "Subtopic " + std::to_string(s)});
    }
    for (int q = 0; q < kQuestions; ++q) {
        const int sub = 1 + q % (kTopics * kSubtopicsPerTopic);
        Store().Execute("insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (?, ?, ?, 1, 1)",
                        {1 + (sub - 1) / kSubtopicsPerTopic, sub, "Answer " + std::to_string(q)});
    }
    Store().Execute("update History set LastID = 1");
    Store().Execute("commit");

    frmMain window;
    window.resize(1000, 700);
    window.show();
    window.Form_Load();
    if (SelectedQuestionCount != kQuestions || TopicList.UBound() != kTopics) {
        std::fprintf(stderr, "unexpected catalogue: %d questions, %d topics\n", SelectedQuestionCount, TopicList.UBound());
        return 1;
    }
    // Switch every third subtopic off so the recount has real work, then time the recount.
    for (int i = 1; i <= SubtopicList.UBound(); i += 3) SubtopicList[i].Selected = false;
    std::vector<double> times;
    for (int run = 0; run < 201; ++run) {
        const auto start = Clock::now();
        window.RefreshSelection();
        times.push_back(Ms(Clock::now() - start));
    }
    std::printf("deck.refresh-selection.10000q-200t-2000s %.3f ms\n", Median(times));
    std::fprintf(stderr, "eligible after recount: %d\n", SelectedQuestionCount);
    window.Form_Unload();
    CloseStore();
    fs::remove_all(home);
    return 0;
}

// One 833 x 569 question screenshot (drawn by tools/mkscreens) of about 60 KB, copied 500 times.
int Prepare(const fs::path& dir, const fs::path& corpus) {
    const fs::path picture = corpus / "question-833x569.png";
    QImage source(QString::fromStdString(picture.string()));
    if (source.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", picture.c_str());
        return 1;
    }
    QByteArray best;
    for (int quality = 95; quality >= 30; quality -= 5) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        source.save(&buffer, "JPEG", quality);
        best = bytes;
        if (bytes.size() <= 62 * 1024) break;
    }
    fs::create_directories(dir / "Files");
    for (int i = 1; i <= kDeck; ++i) {
        std::ofstream out(dir / "Files" / (std::to_string(i) + ".jpg"), std::ios::binary);
        out.write(best.constData(), best.size());
    }
    std::fprintf(stderr, "picture bytes: %lld\n", static_cast<long long>(best.size()));
    return 0;
}

// A program folder of n questions, each with a picture of its own: the same screenshot with the
// question's number drawn in a corner and a band of its own colour, so no two files are alike and
// each costs its own read.
int Bank(const fs::path& dir, int n, const fs::path& corpus, const fs::path& preparedStore) {
    const fs::path picture = corpus / "question-833x569.png";
    const QImage source = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
    if (source.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", picture.c_str());
        return 1;
    }
    fs::remove_all(dir);
    fs::create_directories(dir / "Files");
    fs::copy_file(preparedStore, dir / "Quizloom.mdb");
    Paths::SetProgramFolder(dir);
    OpenStore(Paths::StoreFile());
    Store().Execute("begin");
    Store().Execute("insert into Assessments (AssessmentName, Available) values ('Bench', 1)");
    for (int t = 1; t <= 20; ++t) {
        Store().Execute("insert into Topics (Topic, AssessmentNum, Available) values (?, 1, 1)", {"Topic " + std::to_string(t)});
        Store().Execute("insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (?, ?, 1, 1)",
                        {t, "Subtopic " + std::to_string(t)});
    }
    long long bytes = 0;
    for (int q = 1; q <= n; ++q) {
        const int t = 1 + q % 20;
        Store().Execute("insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (?, ?, ?, 1, 1)",
                        {t, t, "Answer " + std::to_string(q)});
        QImage image = source;
        {
            QPainter p(&image);
            p.fillRect(QRect(0, image.height() - 24, image.width(), 24), QColor::fromHsv(q * 37 % 360, 90, 230));
            QFont font("DejaVu Sans");
            font.setPixelSize(20);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QRect(8, image.height() - 24, 400, 24), Qt::AlignVCenter, "Question " + QString::number(q));
        }
        const QString file = QString::fromStdString((dir / "Files" / (std::to_string(q) + ".jpg")).string());
        if (!image.save(file, "JPEG", 80)) {
            std::fprintf(stderr, "cannot write %s\n", file.toStdString().c_str());
            return 1;
        }
        bytes += static_cast<long long>(fs::file_size(file.toStdString()));
    }
    Store().Execute("commit");
    CloseStore();
    std::fprintf(stderr, "%d pictures, mean %lld bytes\n", n, bytes / std::max(1, n));
    return 0;
}

// The same deck the PptxGenJS script builds: question i has topic "Topic <i % 20>", subtopic
// "Subtopic <i % 7>", answer "Answer <i>", picture i.jpg.
void BenchDraw(const fs::path& dir) {
    Paths::SetProgramFolder(dir);
    AssessmentList.Append({1, "Bench"});
    CurrentAssessmentNum = 1;
    for (int t = 0; t < 20; ++t) {
        TopicList.Append({t + 1, "Topic " + std::to_string(t), "0", 0});
        for (int s = 0; s < 7; ++s) SubtopicList.Append({t + 1, t * 7 + s + 1, "Subtopic " + std::to_string(s), true});
    }
    for (int i = 1; i <= kDeck; ++i) {
        QuestionRec q;
        q.SOLIndex = i;
        q.TopicID = i % 20 + 1;
        q.SubtopicNum = (i % 20) * 7 + i % 7 + 1;
        q.Answer = "Answer " + std::to_string(i);
        q.Selected = true;
        DeckQuestionList.Append(q);
    }
}

int BuildPptx(const fs::path& dir) {
    BenchDraw(dir);
    auto& dialogs = static_cast<ConsoleDialogs&>(Dialogs());
    const auto start = Clock::now();
    const auto failures = DeckBuilder::CreatePresentation(CurrentDeck(), {true, true});
    const double ms = Ms(Clock::now() - start);
    ShowMessages(failures);
    if (dialogs.Messages()) return 1;
    std::printf("%.1f\n", ms);
    return 0;
}
// The same draw as a test sheet, rendered and written the way quizloom-deck --pdf does it.
int BuildPdf(const fs::path& dir) {
    BenchDraw(dir);
    const fs::path target = dir / "sheet.pdf";
    fs::remove(target);
    PdfHandout::Options options;
    options.Title = "Bench";
    options.PaperSize = PdfHandout::Paper::Letter;
    const auto start = Clock::now();
    if (!PdfHandout::Write(target, PdfHandout::ChosenQuestions(CurrentDeck(), true), options, false)) return 1;
    const double ms = Ms(Clock::now() - start);
    std::printf("%.1f\n", ms);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QUIZLOOM_VIEWER", "none", 1);
    QApplication app(argc, argv);
    ConsoleDialogs dialogs("deck_bench");
    const std::string mode = argc > 1 ? argv[1] : "";
    int rc = 2;
    if (mode == "refresh") rc = Refresh(QUIZLOOM_BENCH_PREPARED_STORE);
    else if (mode == "prepare" && argc > 2)
        rc = Prepare(argv[2], QUIZLOOM_BENCH_CORPUS);
    else if (mode == "pptx" && argc > 2) rc = BuildPptx(argv[2]);
    else if (mode == "pdf" && argc > 2) rc = BuildPdf(argv[2]);
    else if (mode == "bank" && argc > 3)
        rc = Bank(argv[2], std::atoi(argv[3]), QUIZLOOM_BENCH_CORPUS, QUIZLOOM_BENCH_PREPARED_STORE);
    else std::fprintf(stderr, "usage: deck_bench refresh | prepare DIR | pptx DIR | pdf DIR\n");
    return rc;
}
