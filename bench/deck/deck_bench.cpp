// The program folders of the presentation builder's benchmarks (run.sh times quizloom-deck on them
// as whole processes).
//   deck_bench prepare DIR             a program folder of 500 questions (assessment "Bench", 20
//                                      topics of 7 subtopics: question i in "Topic <i % 20>",
//                                      "Subtopic <i % 7>", answer "Answer <i>", as the PptxGenJS
//                                      script writes them) whose pictures DIR/Files/1.jpg .. 500.jpg
//                                      are one 833 x 569 screenshot of about 60 KB
//   deck_bench bank DIR N              a program folder for the deck tool: a store with one assessment
//                                      "Bench" of N questions in 20 topics, and N distinct pictures
//                                      (the screenshot with each question's own number drawn on it)
//   deck_bench create-window DIR N pptx|pdf
//                                      the create window's deck or test sheet, as the teacher makes
//                                      it: the window opens on the program folder, N is typed as
//                                      the number of questions, PowerPoint or PDF chosen (topics and
//                                      key on, no review), Create pressed; exits 0 when the window
//                                      said where the file was saved (QUIZLOOM_VIEWER=none), 1
//                                      otherwise (what it showed goes to the error stream)
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "deck/ui/CreateWindowSettings.h"
#include "deck/ui/PresentationViewer.h"
#include "deck/ui/frmMain.h"
#include "platform/Dialogs.h"
#include "AnsweringDialogs.h"
#include "platform/Paths.h"
#include "store/StoreConnection.h"

namespace fs = std::filesystem;

namespace {
constexpr int kDeck = 500;

// One 833 x 569 question screenshot (drawn by tools/mkscreens) of about 60 KB, copied 500 times,
// and the store of the 500 questions.
int Prepare(const fs::path& dir, const fs::path& corpus, const fs::path& preparedStore) {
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
    fs::remove_all(dir);
    fs::create_directories(dir / "Files");
    for (int i = 1; i <= kDeck; ++i) {
        std::ofstream out(dir / "Files" / (std::to_string(i) + ".jpg"), std::ios::binary);
        out.write(best.constData(), best.size());
    }
    fs::copy_file(preparedStore, dir / "Quizloom.mdb");
    Paths::SetProgramFolder(dir);
    OpenStore(Paths::StoreFile());
    Store().Execute("begin");
    Store().Execute("insert into Assessments (AssessmentName, Available) values ('Bench', 1)");
    // Topic t is "Topic <t - 1>"; its subtopics are 7 (t - 1) + 1 .. 7 t, "Subtopic 0" .. "Subtopic 6".
    for (int t = 0; t < 20; ++t) {
        Store().Execute("insert into Topics (Topic, AssessmentNum, Available) values (?, 1, 1)", {"Topic " + std::to_string(t)});
        for (int s = 0; s < 7; ++s)
            Store().Execute("insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (?, ?, 1, 1)",
                            {t + 1, "Subtopic " + std::to_string(s)});
    }
    for (int i = 1; i <= kDeck; ++i)  // question i is picture i.jpg
        Store().Execute("insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (?, ?, ?, 1, 1)",
                        {i % 20 + 1, (i % 20) * 7 + i % 7 + 1, "Answer " + std::to_string(i)});
    Store().Execute("commit");
    CloseStore();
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

int CreateWindow(const fs::path& dir, int n, bool pdf) {
    Paths::SetProgramFolder(dir);
    OpenStore(Paths::StoreFile());
    AnsweringDialogs dialogs({"Presentation Saved", "Test Sheet Saved"});
    InstallDialogs(&dialogs);
    InstallPresentationViewer();
    {
        frmMain window;
        window.show();
        window.Form_Load();
        const auto output = pdf ? CreateWindowSettings::Output::Pdf : CreateWindowSettings::Output::PowerPoint;
        auto* outputs = window.findChild<QComboBox*>("cboOutput");
        const int index = outputs ? outputs->findData(static_cast<int>(output)) : -1;
        if (index < 0) {
            std::fprintf(stderr, "no output choice\n");
            return 1;
        }
        outputs->setCurrentIndex(index);
        for (const char* option : {"optSelectNo", "optTopicYes", "optKeyYes"}) {
            auto* button = window.findChild<QRadioButton*>(option);
            if (!button) {
                std::fprintf(stderr, "no option %s\n", option);
                return 1;
            }
            button->click();
        }
        auto* count = window.findChild<QLineEdit*>("txtQuestions");
        auto* create = window.findChild<QPushButton*>("cmdCreate");
        if (!count || !create) {
            std::fprintf(stderr, "no number field or Create button\n");
            return 1;
        }
        count->setText(QString::number(n));
        create->click();
        window.Form_Unload();
    }
    CloseStore();
    InstallDialogs(nullptr);
    return dialogs.done ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    int rc = 2;
    if (mode == "prepare" && argc > 2)
        rc = Prepare(argv[2], QUIZLOOM_BENCH_CORPUS, QUIZLOOM_BENCH_PREPARED_STORE);
    else if (mode == "bank" && argc > 3)
        rc = Bank(argv[2], std::atoi(argv[3]), QUIZLOOM_BENCH_CORPUS, QUIZLOOM_BENCH_PREPARED_STORE);
    else if (mode == "create-window" && argc == 5)
        rc = CreateWindow(argv[2], std::atoi(argv[3]), std::string(argv[4]) == "pdf");
    else std::fprintf(stderr, "usage: deck_bench prepare DIR | bank DIR N | create-window DIR N pptx|pdf\n");
    return rc;
}
