#include "deck/DeckBuilder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "store/DeckHistory.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/SafeFile.h"
#include "store/PictureStore.h"
#include "store/ServerFailure.h"
#include "store/StoreConnection.h"
#include "deck/pptx/PptxApplication.h"
#include "deck/pptx/PptxWriter.h"
#include "deck/pptx/PresentationFile.h"
#include "deck/pptx/FitGeometry.h"
#include "deck/pptx/TextFit.h"
#include "platform/Tr.h"

using namespace ppt;

namespace DeckBuilder {

const char* const kMissingPictureMessage = QT_TRANSLATE_NOOP(
    "DeckBuilder",
    "The creation of the powerpoint has been aborted because one of the questions selected is missing a "
    "picture file. Please go to Manage Assessments and delete that questions.");

std::shared_ptr<ppt::Application> PowerPointApp;

namespace {
ApplicationFactory& Factory() {
    static ApplicationFactory factory;
    return factory;
}
PresentationOpener& Opener() {
    static PresentationOpener opener;
    return opener;
}

Slide& AddSlide(Application& app) {
    Slides& slides = app.ActivePresentation().GetSlides();
    Slide& slide = slides.Add(slides.Count() + 1, ppLayoutBlank);
    slide.Select();
    return slide;
}

// What a screen reader says of a question slide and of its picture: the question's number, and
// its topic when the slide shows it; never its answer. The titles of the key slides differ from
// one another, so that each can be told apart in a list of the slides.
std::string SpokenCaption(const std::string* caption) {
    if (!caption) return {};
    std::string spoken = TextFit::OneLine(*caption);
    spoken.erase(0, spoken.find_first_not_of(' '));
    spoken.erase(spoken.find_last_not_of(' ') + 1);
    return spoken;
}
std::string QuestionTitle(int q, const std::string* caption) {
    const std::string topic = SpokenCaption(caption);
    return topic.empty() ? Tr("DeckBuilder", "Question %1")(q) : Tr("DeckBuilder", "Question %1: %2")(q, topic);
}
std::string PictureDescription(int q, const std::string* caption) {
    const std::string topic = SpokenCaption(caption);
    return topic.empty() ? Tr("DeckBuilder", "Picture of question %1")(q)
                         : Tr("DeckBuilder", "Picture of question %1 (%2)")(q, topic);
}
std::string KeyTitle(int keySlide) {
    return keySlide == 1 ? Tr("DeckBuilder", "Answer Key") : Tr("DeckBuilder", "Answer Key (%1)")(keySlide);
}

// The next slide of the answer key, with its title.
void AddKeySlide(Application& app, int& keySlides) { AddSlide(app).SetTitle(KeyTitle(++keySlides)); }

void AddTextbox(Application& app, float left, float top, float width, float height) {
    app.SelectionShapes().AddTextbox(msoTextOrientationHorizontal, left, top, width, height);
}

void SetShapeText(Application& app, int shape, const std::string& text) {
    app.SelectionShapes().Item(shape).SetText(text);
}

// The slide, in points (the presentation is 16:9 at 960 x 540), and the space a text box
// keeps between its edges and its text (PowerPoint's default inset of 0.1 inch).
constexpr float kSlideWidth = 960;
constexpr float kSlideHeight = 540;
constexpr float kTextInset = 7.2f;
// The answer key's lines are 20 points apart. At 15 points even the font's tallest glyphs
// (1.3 em from its lowest descent to its highest accent) stay within that step, so no line
// touches the next; the default 18 points would overlap by 3.
constexpr float kKeyFontSize = 15;

// Sets the text of a box that starts at the slide's left edge as one line that never wraps onto
// the line below and never runs past the slide's right edge: shrunk, or cut, when too wide.
void SetOneLineText(Application& app, int shape, const std::string& text, float fontSize = 0,
                    float boxWidth = kSlideWidth) {
    const float size = fontSize > 0 ? fontSize : TextFit::kDefaultFontSize;
    const TextFit::Fitted fitted = TextFit::FitOneLine(TextFit::OneLine(text), boxWidth - 2 * kTextInset, size);
    SetShapeText(app, shape, fitted.Text);
    Shape& box = app.SelectionShapes().Item(shape);
    box.SetWordWrap(msoFalse);
    if (fitted.FontSize > 0) box.SetFontSize(fitted.FontSize);
    else if (fontSize > 0) box.SetFontSize(fontSize);
}

// The classic slide's caption box starts at the slide's top-left corner, the number box 40 points
// below it. A caption too wide for one line at the default 18 points is first set a little
// smaller, then goes onto a second line, 4/3 of the size below the first as in the answer key:
// at 15 points the second line's tallest glyphs (1.3 em, from the box's top inset) still end
// above the number's. What two such lines cannot hold is cut.
constexpr float kClassicCaptionTwoLineSize = 15;

// A caption of the classic slide as its lines: the first in the caption box, the others below.
TextFit::FittedLines ClassicCaption(const std::string& caption) {
    return TextFit::FitLines(TextFit::OneLine(caption), kSlideWidth - 2 * kTextInset, TextFit::kDefaultFontSize,
                             kClassicCaptionTwoLineSize, kClassicCaptionTwoLineSize, 2);
}

// A picture keeps its own size when it fits between its top-left corner and the slide's right
// and bottom edges; a larger one is scaled down, keeping its proportions, until it fits.
void ScalePicture(Application& app, int shape, float left, float top) {
    Shape& picture = app.SelectionShapes().Item(shape);
    const double width = picture.Width(), height = picture.Height();
    double factor = 1;
    if (width > 0 && height > 0) factor = std::min({1.0, (kSlideWidth - left) / width, (kSlideHeight - top) / height});
    float f = static_cast<float>(factor);
    // The float factor must not round up past the edge.
    while (f > 0 && (double(f) * width > kSlideWidth - left || double(f) * height > kSlideHeight - top))
        f = std::nextafter(f, 0.0f);
    app.SelectionShapes().Item(shape).ScaleHeight(f, msoTrue, msoScaleFromTopLeft);
    app.SelectionShapes().Item(shape).ScaleWidth(f, msoTrue, msoScaleFromTopLeft);
}

// One line of a caption or of the answer key: a box that never wraps, at the given size (0: the
// default size).
void AddLine(Application& app, int shape, const FitGeometry::Area& box, const std::string& text, float fontSize) {
    AddTextbox(app, box.Left, box.Top, box.Width, box.Height);
    SetShapeText(app, shape, text);
    Shape& added = app.SelectionShapes().Item(shape);
    added.SetWordWrap(msoFalse);
    if (fontSize > 0) added.SetFontSize(fontSize);
}

// An answer of the key as it is shown, whole and at the key's size: "a) answer" on one line of
// `width` points when it fits, else on as many lines as it needs. Every line is a box of its own
// that does not wrap, so that every viewer shows the lines we measured, one step apart; the
// lines after the first start under the answer's text.
struct KeyAnswer {
    std::vector<std::string> Lines;
    float Indent = 0;  // of the lines after the first
};
KeyAnswer ShowAnswer(int a, const std::string& answer, float width, float fontSize) {
    const std::string label = std::to_string(a) + ") ";
    KeyAnswer shown;
    shown.Indent = static_cast<float>(TextFit::NaturalWidth(label, fontSize));
    shown.Lines = TextFit::WrapLines(label + TextFit::OneLine(answer), width - 2 * kTextInset, fontSize, shown.Indent);
    return shown;
}

// Lines 20 points apart: the heading and 25 lines on the first key slide, 25 on every further
// one. After a slide's last line comes a new slide, as after every 25th answer when each answer
// is one line; an answer that does not fit in the rest of a slide starts the next one.
void AddAnswerKey(Application& app, const DeckDraw::Deck& deck) {
    constexpr int kLinesPerSlide = 25;
    int keySlides = 0;
    AddKeySlide(app, keySlides);
    AddTextbox(app, 0, 0, 300, 100);
    SetShapeText(app, 1, Tr("DeckBuilder", "Answer Key"));
    app.SelectionShapes().Item(1).SetFontSize(kKeyFontSize);
    int a = 0;
    int line = 1;
    int last = kLinesPerSlide + 1;
    for (const auto& q : deck.Questions) {
        if (!q.Selected) continue;
        const KeyAnswer shown = ShowAnswer(++a, q.Answer, kSlideWidth, kKeyFontSize);
        const int count = static_cast<int>(shown.Lines.size());
        if (line + count > last && count <= kLinesPerSlide) {
            AddKeySlide(app, keySlides);
            line = 0;
            last = kLinesPerSlide;
        }
        for (int i = 0; i < count; ++i) {
            ++line;
            const FitGeometry::Area box{i == 0 ? 0 : shown.Indent, static_cast<float>((line - 1) * 20), 100, 100};
            AddLine(app, line, box, shown.Lines[static_cast<std::size_t>(i)], kKeyFontSize);
            if (line == last) {
                AddKeySlide(app, keySlides);
                line = 0;
                last = kLinesPerSlide;
            }
        }
    }
}

// Scales a picture, keeping its proportions, to the largest size that fits the area, and centres
// it there.
void FitPicture(Application& app, int shape, const FitGeometry::Area& area) {
    Shape& picture = app.SelectionShapes().Item(shape);
    const double width = picture.Width(), height = picture.Height();
    if (!(width > 0 && height > 0)) return;
    float f = static_cast<float>(std::min(area.Width / width, area.Height / height));
    while (f > 0 && (double(f) * width > area.Width || double(f) * height > area.Height)) f = std::nextafter(f, 0.0f);
    app.SelectionShapes().Item(shape).ScaleHeight(f, msoTrue, msoScaleFromTopLeft);
    app.SelectionShapes().Item(shape).ScaleWidth(f, msoTrue, msoScaleFromTopLeft);
    // Centred, but never a fraction past the area's edges however the float sums round.
    const float left = std::max(area.Left, static_cast<float>(area.Left + (area.Width - double(f) * width) / 2));
    const float top = std::max(area.Top, static_cast<float>(area.Top + (area.Height - double(f) * height) / 2));
    app.SelectionShapes().Item(shape).SetLeft(left);
    app.SelectionShapes().Item(shape).SetTop(top);
}

// A question slide of the fit layout: caption (when chosen), number, picture, in that order as
// on a classic slide, so the shapes keep their positions in the slide's shape order.
Slide& AddFitQuestionSlide(Application& app, const std::string& picturePath, const std::string* caption, int q,
                           int lastNumber, bool& trapArmed) {
    Slide& slide = AddSlide(app);
    slide.SetTitle(QuestionTitle(q, caption));
    const FitGeometry::Band band = FitGeometry::QuestionBand(lastNumber);
    int k = 0;  // the caption's lines, before the number in the shape order
    FitGeometry::Caption shown;
    if (caption) {
        shown = FitGeometry::FitCaption(*caption, band);
        for (const std::string& line : shown.Lines) {
            AddLine(app, k + 1, shown.Line(static_cast<std::size_t>(k)), line, shown.FontSize);
            ++k;
        }
    }
    AddTextbox(app, band.Number.Left, band.Number.Top, band.Number.Width, band.Number.Height);
    trapArmed = true;
    const FitGeometry::Area free = FitGeometry::PictureArea(caption ? &shown : nullptr);
    app.SelectionShapes().AddPicture(picturePath, msoFalse, msoTrue, free.Left, free.Top, -1, -1);
    SetOneLineText(app, k + 1, "#" + std::to_string(q), FitGeometry::kNumberFontSize, band.Number.Width);
    FitPicture(app, k + 2, free);
    app.SelectionShapes().Item(k + 2).SetAlternativeText(PictureDescription(q, caption));
    return slide;
}

// The answer key of the fit layout: the heading, then the answers down the columns and across,
// as many columns and as large a size as the longest answer allows; a further slide only when
// answers remain. An answer too long for its column goes on in further rows of it; it starts the
// next column when it does not fit in the rest of this one (unless it is longer than a column).
void AddFitAnswerKey(Application& app, const DeckDraw::Deck& deck) {
    std::vector<std::string> lines;
    std::vector<const std::string*> answers;
    for (const auto& q : deck.Questions)
        if (q.Selected) {
            lines.push_back(std::to_string(lines.size() + 1) + ") " + TextFit::OneLine(q.Answer));
            answers.push_back(&q.Answer);
        }
    const FitGeometry::KeyLayout key = FitGeometry::ChooseKeyLayout(lines);
    int keySlides = 0;
    AddKeySlide(app, keySlides);
    AddTextbox(app, key.Heading.Left, key.Heading.Top, key.Heading.Width, key.Heading.Height);
    SetOneLineText(app, 1, Tr("DeckBuilder", "Answer Key"), FitGeometry::kKeyHeadingFontSize, key.Heading.Width);
    int shape = 1;
    int cell = 0;  // on this slide
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const KeyAnswer shown = ShowAnswer(static_cast<int>(i) + 1, *answers[i], key.ColumnWidth, key.FontSize);
        const int count = static_cast<int>(shown.Lines.size());
        const int row = cell % key.Rows;
        if (row > 0 && row + count > key.Rows && count <= key.Rows) cell += key.Rows - row;
        for (int l = 0; l < count; ++l) {
            if (cell == key.PerSlide()) {
                AddKeySlide(app, keySlides);
                shape = 0;
                cell = 0;
            }
            FitGeometry::Area box = key.Box(cell++);
            if (l > 0) {
                box.Left += shown.Indent;
                box.Width -= shown.Indent;
            }
            AddLine(app, ++shape, box, shown.Lines[static_cast<std::size_t>(l)], key.FontSize);
        }
    }
}

// Saves and hands over what was built; why not, when it cannot.
void Finish(const std::shared_ptr<Application>& app, UserMessages& failures) {
    if (!app) return;
    try {
        app->BuildFinished();
    } catch (const std::exception& e) {
        failures.push_back(
            {SaveFailure(Tr("DeckBuilder", "The presentation could not be saved."), e), Tr("DeckBuilder", "Error")});
    }
}
}  // namespace

