#pragma once
// Building the presentation of the chosen questions through the presentation object model.
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "deck/DeckDraw.h"
#include "deck/pptx/PresentationObjectModel.h"
#include "platform/UserMessage.h"

class IProgress;

namespace DeckBuilder {

// How a question slide is laid out.
enum class SlideLayout {
    Classic,  // caption, number and picture at the top-left corner, the picture at its own size
    Fit,      // number and caption in a band along the top, larger; the picture scaled to fill
              // the rest of the slide, centred; the answer key in columns
};

// The options of the create window that the build reads. Every option past the first two is off
// unless asked for, so a build that sets only those two gives the same deck as always.
struct DeckOptions {
    bool IncludeTopic = true;    // optTopicYes
    bool IncludeKey = true;      // optKeyYes
    bool AnswersInNotes = false; // each question's answer and topic caption in its speaker notes
    SlideLayout Layout = SlideLayout::Classic;
};

// The speaker notes of a question slide: "Answer: <answer>" and, on a second line, the caption.
std::string NotesText(const std::string& answer, const std::string& caption);

// Starts the presentation application (the "powerpoint.application" of the object model).
using ApplicationFactory = std::function<std::shared_ptr<ppt::Application>()>;
// Replaces how the application is started (tests install a recorder, the command line its own
// writer); an empty factory restores the default: a .pptx in the Presentations folder.
void SetApplicationFactory(ApplicationFactory factory);
// Hands a saved presentation to the user's presentation program (installed by the windows).
using PresentationOpener = std::function<void(const std::filesystem::path&)>;
void SetPresentationOpener(PresentationOpener opener);

// Hands a saved deck to the installed opener (as a build does by itself).
void OpenSaved(const std::filesystem::path& deck);
// While one lives, a deck that a build saves is kept back from the opener: the holder learns its
// path and opens it itself (the create window's "both", which says where deck and sheet went at once).
class HeldOpening {
public:
    HeldOpening();
    ~HeldOpening();
    HeldOpening(const HeldOpening&) = delete;
    HeldOpening& operator=(const HeldOpening&) = delete;
    const std::filesystem::path& Deck() const { return deck_; }
    void Saved(const std::filesystem::path& deck) { deck_ = deck; }

private:
    HeldOpening* outer_;
    std::filesystem::path deck_;
};

// The application of the last build.
extern std::shared_ptr<ppt::Application> PowerPointApp;

// The default application: writes a .pptx into Paths::PresentationFolder() named after
// the assessment and the time, then hands it to the opener. Throws when the folder is unusable.
std::shared_ptr<ppt::Application> NewPresentationFileApplication(const std::string& assessmentName);

// Builds the presentation of the deck's chosen questions. Shows nothing: returns the messages of
// what went wrong, in order (a build cut short, then a save that failed), for the window or tool
// that asked to show; none when the deck was built whole and saved. A deck
// cut short by a picture is still saved and handed over, after its failure was reported; a caller
// that shows the failures before the deck is opened holds the opening (HeldOpening). With a
// progress: one step per question slide; a Cancel there saves nothing and throws WorkCancelled.
UserMessages CreatePresentation(const DeckDraw::Deck& deck, const DeckOptions& options, IProgress* progress = nullptr);
// Puts the draw (the deck's chosen questions) into its assessment's history (DeckHistory): once
// for each draw that produced an output, a deck, a test sheet or both.
void RecordDraw(const DeckDraw::Deck& deck);
// What a teacher is told when a deck or a sheet cannot be saved: the disk full or not writable
// said as such; any other reason as the system gave it.
std::string SaveFailure(const std::string& what, const std::exception& error);
// The slides, on an application that has an active presentation. Why the build was cut short (a
// picture missing or too large), or nothing when it is whole; WorkCancelled when the progress was
// cancelled.
std::optional<UserMessage> BuildSlides(ppt::Application& app, const DeckDraw::Deck& deck, const DeckOptions& options,
                                       IProgress* progress = nullptr);

// The path of a question's picture as the builder asks for it.
std::string PicturePath(std::int32_t pictureNum);

extern const char* const kMissingPictureMessage;

}  // namespace DeckBuilder
