#include "deck/PdfHandout.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>
#include <QLocale>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "platform/Dialogs.h"
#include "deck/pptx/JpegInfo.h"
#include "platform/JpegProbe.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "deck/pptx/PresentationFile.h"
#include "platform/SafeFile.h"
#include "platform/Tr.h"
#include "deck/pptx/TextFit.h"
#include "store/ServerFailure.h"
#include "store/StoreConnection.h"

namespace PdfHandout {

const char* const kMissingPictureMessage = QT_TRANSLATE_NOOP(
    "PdfHandout",
    "The test sheet could not be made because one of the questions selected is missing a picture file. "
    "Please go to Manage Assessments and delete that question.");

namespace {
constexpr double kMargin = 40;         // around the page
constexpr double kHeaderHeight = 24;   // the number and caption line above a picture
constexpr double kHeaderGap = 4;       // between that line and the picture
constexpr double kQuestionGap = 18;    // between one question's picture and the next one's line
constexpr double kNumberSize = 16;
constexpr double kCaptionSize = 12;
constexpr double kKeyHeadingSize = 18;
constexpr double kKeySize = 12;
constexpr double kKeyLineGap = 4;

QFont Font(double points, bool bold) {
    QFont font;
    font.setFamilies({"Carlito", "Calibri", "Liberation Sans", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    // Without shaping no ligature glyphs ("ti", "fi") are drawn, so the text copies and searches as typed.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QPageSize::PageSizeId PaperId(Paper paper) {
    if (paper == Paper::A4) return QPageSize::A4;
    if (paper == Paper::Letter) return QPageSize::Letter;
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
}

struct Loaded {
    std::shared_ptr<const std::string> Bytes;
    double Width = 0, Height = 0;  // points
};

// The picture's bytes and its own size, or the reason it cannot go on the sheet.
Loaded Load(const Question& q) {
    const std::string& path = q.PicturePath;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw HandoutError(Tr("PdfHandout", "The picture file cannot be opened: %1")(path), true);
    auto bytes = std::make_shared<std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw HandoutError(Tr("PdfHandout", "The picture file cannot be read: %1")(path), true);
    const auto info = ReadJpegInfo(*bytes);
    const JpegProbe::Result probe = JpegProbe::ProbeBytes(*bytes);
    // A picture that is there but over the size limit is not called missing.
    if (probe.tooLarge)
        throw HandoutError(Tr("PdfHandout",
                              "The test sheet could not be made because the picture of question %1 "
                              "is too large: %2. Please go to Manage Assessments and delete that "
                              "question.")(q.PictureNum, probe.error),
                           false, true);
    if (!info || info->Width <= 0 || info->Height <= 0 || !probe.ok)
        throw HandoutError(Tr("PdfHandout", "The picture file is not a readable JPEG picture: %1")(path), true);
    return {std::move(bytes), info->WidthPoints(), info->HeightPoints()};
}

QRectF ToQt(const Rect& r) { return QRectF(r.Left, r.Top, r.Width, r.Height); }

// A text laid out in lines `width` points wide as the sheet sets every longer text, the answers
// of the key and the captions alike: broken at blanks, inside a word only where it is wider than
// a line; the lines after the first start `indent` points further right. Returns the height.
double WrapText(QTextLayout& layout, double width, double indent) {
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapping);
    layout.beginLayout();
    double height = 0;
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        const double x = l.lineNumber() == 0 ? 0 : indent;
        l.setLineWidth(width - x);
        l.setPosition(QPointF(x, height));
        height += l.height();
    }
    layout.endLayout();
    return height;
}

// The number of a question and, beside it, its caption, whole, on as many lines as it needs
// below the first (on the number's baseline), up to a quarter of the page's content; a caption
// longer than that ends its last line with an ellipsis.
class Header {
public:
    Header(const Question& q, double width, double mostHeight, QPaintDevice* device)
        : label_(QString("#%1").arg(q.Number)), number_(Font(kNumberSize, true)), caption_(Font(kCaptionSize, false)) {
        const QFontMetricsF metrics(number_, device);
        baseline_ = (kHeaderHeight + metrics.ascent() - metrics.descent()) / 2;
        height_ = kHeaderHeight;
        if (q.Caption.empty()) return;
        captionLeft_ = metrics.horizontalAdvance(label_) + 12;
        const double captionWidth = width - captionLeft_;
        layout_ = std::make_unique<QTextLayout>(QString::fromStdString(TextFit::OneLine(q.Caption)), caption_, device);
        WrapText(*layout_, captionWidth, 0);
        const double top = baseline_ - layout_->lineAt(0).ascent();
        // Whole lines only, as many as the room allows; the first is always shown.
        double bottom = top;
        for (int i = 0; i < layout_->lineCount(); ++i) {
            const QTextLine l = layout_->lineAt(i);
            if (i > 0 && top + l.y() + l.height() > mostHeight) break;
            shownLines_ = i + 1;
            bottom = top + l.y() + l.height();
        }
        if (shownLines_ < layout_->lineCount()) {
            const QTextLine last = layout_->lineAt(shownLines_ - 1);
            const QFontMetricsF captionMetrics(caption_, device);
            lastLine_ = captionMetrics.elidedText(layout_->text().mid(last.textStart()), Qt::ElideRight, captionWidth);
        }
        captionTop_ = top;
        height_ = std::max<double>(kHeaderHeight, bottom);
    }
    double Height() const { return height_; }
    void Draw(QPainter& painter, const Rect& header) const {
        painter.setFont(number_);
        painter.drawText(QPointF(header.Left, header.Top + baseline_), label_);
        if (!layout_) return;
        painter.setFont(caption_);
        const QPointF origin(header.Left + captionLeft_, header.Top + captionTop_);
        for (int i = 0; i < shownLines_; ++i) {
            const QTextLine l = layout_->lineAt(i);
            if (i + 1 == shownLines_ && !lastLine_.isEmpty()) painter.drawText(origin + QPointF(l.x(), l.y() + l.ascent()), lastLine_);
            else l.draw(&painter, origin);
        }
    }

private:
    QString label_;
    QFont number_, caption_;
    double baseline_ = 0, height_ = 0, captionLeft_ = 0, captionTop_ = 0;
    std::unique_ptr<QTextLayout> layout_;
    int shownLines_ = 0;
    QString lastLine_;  // the last line shown, cut, when the caption is longer than its room
};

// The answers one below the other, each whole on as many lines as it needs: broken at blanks,
// inside a word only where it is wider than the page, the lines after the first starting under
// its text. An answer that does not fit in the rest of a page starts the next one (one longer
// than a page goes on over the page break).
void DrawKey(QPainter& painter, QPdfWriter& writer, const std::vector<Question>& questions, const Rect& content) {
    writer.newPage();
    double y = content.Top;
    const QFont heading = Font(kKeyHeadingSize, true), line = Font(kKeySize, false);
    painter.setFont(heading);
    const QFontMetricsF headingMetrics(heading, painter.device());
    painter.drawText(QPointF(content.Left, y + headingMetrics.ascent()), Tr("PdfHandout", "Answer Key"));
    y += headingMetrics.height() + 12;
    painter.setFont(line);
    const QFontMetricsF metrics(line, painter.device());
    for (const Question& q : questions) {
        const QString label = QString("%1) ").arg(q.Number);
        const double indent = metrics.horizontalAdvance(label);
        QTextLayout layout(label + QString::fromStdString(TextFit::OneLine(q.Answer)), line, painter.device());
        const double height = WrapText(layout, content.Width, indent);
        if (y + height > content.Bottom() && y > content.Top) {
            writer.newPage();
            y = content.Top;
        }
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine l = layout.lineAt(i);
            if (y + l.height() > content.Bottom() && y > content.Top) {
                writer.newPage();
                y = content.Top;
            }
            l.draw(&painter, QPointF(content.Left, y - l.y()));
            y += l.height();
        }
        y += kKeyLineGap;
    }
}
}  // namespace