std::string SaveFailure(const std::string& what, const std::exception& error) {
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    if (system && SafeFile::IsWriteError(system->code()))
        return what + " " + Tr::Of("SafeFile", SafeFile::kCannotWriteReason).S();
    return what + " " + error.what();
}

void RecordDraw(const DeckDraw::Deck& deck) {
    std::vector<std::int32_t> keys;
    for (const auto& q : deck.Questions)
        if (q.Selected) keys.push_back(q.SOLIndex);
    DeckHistory::RecordDeck(deck.AssessmentNum, keys);
}

void SetApplicationFactory(ApplicationFactory factory) { Factory() = std::move(factory); }
void SetPresentationOpener(PresentationOpener opener) { Opener() = std::move(opener); }

namespace {
HeldOpening*& Held() {
    static HeldOpening* held = nullptr;
    return held;
}
}  // namespace

HeldOpening::HeldOpening() : outer_(Held()) { Held() = this; }
HeldOpening::~HeldOpening() { Held() = outer_; }

void OpenSaved(const std::filesystem::path& deck) {
    if (Opener()) Opener()(deck);
}

namespace {
// Pictures of a server's bank, fetched one at a time into files of this run's own; the files of
// one build are removed when the next build starts, the folder when the program ends.
PictureScratch& FetchedPictures() {
    static PictureScratch scratch;
    return scratch;
}
}  // namespace

