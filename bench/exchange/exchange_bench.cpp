// The programs of the exchange benchmark (run.sh times them as whole processes):
//   exchange_bench bank DIR N [--pictures full|small] [--texts plain|unicode]
//       a program folder: a store with one assessment "Bench" of N questions in 20 topics of 5
//       subtopics, and a picture of its own for each question (the number and a band of its own
//       colour drawn on a screenshot-like question): "full" 833 x 569 at quality 80 (about 75 KB,
//       the default), "small" the same at 208 x 142 (about 8 KB, for banks of 100,000 questions
//       on an ordinary disk). "unicode" gives every name and answer characters outside
//       Windows-1252 (Greek, Cyrillic, CJK, emoji, combining marks, Hebrew). Prints the
//       assessment's name.
//   exchange_bench export-window DIR ASSESSMENT ARCHIVE
//       the export window's export, as the teacher runs it: the window opens on the program
//       folder, the assessment is chosen, Export is pressed and the save dialog answers ARCHIVE.
//   exchange_bench import-window DIR ARCHIVE NAME
//       the import window's import: Import is pressed, the open dialog answers ARCHIVE and the
//       name prompt NAME.
// Both windows exit 0 when they said the export or import was done, 1 otherwise (what they showed
// goes to the error stream).
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "exchange/frmExport.h"
#include "exchange/frmImport.h"
#include "platform/Dialogs.h"
#include "AnsweringDialogs.h"
#include "platform/Paths.h"
#include "platform/Processors.h"
#include "store/StoreConnection.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTopics = 20, kSubtopicsPerTopic = 5;

const char* const kUnicode[] = {
    "\u03c0 \u2248 3.14159, x \u2264 5",
    "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u03ba\u03b5\u03af\u03bc\u03b5\u03bd\u03b1",
    "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440",
    "\u6f22\u5b57\u3068\u304b\u306a\u306e\u7b54\u3048",
    "Well done \U0001F44D\U0001F3FD \U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EB\U0001F1F7",
    "Nguye\u0302\u0303n e\u0301tude q\u0303",
    "\u200F\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd\u200F",
};

std::string Text(bool unicode, const std::string& what, int n) {
    return unicode ? std::string(kUnicode[n % std::size(kUnicode)]) + " " + what + " " + std::to_string(n)
                   : what + " " + std::to_string(n);
}

