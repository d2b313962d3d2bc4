// Copying a whole bank between places: rows read one at a time from the source as the engine
// produces them, written with their own keys into the target inside one transaction, then the
// pictures one at a time.
#include <system_error>

#include "bank/BankCommands.h"
#include "bank/BankStatements.h"
#include "platform/AsciiCase.h"
#include "platform/Progress.h"
#include "store/PictureStore.h"
#include "store/StoreConnection.h"
#include "store/StoreText.h"

namespace fs = std::filesystem;

namespace Bank {

namespace {

struct Table {
    const char* name;
    const char* key;
    std::vector<const char*> columns;  // the key first
    std::vector<bool> yesNo;           // per column: a yes/no value (1/0 or a boolean)
};

const std::vector<Table>& Tables() {
    static const std::vector<Table> tables = {
        {"Assessments", "AssessmentNum", {"AssessmentNum", "AssessmentName", "Available"}, {false, false, true}},
        {"Topics", "TopicID", {"TopicID", "Topic", "AssessmentNum", "Available"}, {false, false, false, true}},
        {"Subtopics",
         "SubtopicNum",
         {"SubtopicNum", "TopicID", "Subtopic", "AssessmentNum", "Available"},
         {false, false, false, false, true}},
        {"Questions",
         "SOLIndex",
         {"SOLIndex", "TopicID", "SubtopicNum", "Answer", "AssessmentNum", "Available"},
         {false, false, false, false, false, true}},
        {"History", nullptr, {"LastID"}, {false}},
    };
    return tables;
}

std::string Joined(const std::vector<const char*>& columns) {
    std::string s;
    for (const char* c : columns) s += std::string(s.empty() ? "" : ", ") + c;
    return s;
}

bool SamePlace(const Place& a, const Place& b) {
    if (a.server || b.server) return a.server == b.server && a.url == b.url;
    std::error_code ec;
    return a.storeFile == b.storeFile || fs::equivalent(a.storeFile, b.storeFile, ec) ||
           fs::equivalent(a.PictureFolder(), b.PictureFolder(), ec);
}

// A column's value as the source holds it, for the target: texts and numbers as they are, yes/no
// as a boolean, Null as Null.
StoreValue ValueOf(const StreamRow& row, std::size_t column, bool yesNo, bool isText) {
    if (row.IsNull(column)) return StoreValue();
    if (yesNo) return StoreValue(row.AsLong(column) != 0);
    if (isText) return StoreValue(row.AsString(column));
    return StoreValue(row.AsLong(column));
}

bool IsTextColumn(const std::string& column) {
    return column == "AssessmentName" || column == "Topic" || column == "Subtopic" || column == "Answer";
}

// Copies one table's rows; returns how many. Question keys are kept for the pictures. The target
// keeps texts without NUL characters (as every bank does); those that held one are counted.
std::int64_t CopyRows(StoreConnection& source, StoreConnection& target, const Table& table,
                      std::vector<std::int32_t>* keys, std::int64_t& textsWithNul) {
    const std::string columns = Joined(table.columns);
    const std::string insert = BankSql::CopyInsert(table.name, columns, table.columns.size());

    StoreConnection::RowStream rows(source, BankSql::CopySelect(table.name, columns, table.key), {});
    std::vector<std::size_t> at;
    for (const char* c : table.columns) at.push_back(rows.Row().ColumnIndex(c));
    std::int64_t n = 0;
    StoreParams params(table.columns.size());
    while (rows.Next()) {
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            params[i] = ValueOf(rows.Row(), at[i], table.yesNo[i], IsTextColumn(table.columns[i]));
            const auto* text = std::get_if<std::string>(&params[i].Raw());
            if (text && StoreText::HasNul(*text)) ++textsWithNul;
        }
        if (table.key && params[0].IsNull()) throw Failure(std::string("a row of ") + table.name + " has no key");
        target.Execute(insert, params);
        if (keys) keys->push_back(params[0].AsLong());
        ++n;
    }
    return n;
}

// A server's identity sequences go on after the largest key copied. (SQLite's AUTOINCREMENT
// follows explicit keys itself.)
void AdvanceKeys(StoreConnection& target) {
    for (const Table& t : Tables()) {
        // The server folds unquoted names to lower case; the column argument is taken as written.
        if (t.key) target.Query(BankSql::AdvanceKeys(AsciiCase::Lower(t.name), AsciiCase::Lower(t.key)));
    }
}

void RefuseNonEmpty(const Place& to, StoreConnection& target, PictureStore& pictures) {
    for (const char* table : {"Assessments", "Topics", "Subtopics", "Questions"}) {
        if (const std::int64_t n = CountRows(target, table); n > 0)
            throw Failure("the bank at " + to.Describe() + " is not empty (" + std::to_string(n) + " rows in " + table +
                          "); a bank is copied only into an empty one, never merged");
    }
    if (pictures.AnyPicture())
        throw Failure("the bank at " + to.Describe() + " already holds pictures (" +
                      (to.server ? std::string("its Pictures table") : to.PictureFolder().string()) +
                      "); a bank is copied only into an empty one, never merged");
}

}  // namespace

CopyCounts Copy(const Place& from, const Place& to, IProgress* progress) {
    if (SamePlace(from, to)) throw Failure("the source and the target are the same bank");
    std::unique_ptr<StoreConnection> source = OpenBank(from);
    std::unique_ptr<PictureStore> sourcePictures = PicturesToReadOf(from, *source);
    return CopyInto(*source, *sourcePictures, to, progress);
}

CopyCounts CopyInto(StoreConnection& source, PictureStore& sourcePictures, const Place& to, IProgress* progress) {
    std::unique_ptr<StoreConnection> target = OpenBank(to);
    if (!to.server) {
        std::error_code ec;
        const fs::file_status files = fs::symlink_status(to.PictureFolder(), ec);
        if (!fs::exists(files)) fs::create_directory(to.PictureFolder(), ec);
        if (!fs::is_directory(fs::symlink_status(to.PictureFolder(), ec)))
            throw Failure("the picture folder " + to.PictureFolder().string() + " is not a folder");
    }
    std::unique_ptr<PictureStore> targetPictures = PicturesOf(to, *target);

    CopyCounts counts;
    // In a folder: written unflushed, all made durable before the rows are committed, and taken
    // away again when the copy fails. On a server: rows of the target's transaction.
    WrittenPictures written;
    written.Start(*targetPictures);
    try {
        StoreConnection::Transaction tx(*target);
        RefuseNonEmpty(to, *target, *targetPictures);
        std::vector<std::int32_t> questionKeys;
        std::int64_t* count[] = {&counts.assessments, &counts.topics, &counts.subtopics, &counts.questions};
        target->Execute(BankSql::ClearHistory());
        for (std::size_t i = 0; i < Tables().size(); ++i) {
            const Table& t = Tables()[i];
            const std::int64_t n = CopyRows(source, *target, t, i == 3 ? &questionKeys : nullptr, counts.textsWithNul);
            if (i < 4) *count[i] = n;
        }
        if (to.server) AdvanceKeys(*target);
        CopyPictures(sourcePictures, *targetPictures, questionKeys, written, progress, counts.pictures,
                     counts.questionsWithoutPicture);
        written.Flush();
        tx.Commit();
    } catch (const Failure&) {
        written.Discard();
        throw;
    } catch (const std::exception& e) {
        written.Discard();
        throw Failure("the copy to " + to.Describe() + " failed and changed nothing: " + OneLine(e.what()));
    }
    return counts;
}

}  // namespace Bank