std::string PicturePath(std::int32_t pictureNum) {
    std::filesystem::path found;
    try {
        found = FetchedPictures().Fetch(pictureNum);
    } catch (const StoreError&) {
        throw;  // the server failed: the picture may well be there
    } catch (const std::exception&) {
        found.clear();  // unreadable counts as missing: the slide builder reports it so
    }
    if (found.empty()) found = Paths::PictureFolder() / (std::to_string(pictureNum) + ".JPG");
    return found.string();
}

std::shared_ptr<ppt::Application> NewPresentationFileApplication(const std::string& assessmentName) {
    const std::filesystem::path folder = Paths::PresentationFolder();
    PresentationFile::PrepareFolder(folder);
    const std::string stem = PresentationFile::SafeStem(assessmentName, std::chrono::system_clock::now());
    // A Presentations folder that is a link into the picture folder takes no deck.
    if (const std::string refusal = Paths::OutputRefusal(folder / (stem + ".pptx"), true); !refusal.empty())
        throw std::runtime_error(refusal);
    return std::make_shared<PptxApplication>([folder, stem, assessmentName](const PresentationDocument& doc) {
        PresentationDocument titled = doc;
        titled.Title = assessmentName;
        const auto path = PresentationFile::WriteNewBy(
            folder, stem, ".pptx", [&titled](const std::filesystem::path& temp) { Pptx::WritePackageFile(titled, temp); });
        if (Held()) Held()->Saved(path);
        else OpenSaved(path);
    });
}

