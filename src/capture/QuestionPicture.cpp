#include "QuestionPicture.h"

#include <algorithm>
#include <cctype>
#include <vector>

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

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// What can only be left over at the new key's name: no question owned the key before this save,
// and a key is handed out again only when the save that had it never committed. Other spellings
// of the picture's name ("1.JPG") go, so that only the new file answers to the key, and so do
// the temporary files of a save of the same key that died before it could clean up.
void RemoveLeftovers(const fs::path& target) {
    const std::string name = target.filename().string();
    const std::string tempPrefix = "." + name + ".";
    std::vector<fs::path> leftovers;
    std::error_code ec;
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        const bool otherSpelling = entry != name && EqualNoCase(entry, name);
        const bool deadTemp = entry.size() > tempPrefix.size() + 4 && entry.compare(0, tempPrefix.size(), tempPrefix) == 0 &&
                              entry.compare(entry.size() - 4, 4, ".tmp") == 0;
        if (otherSpelling || deadTemp) leftovers.push_back(it->path());
    }
    for (const fs::path& p : leftovers) fs::remove(p);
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
    RemoveLeftovers(target);
    TempFile temp;
    // The reserved name is ours alone; the encoder creates its file exclusively, so it is
    // removed first and a link put there meanwhile makes the write fail instead of being followed.
    temp.path = SafeFile::ReserveTempBeside(target);
    fs::remove(temp.path);
    WriteQuestionPicture(picture, temp.path);
    Reached(SaveStep::PictureStaged);

    SafeFile::RenameIntoPlace(temp.path, target);
    temp.placed = true;
    Reached(SaveStep::PictureInPlace);

    Reached(SaveStep::BeforeCommit);
    transaction.Commit();
    Reached(SaveStep::Committed);
    return solIndex;
}
