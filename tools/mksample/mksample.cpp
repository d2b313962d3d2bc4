// mksample: builds an exchange archive from a text description (see samples/SampleBank.txt).
//   mksample <description.txt> <archive.zip>
// Every question gets a picture drawn here and encoded with cJpeg; the records and the archive
// are written with the same code as an export, so the result imports like any exchange archive.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ConsoleDialogs.h"
#include "exchange/ExchangeArchive.h"
#include "platform/qt/PictureBridge.h"
#include "jpeg/cJpeg.h"
#include "exchange/cZip.h"
#include "store/modMain.h"

namespace fs = std::filesystem;

namespace {

// The size of each picture in pixels. The areas in DrawQuestion follow from it: the figure gets
// 720 - 48 = 672 by 405 - 156 = 249.
constexpr int kWidth = 720, kHeight = 405;

// topic and subtopic are both the keys written to the records and the one-based positions in the
// bank's lists, so DrawQuestion can index with them. sol ties a question's record to its picture's
// entry name.
struct Question {
    std::string text, answer, figure;
    std::int32_t topic = 0, subtopic = 0, sol = 0;
};

struct Bank {
    std::string name;
    OneBasedList<TopicRec> topics;
    OneBasedList<SubtopicRec> subtopics;
    std::vector<Question> questions;
};

// AddFilesToZip needs a progress display to report to; this one gives a fixed width and drops the
// rest.
struct NoProgress : IZipProgress {
    double BackWidth() const override { return 100; }
    void SetFaceWidth(double) override {}
    void SetFaceCaption(const std::string&) override {}
    void ProcessPendingEvents() override {}
};

// The carriage return counts as a blank, so a description with CRLF line ends reads the same. Once
// a non-blank is found, the search from the end cannot fail.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// An empty field between two bars is kept, so later fields hold their places: "a||b" gives "a", ""
// and "b". A bar at the very end adds no field.
std::vector<std::string> SplitBars(const std::string& s) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, '|');) parts.push_back(Trim(part));
    return parts;
}

// Keys are numbered as a store would number them; they only tie the records together.
bool ReadBank(const fs::path& file, Bank& bank) {
    std::ifstream in(file);
    if (!in) return false;
    std::int32_t nextSol = 1;
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Only a space ends the keyword. Without one, the whole line is the keyword and rest is
        // empty.
        const auto space = line.find(' ');
        const std::string keyword = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : Trim(line.substr(space + 1));
        if (keyword == "assessment") {
            bank.name = rest;
        } else if (keyword == "topic") {
            // The bound is read before the append, so the first topic gets key 1 and a key always
            // equals the topic's position.
            bank.topics.Append({bank.topics.UBound() + 1, rest});
        } else if (keyword == "subtopic" && bank.topics.UBound() > 0) {
            SubtopicRec s;
            s.TopicID = bank.topics.UBound();
            // Numbers run through the whole bank and do not start again with each topic: after a
            // topic with two subtopics, the next topic's first is number 3.
            s.SubtopicNum = bank.subtopics.UBound() + 1;
            s.Subtopic = rest;
            bank.subtopics.Append(s);
        } else if (keyword == "q" && bank.subtopics.UBound() > 0) {
            const auto parts = SplitBars(rest);
            if (parts.size() < 2) {
                std::fprintf(stderr, "mksample: line %d: a question needs an answer\n", lineNo);
                return false;
            }
            const SubtopicRec& s = bank.subtopics[bank.subtopics.UBound()];
            bank.questions.push_back({parts[0], parts[1], parts.size() > 2 ? parts[2] : "", s.TopicID,
                                      s.SubtopicNum, nextSol++});
        } else {
            // The order conditions are part of the tests above, so a subtopic before any topic, or
            // a question before any subtopic, also ends here.
            std::fprintf(stderr, "mksample: line %d not understood: %s\n", lineNo, line.c_str());
            return false;
        }
    }
    return !bank.name.empty() && !bank.questions.empty();
}