std::string NotesText(const std::string& answer, const std::string& caption) {
    std::string text = Tr("DeckBuilder", "Answer: %1")(answer);
    if (!caption.empty()) text += "\n" + caption;
    return text;
}

namespace {
// A picture that is there but over the size limit is not called missing.
std::string PictureTooLargeMessage(std::int32_t pictureNum, const std::string& howLarge) {
    return Tr("DeckBuilder",
              "The creation of the powerpoint has been aborted because the picture of question %1 "
              "is too large: %2. Please go to Manage Assessments and delete that question.")(pictureNum, howLarge);
}
}  // namespace

std::optional<UserMessage> BuildSlides(Application& app, const DeckDraw::Deck& deck, const DeckOptions& options,
                                       IProgress* progress) {
    FetchedPictures().Clear();
    bool trapArmed = false;
    std::int32_t pictureNum = 0;  // the picture of the slide being built
    try {
        int q = 0;
        int chosen = 0;
        for (const auto& question : deck.Questions) chosen += question.Selected ? 1 : 0;
        Progress::Step(progress, 0, chosen);
        for (const auto& question : deck.Questions) {
            if (!question.Selected) continue;
            if (q > 0) Progress::Step(progress, q, chosen);  // the slide before is done
            ++q;
            pictureNum = question.SOLIndex;
            const std::string path = PicturePath(question.SOLIndex);
            if (options.Layout == SlideLayout::Fit) {
                const std::string caption = deck.Caption(question);
                Slide& slide = AddFitQuestionSlide(app, path, options.IncludeTopic ? &caption : nullptr, q, chosen, trapArmed);
                if (options.AnswersInNotes) slide.SetNotesText(NotesText(question.Answer, caption));
                continue;
            }
            Slide& slide = AddSlide(app);
            const std::string caption = deck.Caption(question);
            slide.SetTitle(QuestionTitle(q, options.IncludeTopic ? &caption : nullptr));
            int k = 0;  // 1 with a caption: it moves the number and the picture down
            int lines = 0;  // the caption's lines, before the number in the shape order
            if (options.IncludeTopic) {
                const TextFit::FittedLines shown = ClassicCaption(caption);
                const float size = shown.FontSize == TextFit::kDefaultFontSize ? 0 : shown.FontSize;
                for (const std::string& line : shown.Lines) {
                    const float top = static_cast<float>(lines) * shown.FontSize * 4 / 3;
                    AddLine(app, lines + 1, {0, top, 1000, 100}, line, size);
                    ++lines;
                }
                k = 1;
            }
            AddTextbox(app, 0, static_cast<float>(40 * k), 100, 100);
            trapArmed = true;
            const float pictureTop = static_cast<float>(50 + 20 * k);
            app.SelectionShapes().AddPicture(path, msoFalse, msoTrue, 2, pictureTop, -1, -1);
            SetShapeText(app, lines + 1, "#" + std::to_string(q));
            ScalePicture(app, lines + 2, 2, pictureTop);
            app.SelectionShapes().Item(lines + 2).SetAlternativeText(
                PictureDescription(q, options.IncludeTopic ? &caption : nullptr));
            if (options.AnswersInNotes) slide.SetNotesText(NotesText(question.Answer, caption));
        }
        if (q > 0) Progress::Step(progress, q, chosen);
        if (options.IncludeKey) {
            if (options.Layout == SlideLayout::Fit) AddFitAnswerKey(app, deck);
            else AddAnswerKey(app, deck);
        }
        app.ActivePresentation().GetSlides().Item(1).Select();
        return std::nullopt;
    } catch (const WorkCancelled&) {
        throw;
    } catch (const StoreError&) {
        throw;  // not a missing picture: the caller says what failed
    } catch (const PictureTooLargeError& e) {
        return UserMessage{PictureTooLargeMessage(pictureNum, e.what()), Tr("DeckBuilder", "Picture Too Large")};
    } catch (const std::exception&) {
        if (!trapArmed) throw;
        return UserMessage{Tr::Of("DeckBuilder", kMissingPictureMessage), Tr("DeckBuilder", "File Missing")};
    }
}

