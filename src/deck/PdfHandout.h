#pragma once
// The printable test and answer sheet of a draw, as a PDF: the chosen questions in deck order,
// numbered as on their slides ("#1", "#2", ...), each picture as large as it fits with at least
// two questions to a page (more when the pictures are flat), the topic caption beside the
// number when chosen; then the answer key ("1) ...") on pages of its own. The text is drawn with
// Qt's PDF writer (needs a QGuiApplication); each picture goes in as its own JPEG bytes.
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "deck/DeckBuilder.h"

class IProgress;

namespace PdfHandout {

struct Question {
    int Number = 0;            // as on its slide
    std::string Caption;       // the topic caption; empty when captions are not chosen
    std::string Answer;
    std::string PicturePath;
    std::int32_t PictureNum = 0;  // the question's number, for what the sheet says of its picture
};

enum class Paper { ByLocale, A4, Letter };  // ByLocale: Letter where the locale measures in inches

struct Options {
    bool IncludeKey = true;
    std::string Title;  // the document's title (the assessment's name)
    Paper PaperSize = Paper::ByLocale;
};

// The deck's questions whose Selected is set, in deck order, numbered from 1 as the slides are;
// with their topic captions when includeTopic.
std::vector<Question> ChosenQuestions(const DeckDraw::Deck& deck, bool includeTopic);

// A picture that cannot be read, one over the size limit (what() is the whole message then), or
// a PDF that cannot be made.
class HandoutError : public std::runtime_error {
public:
    HandoutError(const std::string& what, bool missingPicture, bool pictureTooLarge = false)
        : std::runtime_error(what), MissingPicture(missingPicture), PictureTooLarge(pictureTooLarge) {}
    bool MissingPicture;
    bool PictureTooLarge;
};

// Where things go, in points from the top-left corner of the page.
struct Rect {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    double Right() const { return Left + Width; }
    double Bottom() const { return Top + Height; }
};
struct Placed {
    int Question = 0;  // index into the question list
    Rect Header;       // the number and the caption
    Rect Picture;
};
struct Plan {
    double PageWidth = 0, PageHeight = 0;
    Rect Content;                              // the page inside its margins
    std::vector<std::vector<Placed>> Pages;    // the question pages
};

// The question pages for pictures of these sizes (points): each picture scaled, keeping its
// proportions, to the content width or to the height that lets two questions share a page,
// whichever is smaller; questions follow one another down the page and go on to the next page
// when the next one does not fit. headerHeights: how tall each question's number and caption
// are (a caption on several lines); missing or smaller ones take one line's height.
Plan PlanPages(const std::vector<std::pair<double, double>>& pictureSizes, double pageWidth, double pageHeight,
               const std::vector<double>& headerHeights = {});

using Sink = std::function<void(std::string_view)>;

// A sheet whose pictures are read and checked: whatever is wrong with a picture is found here,
// before anything is written. Throws HandoutError. With a progress: the first of two steps per
// question (its picture read and checked); a Cancel there throws WorkCancelled.
class Sheet {
public:
    Sheet(std::vector<Question> questions, Options options, IProgress* progress = nullptr);
    ~Sheet();
    Sheet(Sheet&&) noexcept;
    // The whole PDF through out, a piece at a time, and the plan its pages follow. Each picture is
    // read once more as its bytes go out, so memory stays bounded whatever the number of
    // questions; a picture no longer the one checked fails the sheet. With the progress: the
    // second step per question (drawn). Throws HandoutError; what out throws passes through.
    Plan Write(const Sink& out, IProgress* progress = nullptr) const;

private:
    struct Picture;
    static Picture Load(const Question& q);
    std::vector<Question> questions_;
    Options options_;
    std::vector<Picture> pictures_;
};

// The whole PDF in memory (a small sheet). Throws HandoutError. With a progress: two steps per
// question (its picture read and checked, then drawn); a Cancel there throws WorkCancelled.
std::string Render(const std::vector<Question>& questions, const Options& options, Plan* plan = nullptr,
                   IProgress* progress = nullptr);

// Renders and writes the PDF at path, which must not exist yet unless replace is set; written
// through a temporary file beside it. Throws HandoutError (nothing is left at path then);
// returns false when path exists and replace is not set.
bool Write(const std::filesystem::path& path, const std::vector<Question>& questions, const Options& options,
           bool replace);

// For the windows: the test sheet of a draw (the deck's chosen questions, with the options of the
// deck), saved in the Presentations folder under a new name made from the assessment's name and
// the time, like the decks; with a stem, named so (a deck's own name, beside it). Shows nothing:
// the file written, or why there is none (the caller shows it; no file and no failure when the
// draw chose no question). A Cancel of the progress writes nothing and throws WorkCancelled.
struct Handout {
    std::filesystem::path File;
    std::optional<UserMessage> Failed;
};
Handout CreateHandout(const DeckDraw::Deck& deck, const DeckBuilder::DeckOptions& options,
                      const std::string& stem = {}, IProgress* progress = nullptr);
// What a teacher is told when a test sheet was saved.
std::string SheetSavedMessage(const std::filesystem::path& sheet);
std::string SheetSavedTitle();

extern const char* const kMissingPictureMessage;

}  // namespace PdfHandout