// Cells are square, sized by the tighter direction, and the grid is centred. For 3 rows of 4 in
// 672 by 249, step is min(168, 83) = 83 and a dot's radius 24.9. Both counts must be above zero,
// as they divide; DrawQuestion checks that.
void DrawDots(QPainter& p, const QRectF& area, int rows, int cols) {
    const double step = std::min(area.width() / cols, area.height() / rows);
    const QPointF origin(area.center().x() - step * cols / 2, area.center().y() - step * rows / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 168));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            p.drawEllipse(QPointF(origin.x() + step * (c + 0.5), origin.y() + step * (r + 0.5)), step * 0.3, step * 0.3);
}

void DrawFraction(QPainter& p, const QRectF& area, int shaded, int parts) {
    const double d = std::min(area.width(), area.height()) * 0.9;
    const QRectF circle(area.center().x() - d / 2, area.center().y() - d / 2, d, d);
    p.setPen(QPen(Qt::black, 3));
    for (int i = 0; i < parts; ++i) {
        p.setBrush(i < shaded ? QColor(230, 120, 40) : QColor(Qt::white));
        // Qt counts pie angles in sixteenths of a degree, 5760 to the circle, anticlockwise from
        // three o'clock. Starting at 90 * 16 puts the first slice at the top, and negative spans
        // go clockwise. Each start is computed from i, not summed, so the rounding of the division
        // does not pile up when parts is 7, say.
        p.drawPie(circle, 90 * 16 - i * 5760 / parts, -5760 / parts);
    }
}