std::vector<Question> ChosenQuestions(const DeckDraw::Deck& deck, bool includeTopic) {
    std::vector<Question> out;
    for (const auto& q : deck.Questions) {
        if (!q.Selected) continue;
        Question h;
        h.Number = static_cast<int>(out.size()) + 1;
        if (includeTopic) h.Caption = deck.Caption(q);
        h.Answer = q.Answer;
        h.PicturePath = DeckBuilder::PicturePath(q.SOLIndex);
        h.PictureNum = q.SOLIndex;
        out.push_back(std::move(h));
    }
    return out;
}

Plan PlanPages(const std::vector<std::pair<double, double>>& pictureSizes, double pageWidth, double pageHeight,
               const std::vector<double>& headerHeights) {
    Plan plan;
    plan.PageWidth = pageWidth;
    plan.PageHeight = pageHeight;
    plan.Content = {kMargin, kMargin, pageWidth - 2 * kMargin, pageHeight - 2 * kMargin};
    const Rect& c = plan.Content;
    double y = c.Top;
    for (std::size_t i = 0; i < pictureSizes.size(); ++i) {
        const double header = i < headerHeights.size() ? std::max(kHeaderHeight, headerHeights[i]) : kHeaderHeight;
        // The tallest a picture may be so that two questions share every page.
        const double tallest = (c.Height - kQuestionGap) / 2 - header - kHeaderGap;
        const auto [w, h] = pictureSizes[i];
        const double scale = std::min(c.Width / w, tallest / h);
        const double pw = w * scale, ph = h * scale;
        const double block = header + kHeaderGap + ph;
        if (plan.Pages.empty() || (y + block > c.Bottom() + 1e-9 && !plan.Pages.back().empty())) {
            plan.Pages.emplace_back();
            y = c.Top;
        }
        Placed p;
        p.Question = static_cast<int>(i);
        p.Header = {c.Left, y, c.Width, header};
        p.Picture = {c.Left + (c.Width - pw) / 2, y + header + kHeaderGap, pw, ph};
        plan.Pages.back().push_back(p);
        y += block + kQuestionGap;
    }
    return plan;
}