UserMessages CreatePresentation(const DeckDraw::Deck& deck, const DeckOptions& options, IProgress* progress) {
    std::shared_ptr<Application> app;
    UserMessages failures;
    try {
        app = Factory() ? Factory()() : NewPresentationFileApplication(deck.AssessmentName);
        PowerPointApp = app;
        app->PresentationsAdd(msoTrue);
        app->SetVisible(msoTrue);
        if (auto cutShort = BuildSlides(*app, deck, options, progress)) failures.push_back(std::move(*cutShort));
    } catch (const WorkCancelled&) {
        // Nothing was saved yet, and nothing is: the slides so far go with the application.
        FetchedPictures().Clear();
        throw;
    } catch (const StoreError& e) {
        // The bank failed under the draw: nothing of it is saved.
        FetchedPictures().Clear();
        return {{ServerFailure::Describe(Tr("DeckBuilder", "The presentation could not be created."), e),
                 Tr("DeckBuilder", "Error")}};
    } catch (const std::system_error& e) {
        // A Presentations folder that cannot take the deck is said as a save that failed.
        failures.push_back({SafeFile::IsWriteError(e.code())
                                ? SaveFailure(Tr("DeckBuilder", "The presentation could not be saved."), e)
                                : Tr("DeckBuilder", "The presentation could not be created. %1")(e.what()).S(),
                            Tr("DeckBuilder", "Error")});
    } catch (const std::exception& e) {
        failures.push_back(
            {Tr("DeckBuilder", "The presentation could not be created. %1")(e.what()), Tr("DeckBuilder", "Error")});
    }
    Finish(app, failures);
    FetchedPictures().Clear();
    return failures;
}

}  // namespace DeckBuilder
