#include "deck/PdfHandout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include <cerrno>
#include <chrono>
#include <memory>
#include <system_error>

#include "deck/PdfPictures.h"
#include "deck/pptx/JpegInfo.h"
#include "platform/JpegProbe.h"
#include "platform/Paths.h"
#include "platform/PictureMark.h"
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

// Sizes are in points, which equal layout units because Render sets the writer to 72 units per
// inch. The families are tried in order, with the sans-serif hint as the last resort.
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

// An explicit choice wins. By locale, only US imperial measurement gives Letter; a UK imperial
// locale gets A4 like the metric ones.
QPageSize::PageSizeId PaperId(Paper paper) {
    if (paper == Paper::A4) return QPageSize::A4;
    if (paper == Paper::Letter) return QPageSize::Letter;
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
}

// All of a picture file's bytes (a link is followed, as the deck does), or why not.
std::string ReadPicture(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw HandoutError(Tr("PdfHandout", "The picture file cannot be opened: %1")(path), true);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw HandoutError(Tr("PdfHandout", "The picture file cannot be read: %1")(path), true);
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (true) {
        if (done == bytes.size()) bytes.resize(done + 65536);  // grown since the size was read
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw HandoutError(Tr("PdfHandout", "The picture file cannot be read: %1")(path), true);
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

std::uint32_t Crc(std::string_view bytes) { return PictureMark::Of(bytes).crc; }

// A picture that is no longer the one checked when its bytes go on the sheet.
HandoutError PictureChanged(const std::string& path) {
    return HandoutError(Tr("PdfHandout", "The picture file changed while the test sheet was made: %1")(path), false);
}

// A new file of the writer's own (created here, never over anything), written a piece at a time.
class NewFile {
public:
    explicit NewFile(const std::filesystem::path& path) : path_(path) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd_ < 0) Fail(errno);
    }
    ~NewFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    void Write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) Fail(errno);
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    void Close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) Fail(errno);
    }

private:
    [[noreturn]] void Fail(int error) const {
        throw std::system_error(error, std::generic_category(), Tr("PresentationFile", "The file cannot be saved as %1")(path_));
    }
    std::filesystem::path path_;
    int fd_ = -1;
};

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

struct Sheet::Picture {
    double Width = 0, Height = 0;  // points
    JpegProbe::Result Checked;
    std::uint64_t Size = 0;
    std::uint32_t Crc = 0;  // of the bytes checked, to know them again when they are written
    int StandIn = -1;       // the index of its stand-in when it goes in as it is; else drawn as pixels
};

// The picture's own size, what libjpeg reads of it, or the reason it cannot go on the sheet.
Sheet::Picture Sheet::Load(const Question& q) {
    const std::string bytes = ReadPicture(q.PicturePath);
    const auto info = ReadJpegInfo(bytes);
    Picture p;
    const PictureMark::Mark mark = PictureMark::Of(bytes);
    p.Checked = JpegProbe::CheckForUse(q.PicturePath, bytes, mark);
    // A picture that is there but over the size limit is not called missing.
    if (p.Checked.tooLarge)
        throw HandoutError(Tr("PdfHandout",
                              "The test sheet could not be made because the picture of question %1 "
                              "is too large: %2. Please go to Manage Assessments and delete that "
                              "question.")(q.PictureNum, p.Checked.error),
                           false, true);
    if (!info || info->Width <= 0 || info->Height <= 0 || !p.Checked.ok)
        throw HandoutError(Tr("PdfHandout", "The picture file is not a readable JPEG picture: %1")(q.PicturePath), true);
    p.Width = info->WidthPoints();
    p.Height = info->HeightPoints();
    p.Size = mark.size;
    p.Crc = mark.crc;
    return p;
}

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

Sheet::Sheet(std::vector<Question> questions, Options options, IProgress* progress)
    : questions_(std::move(questions)), options_(std::move(options)) {
    const auto steps = static_cast<std::int64_t>(2 * questions_.size());
    std::int64_t done = 0;
    Progress::Step(progress, done, steps);
    pictures_.reserve(questions_.size());
    int standIns = 0;
    for (const Question& q : questions_) {
        Picture& p = pictures_.emplace_back(Load(q));
        if (PdfPictures::CanEmbed(p.Checked)) p.StandIn = standIns++;
        Progress::Step(progress, ++done, steps);
    }
}

