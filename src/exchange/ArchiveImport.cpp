#include "ArchiveImport.h"

#include <stdexcept>

#include "ArchiveText.h"
#include "ExchangeArchive.h"
#include "Paths.h"
#include "Statements.h"
#include "StoreConnection.h"

namespace fs = std::filesystem;

std::optional<std::string> cArchiveImport::ReadAssessmentInfo(const fs::path& file) {
    try {
        cRecordReader reader = cRecordReader::Open(file);
        return reader.ReadText();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool cArchiveImport::CheckAssessmentName(const std::string& name) {
    Recordset rs = Store().Query(Sql::AssessmentsNamed(), {StoreValue(name)});
    const bool free = rs.RecordCount() == 0;
    rs.Close();
    return free;
}

// The key comes from the insert itself rather than from the table's maximum (Sql::MaxAssessmentNum
// and its kin): the same key while this program is the only writer, and still right if it is not.
std::int32_t cArchiveImport::AddAssessment(const std::string& name) {
    Store().Execute(Sql::InsertAssessment(), {StoreValue(name)});
    return Store().LastInsertKey();
}

void cArchiveImport::LoadImportTopics(std::int32_t assessmentNum, const fs::path& file) {
    ImportTopics.Clear();
    cRecordReader reader = cRecordReader::Open(file);
    std::int32_t count = 0;
    while (!reader.Eof()) {
        ImportTopicRec rec;
        rec.OldTopicID = reader.ReadNumber();
        rec.Topic = reader.ReadText();
        rec.AssessmentNum = assessmentNum;
        Store().Execute(Sql::InsertTopic(assessmentNum), {StoreValue(rec.Topic)});
        rec.NewTopicID = Store().LastInsertKey();
        ImportTopics.Append(std::move(rec));
        ++count;
    }
    TopicsImported = count;
}

void cArchiveImport::LoadImportSubTopics(std::int32_t assessmentNum, const fs::path& file) {
    ImportSubtopics.Clear();
    cRecordReader reader = cRecordReader::Open(file);
    std::int32_t count = 0;
    while (!reader.Eof()) {
        ImportSubtopicRec rec;
        rec.OldTopicID = reader.ReadNumber();
        rec.Subtopic = reader.ReadText();
        rec.OldSubtopicNum = reader.ReadNumber();
        rec.AssessmentNum = assessmentNum;
        rec.NewTopicID = GetNewTopicID(rec.OldTopicID);
        Store().Execute(Sql::InsertSubtopic(rec.NewTopicID, assessmentNum), {StoreValue(rec.Subtopic)});
        rec.NewSubtopicNum = Store().LastInsertKey();
        ImportSubtopics.Append(std::move(rec));
        ++count;
    }
    SubtopicsImported = count;
}

void cArchiveImport::LoadImportQuestions(std::int32_t assessmentNum, const fs::path& file) {
    ImportQuestions.Clear();
    const fs::path folder = file.parent_path();
    cRecordReader reader = cRecordReader::Open(file);
    std::int32_t count = 0;
    while (!reader.Eof()) {
        ImportQuestionRec rec;
        rec.OldSOLIndex = reader.ReadNumber();
        rec.OldTopicID = reader.ReadNumber();
        rec.Answer = reader.ReadText();
        rec.OldSubtopicNum = reader.ReadNumber();
        rec.AssessmentNum = assessmentNum;
        rec.NewTopicID = GetNewTopicID(rec.OldTopicID);
        rec.NewSubtopicNum = GetNewSubTopicID(rec.OldSubtopicNum);
        Store().Execute(Sql::InsertQuestion(rec.NewTopicID, assessmentNum, rec.NewSubtopicNum),
                        {StoreValue(rec.Answer)});
        rec.NewSOLIndex = Store().LastInsertKey();
        const std::int32_t oldSOLIndex = rec.OldSOLIndex;
        const std::int32_t newSOLIndex = rec.NewSOLIndex;
        ImportQuestions.Append(std::move(rec));
        ++count;

        const fs::path picture = Paths::FindFileNoCase(folder, Exchange::PictureEntryName(oldSOLIndex));
        if (picture.empty())
            throw std::runtime_error("Picture missing: " + Exchange::PictureEntryName(oldSOLIndex));
        fs::copy_file(picture, Paths::NewPictureFile(newSOLIndex), fs::copy_options::overwrite_existing);
    }
    QuestionsImported = count;
}

namespace {
// Groups the writes of one import into one write to disk. Left unfinished (an exception, a crash)
// or failing at its end, it leaves none of them behind: a failed write to disk must not leave
// the connection inside a transaction that later statements would join and lose.
class StoreBatch {
public:
    StoreBatch() { Store().Execute(Sql::BeginBatch()); }
    ~StoreBatch() {
        if (open_) Rollback();
    }
    void Commit() {
        open_ = false;
        try {
            Store().Execute(Sql::CommitBatch());
        } catch (const std::exception&) {
            Rollback();
            throw;
        }
    }

private:
    static void Rollback() {
        try {
            Store().Execute(Sql::RollbackBatch());
        } catch (const std::exception&) {  // the engine may have ended it already
        }
    }
    bool open_ = true;
};
}  // namespace

fs::path cArchiveImport::ArchiveFile(const fs::path& folder, const char* name) {
    const fs::path found = Paths::FindFileNoCase(folder, name);
    return found.empty() ? folder / name : found;
}

void cArchiveImport::LoadRecordFiles(std::int32_t assessmentNum, const fs::path& folder) {
    LoadImportTopics(assessmentNum, ArchiveFile(folder, Exchange::TopicsFile));
    LoadImportSubTopics(assessmentNum, ArchiveFile(folder, Exchange::SubtopicsFile));
    LoadImportQuestions(assessmentNum, ArchiveFile(folder, Exchange::QuestionsFile));
}

void cArchiveImport::LoadImportFiles(std::int32_t assessmentNum, const fs::path& folder) {
    StoreBatch batch;
    try {
        LoadRecordFiles(assessmentNum, folder);
    } catch (const std::exception&) {
        batch.Commit();
        throw;
    }
    batch.Commit();
}

std::int32_t cArchiveImport::ImportAssessment(const std::string& name, const fs::path& folder) {
    StoreBatch batch;
    const std::int32_t assessmentNum = AddAssessment(name);
    try {
        LoadRecordFiles(assessmentNum, folder);
    } catch (const std::exception&) {
        // The rows inserted so far stay, hidden with their assessment in the same write, so the
        // assessment is never seen half imported. If the hiding fails, nothing stays.
        Store().Execute(Sql::DeleteAssessment(assessmentNum));
        batch.Commit();
        throw;
    }
    batch.Commit();
    return assessmentNum;
}

std::int32_t cArchiveImport::GetNewTopicID(std::int32_t oldTopicID) const {
    std::int32_t result = 0;
    for (const ImportTopicRec& t : ImportTopics)
        if (t.OldTopicID == oldTopicID) result = t.NewTopicID;
    return result;
}

std::int32_t cArchiveImport::GetNewSubTopicID(std::int32_t oldSubtopicNum) const {
    std::int32_t result = 0;
    for (const ImportSubtopicRec& s : ImportSubtopics)
        if (s.OldSubtopicNum == oldSubtopicNum) result = s.NewSubtopicNum;
    return result;
}