std::string Render(const std::vector<Question>& questions, const Options& options, Plan* planOut,
                   IProgress* progress) {
    const auto steps = static_cast<std::int64_t>(2 * questions.size());
    std::int64_t done = 0;
    Progress::Step(progress, done, steps);
    std::vector<Loaded> pictures;
    std::vector<std::pair<double, double>> sizes;
    pictures.reserve(questions.size());
    for (const Question& q : questions) {
        pictures.push_back(Load(q));
        sizes.emplace_back(pictures.back().Width, pictures.back().Height);
        Progress::Step(progress, ++done, steps);
    }
    const QPageSize page(PaperId(options.PaperSize));
    // The page as the writer's media box has it: whole points.
    const QSize points = page.sizePoints();
    Plan plan;

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(page);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setResolution(72);  // one unit of the painter is one point
        writer.setTitle(QString::fromStdString(options.Title));
        writer.setCreator("Quizloom");
        // The headers measured as the writer sets them: the plan makes room for every line.
        const double contentWidth = points.width() - 2 * kMargin, contentHeight = points.height() - 2 * kMargin;
        std::vector<std::unique_ptr<Header>> headers;
        std::vector<double> headerHeights;
        for (const Question& q : questions) {
            headers.push_back(std::make_unique<Header>(q, contentWidth, contentHeight / 4, &writer));
            headerHeights.push_back(headers.back()->Height());
        }
        plan = PlanPages(sizes, points.width(), points.height(), headerHeights);
        QPainter painter;
        if (!painter.begin(&writer)) throw HandoutError(Tr("PdfHandout", "The PDF writer cannot be started."), false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (std::size_t p = 0; p < plan.Pages.size(); ++p) {
            if (p > 0) writer.newPage();
            for (const Placed& placed : plan.Pages[p]) {
                const Question& q = questions[static_cast<std::size_t>(placed.Question)];
                headers[static_cast<std::size_t>(placed.Question)]->Draw(painter, placed.Header);
                const Loaded& picture = pictures[static_cast<std::size_t>(placed.Question)];
                const QImage image = QImage::fromData(
                    reinterpret_cast<const uchar*>(picture.Bytes->data()), static_cast<int>(picture.Bytes->size()), "JPEG");
                if (image.isNull())
                    throw HandoutError(
                        Tr("PdfHandout", "The picture file is not a readable JPEG picture: %1")(q.PicturePath), true);
                painter.drawImage(ToQt(placed.Picture), image);
                Progress::Step(progress, ++done, steps);
            }
        }
        if (options.IncludeKey && !questions.empty()) DrawKey(painter, writer, questions, plan.Content);
        if (!painter.end()) throw HandoutError(Tr("PdfHandout", "The PDF could not be completed."), false);
    }
    if (planOut) *planOut = plan;
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool Write(const std::filesystem::path& path, const std::vector<Question>& questions, const Options& options, bool replace) {
    std::error_code ec;
    if (!replace && std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return false;
    const std::string bytes = Render(questions, options);
    try {
        if (!replace) return PresentationFile::WriteIfAbsent(path, bytes);
        SafeFile::WriteAtomically(path, bytes);
        return true;
    } catch (const std::system_error& e) {
        throw HandoutError(Tr("PdfHandout", "The file cannot be saved as %1: %2")(path, e.code().message()), false);
    } catch (const std::runtime_error& e) {
        throw HandoutError(e.what(), false);
    }
}

std::string SheetSavedTitle() { return Tr("PdfHandout", "Test Sheet Saved"); }

std::string SheetSavedMessage(const std::filesystem::path& sheet) {
    return Tr("PdfHandout", "The test sheet has been saved as %1.")(sheet);
}

std::filesystem::path CreateHandout(const DeckDraw::Deck& deck, const DeckBuilder::DeckOptions& options,
                                    const std::string& deckStem, bool announce, IProgress* progress) {
    try {
        const std::vector<Question> questions = ChosenQuestions(deck, options.IncludeTopic);
        if (questions.empty()) return {};
        const std::string& name = deck.AssessmentName;
        Options pdf;
        pdf.IncludeKey = options.IncludeKey;
        pdf.Title = name;
        const std::string bytes = Render(questions, pdf, nullptr, progress);
        const std::filesystem::path folder = Paths::PresentationFolder();
        PresentationFile::PrepareFolder(folder);
        const std::string stem =
            deckStem.empty() ? PresentationFile::SafeStem(name, std::chrono::system_clock::now()) : deckStem;
        // A Presentations folder that is a link into the picture folder takes no sheet.
        if (const std::string refusal = Paths::OutputRefusal(folder / (stem + ".pdf"), true); !refusal.empty())
            throw std::runtime_error(refusal);
        const auto path = PresentationFile::WriteNewWithExtension(folder, stem, ".pdf", bytes);
        if (announce) MsgBox(SheetSavedMessage(path), SheetSavedTitle());
        return path;
    } catch (const WorkCancelled&) {
        throw;
    } catch (const HandoutError& e) {
        if (e.MissingPicture)
            MsgBox(Tr::Of("PdfHandout", kMissingPictureMessage), Tr("PdfHandout", "File Missing"));
        else if (e.PictureTooLarge)
            MsgBox(e.what(), Tr("PdfHandout", "Picture Too Large"));
        else
            MsgBox(Tr("PdfHandout", "The test sheet could not be saved. %1")(e.what()), Tr("PdfHandout", "Error"));
    } catch (const StoreError& e) {
        // The bank failed while the pictures were fetched: no sheet, and no missing picture.
        MsgBox(ServerFailure::Describe(Tr("PdfHandout", "The test sheet could not be saved."), e),
               Tr("PdfHandout", "Error"));
    } catch (const std::exception& e) {
        MsgBox(DeckBuilder::SaveFailure(Tr("PdfHandout", "The test sheet could not be saved."), e),
               Tr("PdfHandout", "Error"));
    }
    return {};
}

}  // namespace PdfHandout
