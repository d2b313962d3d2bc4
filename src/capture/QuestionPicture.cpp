#include "QuestionPicture.h"

#include "PictureBridge.h"
#include "cImage.h"
#include "cJpeg.h"
#include "Paths.h"
#include "SafeFile.h"
#include "Statements.h"
#include "StoreConnection.h"

namespace fs = std::filesystem;

namespace {

SaveStepHook stepHook;

void Reached(SaveStep step) {
    if (stepHook) stepHook(step);
}

// Pictures of the new key under another spelling of the name ("1.JPG") can only be left over:
// no question owned the key before this save. They go, so that only the new file answers to it.
void RemoveOtherSpellings(const fs::path& target, std::int32_t solIndex) {
    for (fs::path stale = Paths::FindPictureFile(solIndex); !stale.empty() && stale != target;
         stale = Paths::FindPictureFile(solIndex)) {
        fs::remove(stale);
    }
}

// Temporary files of a save of the same key that died before it could clean up. A key is only
// handed out again when the save that had it never committed, so nobody else is writing them.
void RemoveDeadTemporaries(const fs::path& target) {
    const std::string prefix = "." + target.filename().string() + ".";
    std::error_code ec;
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0)
            fs::remove(it->path(), ec);
    }
}

class Transaction {
public:
    Transaction() { Store().Execute(Sql::BeginBatch()); }
    ~Transaction() {
        if (open_) {
            try {
                Store().Execute(Sql::RollbackBatch());
            } catch (const std::exception&) {
            }
        }
    }
    void Commit() {
        Store().Execute(Sql::CommitBatch());
        open_ = false;
    }

private:
    bool open_ = true;
};

// A reserved temporary name that is removed again unless it was renamed into place.
struct TempFile {
    fs::path path;
    bool placed = false;
    ~TempFile() {
        std::error_code ec;
        if (!path.empty() && !placed) fs::remove(path, ec);
    }
};

}  // namespace

void SetSaveStepHook(SaveStepHook hook) { stepHook = std::move(hook); }

void WriteQuestionPicture(const QImage& picture, const std::filesystem::path& file) {
    cJpeg jpeg;
    cImage surface;
    {
        // The picture goes straight into the surface; no working bitmap file is needed.
        const StdPicture source = StdPicture::FromQImage(picture);
        if (source.IsEmpty()) throw PictureWriteError("no picture object for the picture");
        std::int16_t bitCount = 0;
        if (!surface.CopyStdPicture(source, bitCount)) throw PictureWriteError("the image surface was not made");
    }
    jpeg.SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
    jpeg.Quality(75);
    if (jpeg.SampleHDC(surface.hDC(), surface.Width(), surface.Height(), 0, 0) != 0) {
        throw PictureWriteError("the picture could not be sampled");
    }
    if (jpeg.SaveFile(file.string()) != 0) throw PictureWriteError("the picture file was not written");
}

std::int32_t SaveNewQuestion(const NewQuestion& q, const QImage& picture) {
    // Until the commit the row is the transaction's own: a program that dies before it leaves
    // nothing visible, and the store rolls the row back when it is next opened.
    Transaction transaction;
    Store().Execute(Sql::InsertQuestion(q.TopicID, q.AssessmentNum, q.SubtopicNum), {q.Answer});
    const std::int32_t inserted = Store().LastInsertKey();
    Reached(SaveStep::RowInserted);

    Recordset rs = Store().Query(Sql::NewQuestionKeyListing(q.AssessmentNum));
    const std::int32_t solIndex = rs.Fields("SOLIndex").AsLong();
    rs.Close();
    // Another program added a question meanwhile: that key and its picture are not ours.
    if (solIndex != inserted) throw std::runtime_error("the newest question is not the one just inserted");

    const fs::path target = Paths::NewPictureFile(solIndex);
    RemoveDeadTemporaries(target);
    TempFile temp;
    // The reserved name is ours alone; the encoder creates its file exclusively, so it is
    // removed first and a link put there meanwhile makes the write fail instead of being followed.
    temp.path = SafeFile::ReserveTempBeside(target);
    fs::remove(temp.path);
    WriteQuestionPicture(picture, temp.path);
    Reached(SaveStep::PictureStaged);

    RemoveOtherSpellings(target, solIndex);
    SafeFile::RenameIntoPlace(temp.path, target);
    temp.placed = true;
    Reached(SaveStep::PictureInPlace);

    Reached(SaveStep::BeforeCommit);
    transaction.Commit();
    Reached(SaveStep::Committed);
    return solIndex;
}