Sheet::~Sheet() = default;
Sheet::Sheet(Sheet&&) noexcept = default;

Plan Sheet::Write(const Sink& out, IProgress* progress) const {
    const auto steps = static_cast<std::int64_t>(2 * questions_.size());
    std::int64_t done = static_cast<std::int64_t>(questions_.size());
    std::vector<std::pair<double, double>> sizes;
    for (const Picture& p : pictures_) sizes.emplace_back(p.Width, p.Height);
    const QPageSize page(PaperId(options_.PaperSize));
    // The page as the writer's media box has it: whole points.
    const QSize points = page.sizePoints();
    Plan plan;

    // The text, with a one-bit stand-in where each picture that goes in as it is will be.
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(page);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setResolution(72);  // one unit of the painter is one point
        writer.setTitle(QString::fromStdString(options_.Title));
        writer.setCreator("Quizloom");
        // The headers measured as the writer sets them: the plan makes room for every line. Only
        // their heights are kept (a header is laid out again where it is drawn), so that memory
        // does not grow with a layout per question.
        const double contentWidth = points.width() - 2 * kMargin, contentHeight = points.height() - 2 * kMargin;
        std::vector<double> headerHeights;
        for (const Question& q : questions_) headerHeights.push_back(Header(q, contentWidth, contentHeight / 4, &writer).Height());
        plan = PlanPages(sizes, points.width(), points.height(), headerHeights);
        QPainter painter;
        if (!painter.begin(&writer)) throw HandoutError(Tr("PdfHandout", "The PDF writer cannot be started."), false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The stand-ins stay one bit a pixel, so they are told apart from pictures drawn as pixels.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        for (std::size_t p = 0; p < plan.Pages.size(); ++p) {
            if (p > 0) writer.newPage();
            for (const Placed& placed : plan.Pages[p]) {
                const Question& q = questions_[static_cast<std::size_t>(placed.Question)];
                Header(q, contentWidth, contentHeight / 4, &writer).Draw(painter, placed.Header);
                const Picture& picture = pictures_[static_cast<std::size_t>(placed.Question)];
                if (picture.StandIn >= 0) {
                    const auto [w, h] = PdfPictures::StandInSize(static_cast<std::size_t>(picture.StandIn));
                    QImage standIn(w, h, QImage::Format_Mono);
                    standIn.fill(1);
                    painter.drawImage(ToQt(placed.Picture), standIn);
                } else {
                    // A picture a PDF reader need not take as it is (arithmetic codes): drawn as pixels.
                    const std::string bytes = ReadPicture(q.PicturePath);
                    if (Crc(bytes) != picture.Crc) throw PictureChanged(q.PicturePath);
                    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                                          static_cast<int>(bytes.size()), "JPEG");
                    if (image.isNull())
                        throw HandoutError(
                            Tr("PdfHandout", "The picture file is not a readable JPEG picture: %1")(q.PicturePath), true);
                    painter.drawImage(ToQt(placed.Picture), image.convertToFormat(QImage::Format_RGB32));
                }
                Progress::Step(progress, ++done, steps);
            }
        }
        if (options_.IncludeKey && !questions_.empty()) DrawKey(painter, writer, questions_, plan.Content);
        if (!painter.end()) throw HandoutError(Tr("PdfHandout", "The PDF could not be completed."), false);
    }

    // Then the pictures' own bytes, one file at a time.
    std::vector<PdfPictures::Picture> embedded;
    std::vector<std::size_t> questionOf;
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        const Picture& p = pictures_[i];
        if (p.StandIn < 0) continue;
        embedded.push_back({p.Checked.width, p.Checked.height, p.Checked.colours, p.Size});
        questionOf.push_back(i);
    }
    const auto bytesOf = [&](std::size_t i, const PdfPictures::Sink& to) {
        const std::size_t question = questionOf[i];
        const std::string& path = questions_[question].PicturePath;
        const std::string bytes = ReadPicture(path);
        if (bytes.size() != pictures_[question].Size || Crc(bytes) != pictures_[question].Crc) throw PictureChanged(path);
        to(bytes);
    };
    try {
        PdfPictures::WriteWithPictures(std::string_view(document.constData(), static_cast<std::size_t>(document.size())),
                                       embedded, bytesOf, out);
    } catch (const PdfPictures::Unamendable&) {
        throw HandoutError(Tr("PdfHandout", "The PDF could not be completed."), false);
    }
    return plan;
}

