#include "capture/QuestionSave.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "store/BankWrites.h"
#include "store/PictureStore.h"
#include "capture/QuestionPicture.h"
#include "platform/JpegProbe.h"
#include "store/StoreConnection.h"

namespace fs = std::filesystem;

namespace {

SaveStepHook stepHook;

void Reached(SaveStep step) {
    if (stepHook) stepHook(step);
}

// A staging name that is removed again unless the picture was put in place.
struct StagedPicture {
    fs::path path;
    bool placed = false;
    ~StagedPicture() {
        std::error_code ec;
        if (!path.empty() && !placed) fs::remove(path, ec);
    }
};

}  // namespace

void SetSaveStepHook(SaveStepHook hook) { stepHook = std::move(hook); }

std::int32_t SaveNewQuestion(const NewQuestion& q, const QImage& picture) {
    // The limit every reader of pictures keeps; checked before anything is written.
    if (JpegProbe::TooLarge(picture.width(), picture.height()))
        throw PictureWriteError("the picture is too large: " + JpegProbe::TooLargeReason(picture.width(), picture.height()));
    // Until the commit the row is the transaction's own: a program that dies before it leaves
    // nothing visible, and the store rolls the row back. On a server the picture's row is part
    // of the same transaction, so the two are committed together or not at all.
    StoreConnection::Transaction transaction(Store());
    const std::int32_t solIndex = BankWrites::AddQuestion({q.TopicID, q.SubtopicNum, q.AssessmentNum, q.Answer});
    Reached(SaveStep::RowInserted);

    // The key is the insert's own. On the program folder's store the insert holds the file's write
    // lock, so the newest question listed is ours unless the store handed out keys out of order:
    // then the picture's name would not be the row's, and nothing is saved. On a server other
    // teachers' questions may be newer than ours at any moment, so the listing proves nothing there.
    if (!StoreOnServer() && BankWrites::NewestQuestionKey(q.AssessmentNum) != solIndex)
        throw std::runtime_error("the newest question is not the one just inserted");

    PictureStore& pictures = Pictures();
    StagedPicture staged;
    staged.path = pictures.StagingName(solIndex);
    WriteQuestionPicture(picture, staged.path);
    Reached(SaveStep::PictureStaged);
    // Our own encoder's picture decodes whole: marked so, the slides need not decode it again.
    const std::optional<PictureMark::Mark> mark = PictureMark::OfFile(staged.path);

    pictures.Place(solIndex, staged.path);
    staged.placed = true;
    if (mark) pictures.NoteChecked(solIndex, *mark);
    Reached(SaveStep::PictureInPlace);

    Reached(SaveStep::BeforeCommit);
    transaction.Commit();
    Reached(SaveStep::Committed);
    return solIndex;
}