// A screenshot-like question of 833 x 569: a white page of text lines, a table and a chart.
QImage DrawQuestion() {
    QImage image(833, 569, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(QFont("DejaVu Sans", 11));
    p.setPen(Qt::black);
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
    for (int b = 0; b < 8; ++b) {
        QLinearGradient g(0, 0, 0, 200);
        g.setColorAt(0, QColor::fromHsv(b * 45, 200, 240));
        g.setColorAt(1, QColor::fromHsv(b * 45, 120, 160));
        p.fillRect(450 + b * 44, 540 - (b * 23 % 170) - 20, 30, (b * 23 % 170) + 20, g);
    }
    p.drawEllipse(QPointF(640, 420), 60, 40);
    p.end();
    return image;
}

// Question q's picture: the base with its number and a band of its own colour.
QByteArray PictureOf(const QImage& base, int q) {
    QImage image = base;
    {
        QPainter p(&image);
        const int band = std::max(8, image.height() / 24);
        p.fillRect(QRect(0, image.height() - band, image.width(), band), QColor::fromHsv(q * 37 % 360, 90, 230));
        QFont font("DejaVu Sans");
        font.setPixelSize(band - 4);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(4, image.height() - band, image.width(), band), Qt::AlignVCenter, "Question " + QString::number(q));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

int Bank(const fs::path& dir, int n, bool small, bool unicode) {
    fs::remove_all(dir);
    fs::create_directories(dir / "Files");
    fs::copy_file(QUIZLOOM_BENCH_PREPARED_STORE, dir / "Quizloom.mdb");
    Paths::SetProgramFolder(dir);
    OpenStore(Paths::StoreFile());
    Store().Execute("begin");
    const std::string name = unicode ? Text(true, "Bench", 0) : "Bench";
    Store().Execute("insert into Assessments (AssessmentName, Available) values (?, 1)", {name});
    for (int t = 1; t <= kTopics; ++t) {
        Store().Execute("insert into Topics (Topic, AssessmentNum, Available) values (?, 1, 1)", {Text(unicode, "Topic", t)});
        for (int s = 1; s <= kSubtopicsPerTopic; ++s)
            Store().Execute("insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (?, ?, 1, 1)",
                            {t, Text(unicode, "Subtopic", (t - 1) * kSubtopicsPerTopic + s)});
    }
    for (int q = 1; q <= n; ++q) {
        const int s = 1 + (q - 1) % (kTopics * kSubtopicsPerTopic);
        Store().Execute("insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (?, ?, ?, 1, 1)",
                        {1 + (s - 1) / kSubtopicsPerTopic, s, Text(unicode, "Answer", q)});
    }
    Store().Execute("commit");
    CloseStore();
    std::printf("%s\n", name.c_str());  // the assessment's name, for the export

    // The pictures are drawn on every processor: at 100,000 questions one would take minutes.
    QImage base = DrawQuestion();
    if (small) base = base.scaled(base.width() / 4, base.height() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::atomic<int> next{1};
    std::atomic<long long> bytes{0};
    std::atomic<bool> failed{false};
    auto draw = [&] {
        for (int q; !failed && (q = next++) <= n;) {
            const QByteArray jpeg = PictureOf(base, q);
            std::ofstream out(dir / "Files" / (std::to_string(q) + ".jpg"), std::ios::binary);
            out.write(jpeg.constData(), jpeg.size());
            if (!out) failed = true;
            bytes += jpeg.size();
        }
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < Processors::Usable(); ++t) workers.emplace_back(draw);
    draw();
    for (std::thread& t : workers) t.join();
    if (failed) {
        std::fprintf(stderr, "cannot write the pictures in %s\n", dir.c_str());
        return 1;
    }
    std::fprintf(stderr, "%d pictures, mean %lld bytes\n", n, bytes.load() / std::max(1, n));
    return 0;
}

int ExportWindow(const fs::path& dir, const std::string& assessment, const fs::path& archive) {
    Paths::SetProgramFolder(dir);
    OpenStore(Paths::StoreFile());
    AnsweringDialogs dialogs({"Export Complete"}, {}, archive.string());
    InstallDialogs(&dialogs);
    {
        frmExport window;
        window.show();
        window.Form_Load();
        const int index = window.cboAssessment->findText(QString::fromStdString(assessment));
        if (index < 0) {
            std::fprintf(stderr, "no assessment %s\n", assessment.c_str());
            return 1;
        }
        window.cboAssessment->setCurrentIndex(index);
        window.cmdExport_Click();
    }
    CloseStore();
    InstallDialogs(nullptr);
    return dialogs.done ? 0 : 1;
}

int ImportWindow(const fs::path& dir, const fs::path& archive, const std::string& name) {
    Paths::SetProgramFolder(dir);
    OpenStore(Paths::StoreFile());
    AnsweringDialogs dialogs({"Import Complete"}, {}, archive.string(), name);
    InstallDialogs(&dialogs);
    {
        frmImport window;
        window.show();
        window.Form_Load();
        window.cmdImport_Click();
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
    if (mode == "bank" && argc >= 4) {
        bool small = false, unicode = false;
        for (int i = 4; i + 1 < argc; i += 2) {
            const std::string option = argv[i], value = argv[i + 1];
            if (option == "--pictures") small = value == "small";
            else if (option == "--texts") unicode = value == "unicode";
        }
        return Bank(argv[2], std::atoi(argv[3]), small, unicode);
    }
    if (mode == "export-window" && argc == 5) return ExportWindow(argv[2], argv[3], argv[4]);
    if (mode == "import-window" && argc == 5) return ImportWindow(argv[2], argv[3], argv[4]);
    std::fprintf(stderr,
                 "usage: exchange_bench bank DIR N [--pictures full|small] [--texts plain|unicode]\n"
                 "       exchange_bench export-window DIR ASSESSMENT ARCHIVE\n"
                 "       exchange_bench import-window DIR ARCHIVE NAME\n");
    return 2;
}