void DrawCompass(QPainter& p, const QRectF& area, const std::string& dir) {
    static const char* kDirs[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    // The position in kDirs is the number of eighth turns clockwise from north. A direction not in
    // the list leaves 8, which the remainder below turns into 0, north.
    int index = 0;
    while (index < 8 && dir != kDirs[index]) ++index;
    // The radius stays well below half the area to leave room for the "N", whose box ends 2 pixels
    // above the circle.
    const double r = std::min(area.width(), area.height()) * 0.40;
    const QPointF c = area.center();
    p.setPen(QPen(Qt::gray, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    QFont font = p.font();
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(c.x() - 15, c.y() - r - 26, 30, 24), Qt::AlignCenter, "N");
    const double angle = qDegreesToRadians(45.0 * (index % 8));
    // y grows downwards on the image, hence the minus before the cosine. "E" is index 2, 90
    // degrees, so the tip lies straight right of the centre.
    const QPointF tip(c.x() + r * 0.85 * std::sin(angle), c.y() - r * 0.85 * std::cos(angle));
    p.setPen(QPen(QColor(200, 30, 30), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, tip);
    QPainterPath head;
    const QPointF back(c.x() + r * 0.6 * std::sin(angle), c.y() - r * 0.6 * std::cos(angle));
    // At right angles to the needle, so the head is a triangle 28 pixels wide at its base.
    const QPointF side(std::cos(angle) * 14, std::sin(angle) * 14);
    head.moveTo(tip);
    head.lineTo(back + side);
    head.lineTo(back - side);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    p.drawPath(head);
}

QImage DrawQuestion(const Bank& bank, const Question& q) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(0, 0, kWidth, 44, QColor(30, 90, 168));
    QFont font("DejaVu Sans");
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(Qt::white);
    const std::string caption = bank.topics[q.topic].Topic + " - " + bank.subtopics[q.subtopic].Subtopic;
    p.drawText(QRectF(16, 0, kWidth - 32, 44), Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(caption));
    font.setPixelSize(q.figure.empty() ? 40 : 28);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    // With a figure, the text keeps to a strip ending at y = 126, above the figure's area at 140;
    // without one it gets all the room below the bar.
    const QRectF textArea = q.figure.empty() ? QRectF(24, 60, kWidth - 48, kHeight - 84) : QRectF(24, 50, kWidth - 48, 76);
    p.drawText(textArea, Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(q.text));
    const QRectF figureArea(24, 140, kWidth - 48, kHeight - 156);
    std::istringstream figure(q.figure);
    std::string kind, value;
    figure >> kind >> value;
    // "fraction 3/4" gives a = 3 and b = 4, with any one character between them. The value is a
    // single word, so spaces inside it would lose b. Numbers that cannot be read stay 0, and then
    // dots and fractions are left out without an error.
    int a = 0, b = 0;
    char sep = 0;
    std::istringstream numbers(value);
    numbers >> a >> sep >> b;
    if (kind == "dots" && a > 0 && b > 0) DrawDots(p, figureArea, a, b);
    else if (kind == "fraction" && b > 0) DrawFraction(p, figureArea, a, b);
    else if (kind == "compass") DrawCompass(p, figureArea, value);
    p.end();
    return image;
}

bool EncodePicture(const QImage& image, const fs::path& file) {
    StdPicture picture = StdPicture::FromQImage(image, 24);
    if (picture.IsEmpty()) return false;
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HGDIOBJ previous = gdi::SelectObject(dc, picture.Handle());
    cJpeg jpeg;
    jpeg.Quality(85);
    bool ok = jpeg.SampleHDC(dc, image.width(), image.height(), 0, 0) == 0;
    // The bitmap is taken out of the surface before the surface is deleted and before picture,
    // which owns the handle, goes out of scope.
    gdi::SelectObject(dc, previous);
    gdi::DeleteDC(dc);
    std::error_code ec;
    fs::remove(file, ec);  // SaveFile keeps an existing file
    return ok && jpeg.SaveFile(file.string()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mksample <description.txt> <archive.zip>\n");
        return 2;
    }
    // Must come before the application object, which picks its platform when constructed. The
    // application is needed for drawing text, and offscreen lets it run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ConsoleDialogs dialogs("mksample");
    Bank bank;
    if (!ReadBank(argv[1], bank)) {
        std::fprintf(stderr, "mksample: cannot read the bank from %s\n", argv[1]);
        return 1;
    }
    // The process number keeps runs at the same time out of each other's folder.
    const fs::path staging = fs::temp_directory_path() / ("mksample-" + std::to_string(::getpid()));
    fs::create_directories(staging);
    OneBasedList<QuestionRec> questions;
    // The records carry the keys and the answer; the question's text reaches the archive only as
    // drawn in its picture.
    for (const Question& q : bank.questions) {
        QuestionRec r;
        r.SOLIndex = q.sol;
        r.TopicID = q.topic;
        r.SubtopicNum = q.subtopic;
        r.Answer = q.answer;
        questions.Append(r);
    }
    Exchange::WriteTopics(staging / Exchange::TopicsFile, bank.topics);
    Exchange::WriteSubtopics(staging / Exchange::SubtopicsFile, bank.subtopics);
    Exchange::WriteQuestions(staging / Exchange::QuestionsFile, questions);
    Exchange::WriteAssessmentInfo(staging / Exchange::AssessmentInfoFile, bank.name);
    OneBasedList<fs::path> files;
    for (const char* name : {Exchange::TopicsFile, Exchange::SubtopicsFile, Exchange::QuestionsFile,
                             Exchange::AssessmentInfoFile})
        files.Append(staging / name);
    int status = 0;
    for (const Question& q : bank.questions) {
        const fs::path picture = staging / Exchange::PictureEntryName(q.sol);
        if (!EncodePicture(DrawQuestion(bank, q), picture)) {
            std::fprintf(stderr, "mksample: cannot encode the picture of \"%s\"\n", q.text.c_str());
            status = 1;
            // The first failure skips the archive, but control still reaches the removal of the
            // staging folder.
            break;
        }
        files.Append(picture);
    }
    if (status == 0) {
        NoProgress progress;
        cZip zip;
        zip.ZipFileName(fs::absolute(argv[2]));
        try {
            zip.AddFilesToZip(files, progress);
        } catch (const ZipError& e) {
            // Caught here rather than left to end the program, so that the staging folder is
            // removed after a failed archive too.
            ShowMessages(e.ToShow());
            status = 1;
        }
    }
    fs::remove_all(staging);
    if (status == 0)
        std::printf("%s: %d topics, %d subtopics, %zu questions\n", argv[2], bank.topics.UBound(),
                    bank.subtopics.UBound(), bank.questions.size());
    return status;
}