std::string Render(const std::vector<Question>& questions, const Options& options, Plan* planOut,
                   IProgress* progress) {
    const Sheet sheet(questions, options, progress);
    std::string bytes;
    const Plan plan = sheet.Write([&bytes](std::string_view piece) { bytes.append(piece); }, progress);
    if (planOut) *planOut = plan;
    return bytes;
}

bool Write(const std::filesystem::path& path, const std::vector<Question>& questions, const Options& options, bool replace) {
    std::error_code ec;
    if (!replace && std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return false;
    const Sheet sheet(questions, options);
    try {
        if (!replace)
            return PresentationFile::WriteIfAbsentBy(path, [&sheet](SafeFile::Staged& staged) {
                sheet.Write([&staged](std::string_view piece) { staged.Write(piece); });
            });
        SafeFile::Staged staged(path);
        sheet.Write([&staged](std::string_view piece) { staged.Write(piece); });
        staged.Commit();
        return true;
    } catch (const HandoutError&) {
        throw;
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

Handout CreateHandout(const DeckDraw::Deck& deck, const DeckBuilder::DeckOptions& options, const std::string& deckStem,
                      IProgress* progress) {
    try {
        const std::vector<Question> questions = ChosenQuestions(deck, options.IncludeTopic);
        if (questions.empty()) return {};
        const std::string& name = deck.AssessmentName;
        Options pdf;
        pdf.IncludeKey = options.IncludeKey;
        pdf.Title = name;
        const Sheet sheet(questions, pdf, progress);
        const std::filesystem::path folder = Paths::PresentationFolder();
        PresentationFile::PrepareFolder(folder);
        const std::string stem =
            deckStem.empty() ? PresentationFile::SafeStem(name, std::chrono::system_clock::now()) : deckStem;
        // A Presentations folder that is a link into the picture folder takes no sheet.
        if (const std::string refusal = Paths::OutputRefusal(folder / (stem + ".pdf"), true); !refusal.empty())
            throw std::runtime_error(refusal);
        const auto path = PresentationFile::WriteNewBy(folder, stem, ".pdf", [&](const std::filesystem::path& temp) {
            NewFile file(temp);
            sheet.Write([&file](std::string_view piece) { file.Write(piece); }, progress);
            file.Close();
        });
        return {path, std::nullopt};
    } catch (const WorkCancelled&) {
        throw;
    } catch (const HandoutError& e) {
        if (e.MissingPicture)
            return {{}, UserMessage{Tr::Of("PdfHandout", kMissingPictureMessage), Tr("PdfHandout", "File Missing")}};
        if (e.PictureTooLarge) return {{}, UserMessage{e.what(), Tr("PdfHandout", "Picture Too Large")}};
        return {{},
                UserMessage{Tr("PdfHandout", "The test sheet could not be saved. %1")(e.what()), Tr("PdfHandout", "Error")}};
    } catch (const StoreError& e) {
        // The bank failed while the pictures were fetched: no sheet, and no missing picture.
        return {{}, UserMessage{ServerFailure::Describe(Tr("PdfHandout", "The test sheet could not be saved."), e),
                                Tr("PdfHandout", "Error")}};
    } catch (const std::exception& e) {
        return {{}, UserMessage{DeckBuilder::SaveFailure(Tr("PdfHandout", "The test sheet could not be saved."), e),
                                Tr("PdfHandout", "Error")}};
    }
}

}  // namespace PdfHandout
