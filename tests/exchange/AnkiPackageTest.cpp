// Anki packages of an assessment, on both engines, read back by anki-reader (an independent reader
// from npm, run by node) and by SQLite itself: decks, notes, tags, pictures byte for byte, the
// collection's tables and checksums; written by the export window, by quizloom-bank and by the
// engine they share; damaged or linked pictures refused with nothing left behind.
#include <sqlite3.h>

#include <QCryptographicHash>
#include <algorithm>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "EngineBank.h"
#include "ExchangeFixture.h"
#include "ScriptedDialogs.h"
#include "ToolRun.h"
#include "ZipFixtures.h"
#include "exchange/AnkiPackage.h"
#include "exchange/ExchangeArchive.h"
#include "exchange/frmExport.h"
#include "platform/Paths.h"
#include "store/BankWrites.h"
#include "store/PictureStore.h"
#include "store/StoreConnection.h"
#include "store/modMain.h"

namespace fs = std::filesystem;

namespace {

// Runs an action when the save dialog opens: after the window staged the archive's files, before
// it writes what the teacher chose.
class DialogsWithAPause : public ScriptedDialogs {
public:
    std::function<void()> beforeSave;
    std::string GetSaveFileName(const std::string& title, const std::string& folder, const std::string& preset,
                                const std::string& filter) override {
        if (beforeSave) std::exchange(beforeSave, nullptr)();
        return ScriptedDialogs::GetSaveFileName(title, folder, preset, filter);
    }
};

// No progress display: the engine's callers in the tests only want the file.
struct Quiet : IZipProgress {
    double BackWidth() const override { return 0; }
    void SetFaceWidth(double) override {}
    void SetFaceCaption(const std::string&) override {}
    void ProcessPendingEvents() override {}
};

const RecordedMessage kExported{"Export was successful.", "Export Complete"};
const RecordedMessage kMissing{"Export was aborted because one of the questions is missing a picture file.  "
                               "Please go to Manage Assessments and delete that question.",
                               "File Missing"};

ToolRun Tool(const std::vector<std::string>& args) { return RunTool(QUIZLOOM_BANK_CLI, args); }

// What anki-reader read from a package.
struct Read {
    std::map<std::string, std::string> decks;  // id -> name
    QJsonArray cards;
    std::map<std::string, std::string> media;  // name -> bytes
};

Read ReadWithAnkiReader(const fs::path& package) {
    const fs::path modules = fs::path(QUIZLOOM_ANKI_READER_DIR) / "node_modules" / "anki-reader";
    // Installed by the AnkiReader.Install test; without it nothing here can be checked.
    EXPECT_TRUE(fs::exists(modules)) << "anki-reader is not installed in " << QUIZLOOM_ANKI_READER_DIR
                                     << " (tests/exchange/anki/install_reader.sh)";
    const ToolRun r = RunTool("node", {QUIZLOOM_ANKI_READ_SCRIPT, QUIZLOOM_ANKI_READER_DIR, package.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    Read read;
    QJsonParseError error{};
    const QJsonObject all = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.substr(0, 400) << r.err;
    EXPECT_EQ(all.value("version").toInt(), 11);
    const QJsonObject decks = all.value("decks").toObject();
    for (auto it = decks.begin(); it != decks.end(); ++it) read.decks[it.key().toStdString()] = it.value().toString().toStdString();
    read.cards = all.value("cards").toArray();
    const QJsonObject media = all.value("media").toObject();
    for (auto it = media.begin(); it != media.end(); ++it)
        read.media[it.key().toStdString()] = QByteArray::fromBase64(it.value().toString().toLatin1()).toStdString();
    return read;
}

std::string Str(const QJsonValue& v) { return v.toString().toStdString(); }

// The file name of the one picture a rendered card side shows.
std::string PictureShown(const std::string& html) {
    const std::string open = "<img src=\"";
    const std::size_t at = html.find(open);
    if (at == std::string::npos) return "";
    const std::size_t end = html.find('"', at + open.size());
    EXPECT_EQ(html.find(open, end), std::string::npos) << "more than one picture: " << html;
    return html.substr(at + open.size(), end - at - open.size());
}

// The integer Anki keeps as a note's checksum: the first 8 hex digits of the SHA-1 of the text.
std::int64_t AnkiChecksum(const std::string& text) {
    const QByteArray sha = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha1);
    return static_cast<std::int64_t>(sha.left(4).toHex().toLongLong(nullptr, 16));
}

// The collection of a package, opened with SQLite from a copy beside it.
class Collection {
public:
    explicit Collection(const fs::path& package) : file_(package.string() + ".anki2") {
        WriteFileBytes(file_, EntryData(package, "collection.anki2"));
        if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "not an SQLite file: " << sqlite3_errmsg(db_);
    }
    ~Collection() {
        sqlite3_close(db_);
        fs::remove(file_);
    }
    // Each row's columns joined by '|'.
    std::vector<std::string> Rows(const std::string& sql) const {
        std::vector<std::string> rows;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql;
            return rows;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (c) row += '|';
                const unsigned char* text = sqlite3_column_text(st, c);
                row += text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(st, c)) : "NULL";
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        return rows;
    }
    std::string Scalar(const std::string& sql) const {
        const auto rows = Rows(sql);
        return rows.empty() ? "" : rows.front();
    }

private:
    fs::path file_;
    sqlite3* db_ = nullptr;
};

// One question of the fixture bank and what a reader of the package must find for it.
struct Question {
    std::string answer;
    int topic, subtopic;       // indexes into the fixture's names
    std::string field;         // the answer as the note's field holds it (HTML)
    std::string deck, tags;    // the card's deck; the note's tags, as Anki keeps them
    int picture;               // its picture's seed
    std::int32_t key = 0;
};

const std::string kAssessment = "Ünit 7: \"Ratios\" & <Maps>";
const std::vector<std::string> kTopics = {"Fractions & \"Decimals\"", "Map Reading::Grids", "Old"};
const std::vector<std::pair<int, std::string>> kSubtopics = {
    {0, "Adding <easy>"}, {0, "π and τ"}, {1, "  Grid   refs "}, {2, "Old one"}};

std::vector<Question> FixtureQuestions() {
    const std::string a = kAssessment;
    const std::string fractions = "Fractions_&_\"Decimals\"", grids = "Map_Reading__Grids";
    return {
        {"3/4", 0, 0, "3/4", a + "::Fractions & \"Decimals\"",
         " " + fractions + " " + fractions + "::Adding_<easy> ", 1},
        {"x < 5 & y > 2", 0, 1, "x &lt; 5 &amp; y &gt; 2", a + "::Fractions & \"Decimals\"",
         " " + fractions + " " + fractions + "::π_and_τ ", 2},
        {"\"12\" inches", 1, 2, "\"12\" inches", a + "::Map Reading__Grids", " " + grids + " " + grids + "::Grid_refs ", 3},
        {"Ålesund – 北京", 1, 2, "Ålesund – 北京", a + "::Map Reading__Grids", " " + grids + " " + grids + "::Grid_refs ", 4},
        {"", 0, 0, "", a + "::Fractions & \"Decimals\"", " " + fractions + " " + fractions + "::Adding_<easy> ", 5},
        // Its topic is hidden after it was made: the question goes, as in the archive, but its
        // topic and subtopic are unknown to the export.
        {"gone", 2, 3, "gone", a, "", 6},
    };
}

class AnkiOn : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        assessment = BankWrites::AddAssessment(kAssessment);
        for (const std::string& t : kTopics) topicKeys.push_back(BankWrites::AddTopic(assessment, t));
        for (const auto& [t, s] : kSubtopics) subtopicKeys.push_back(BankWrites::AddSubtopic(topicKeys[t], assessment, s));
        for (Question& q : questions) {
            q.key = BankWrites::AddQuestion({topicKeys[q.topic], subtopicKeys[q.subtopic], assessment, q.answer});
            Pictures().Write(q.key, SampleJpeg(q.picture));
        }
        BankWrites::HideTopic(topicKeys[2]);
        // What the package must leave out: a hidden question.
        const std::int32_t hidden = BankWrites::AddQuestion({topicKeys[0], subtopicKeys[0], assessment, "hidden"});
        Pictures().Write(hidden, SampleJpeg(40));
        BankWrites::HideQuestion(hidden);
        // Another assessment of the same bank stays out too.
        const std::int32_t other = BankWrites::AddAssessment("Other");
        const std::int32_t ot = BankWrites::AddTopic(other, "Elsewhere");
        Pictures().Write(BankWrites::AddQuestion({ot, BankWrites::AddSubtopic(ot, other, "There"), other, "other"}),
                         SampleJpeg(42));
    }
    void TearDown() override { modMain::ResetState(); }

    // The export's catalogue lists of the fixture assessment, as the window and the tool load them.
    void LoadAssessment() {
        ShowMessages(modMain::LoadAssessments());
        modMain::CurrentAssessmentNum = assessment;
        ShowMessages(modMain::LoadCurrentAssessment());
    }

    // Everything a reader must find in a package of the fixture bank (questions as given).
    void ExpectPackageHolds(const fs::path& package, const std::vector<Question>& expected) {
        SCOPED_TRACE(package.string());
        const Read read = ReadWithAnkiReader(package);
        std::set<std::string> deckNames;
        for (const auto& [id, name] : read.decks) deckNames.insert(name);
        EXPECT_EQ(deckNames, (std::set<std::string>{"Default", kAssessment, kAssessment + "::Fractions & \"Decimals\"",
                                                    kAssessment + "::Map Reading__Grids"}));
        ASSERT_EQ(read.cards.size(), static_cast<qsizetype>(expected.size()));
        std::set<std::string> guids, notes, pictures;
        for (const Question& q : expected) {
            SCOPED_TRACE("answer " + q.answer);
            const QJsonObject* found = nullptr;
            QJsonObject card;
            for (const QJsonValue& v : read.cards)
                if (Str(v.toObject().value("fields").toObject().value("Answer")) == q.field) {
                    EXPECT_EQ(found, nullptr) << "two cards with this answer";
                    card = v.toObject();
                    found = &card;
                }
            ASSERT_NE(found, nullptr) << "no card with the answer field " << q.field;
            EXPECT_EQ(Str(card.value("model")), "Quizloom question");
            EXPECT_EQ(card.value("renderings").toInt(), 1);
            EXPECT_EQ(Str(card.value("deck")), q.deck);
            EXPECT_EQ(Str(card.value("tags")), q.tags);
            // The front shows the picture and nothing of the answer; the back adds the answer.
            const std::string front = Str(card.value("question")), back = Str(card.value("answer"));
            const std::string shown = PictureShown(front);
            ASSERT_FALSE(shown.empty()) << front;
            ASSERT_EQ(read.media.count(shown), 1u) << shown << " is not in the package's media";
            EXPECT_EQ(read.media.at(shown), SampleJpeg(q.picture)) << "the picture's bytes";
            if (!q.field.empty()) {
                EXPECT_EQ(front.find(q.field), std::string::npos) << front;
                EXPECT_NE(back.find(q.field), std::string::npos) << back;
            }
            EXPECT_EQ(back.rfind(front, 0), 0u) << "the back repeats the front: " << back;
            EXPECT_EQ(PictureShown(Str(card.value("fields").toObject().value("Picture"))), shown);
            guids.insert(Str(card.value("guid")));
            notes.insert(Str(card.value("note")));
            pictures.insert(shown);
        }
        EXPECT_EQ(guids.size(), expected.size());
        EXPECT_EQ(notes.size(), expected.size());
        EXPECT_EQ(read.media.size(), expected.size());
        EXPECT_EQ(pictures.size(), expected.size());
    }

    // The collection read with SQLite: Anki's tables, one note and one card per question, the sort
    // field and checksum of each note, the media list naming exactly the pictures' entries.
    void ExpectCollectionIsAnkis(const fs::path& package, const std::vector<Question>& expected) {
        SCOPED_TRACE(package.string());
        std::vector<std::string> entries = EntryNames(package);
        std::set<std::string> names(entries.begin(), entries.end());
        EXPECT_EQ(names.size(), entries.size());
        std::set<std::string> want = {"collection.anki2", "media"};
        for (std::size_t i = 0; i < expected.size(); ++i) want.insert(std::to_string(i));
        EXPECT_EQ(names, want);
        const QJsonObject media = QJsonDocument::fromJson(QByteArray::fromStdString(EntryData(package, "media"))).object();
        EXPECT_EQ(static_cast<std::size_t>(media.size()), expected.size());
        for (auto it = media.begin(); it != media.end(); ++it) EXPECT_EQ(names.count(it.key().toStdString()), 1u);

        const Collection col(package);
        EXPECT_EQ(col.Rows("select name from sqlite_master where type = 'table' order by name"),
                  (std::vector<std::string>{"cards", "col", "graves", "notes", "revlog"}));
        EXPECT_EQ(col.Rows("select name from sqlite_master where type = 'index' order by name"),
                  (std::vector<std::string>{"ix_cards_nid", "ix_cards_sched", "ix_cards_usn", "ix_notes_csum",
                                            "ix_notes_usn", "ix_revlog_cid", "ix_revlog_usn"}));
        EXPECT_EQ(col.Scalar("select count(*) || '|' || min(ver) from col"), "1|11");
        EXPECT_EQ(col.Scalar("select count(*) from revlog"), "0");
        EXPECT_EQ(col.Scalar("select count(*) from graves"), "0");
        const QJsonObject models = QJsonDocument::fromJson(QByteArray::fromStdString(col.Scalar("select models from col"))).object();
        ASSERT_EQ(models.size(), 1);
        const QJsonObject model = models.begin().value().toObject();
        EXPECT_EQ(models.begin().key().toStdString(), std::to_string(model.value("id").toInteger()));
        EXPECT_EQ(model.value("sortf").toInt(), 1);
        const QJsonObject decks = QJsonDocument::fromJson(QByteArray::fromStdString(col.Scalar("select decks from col"))).object();
        EXPECT_TRUE(decks.contains("1"));
        EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(col.Scalar("select dconf from col"))).object().contains("1"));

        EXPECT_EQ(col.Scalar("select count(*) from notes where mid <> " + models.begin().key().toStdString()), "0");
        EXPECT_EQ(col.Scalar("select count(*) from cards c join notes n on n.id = c.nid where c.ord = 0 and c.type = 0 "
                             "and c.queue = 0"),
                  std::to_string(expected.size()));
        for (const std::string& did : col.Rows("select distinct did from cards"))
            EXPECT_TRUE(decks.contains(QString::fromStdString(did))) << "card of a deck that is not there: " << did;
        // New cards come in the order of the catalogue's list, as the archive's records do.
        LoadAssessment();
        std::map<std::int32_t, std::int32_t> position;
        for (std::int32_t i = 1; i <= modMain::QuestionList.UBound(); ++i) position[modMain::QuestionList[i].SOLIndex] = i;
        ASSERT_EQ(position.size(), expected.size());
        for (const Question& q : expected) {
            SCOPED_TRACE("answer " + q.answer);
            const std::vector<std::string> rows = col.Rows(
                "select cast(n.sfld as text), n.csum, c.due from notes n join cards c on c.nid = n.id where "
                "substr(n.flds, instr(n.flds, char(31)) + 1) = " + QuotedSql(q.field));
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0], q.answer + "|" + std::to_string(AnkiChecksum(q.answer)) + "|" + std::to_string(position[q.key]));
        }
    }

    static std::string QuotedSql(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
        return q + "'";
    }

    // The guid of each question's note, by answer field.
    std::map<std::string, std::string> Guids(const fs::path& package) {
        const Collection col(package);
        std::map<std::string, std::string> guids;
        for (const std::string& row : col.Rows("select substr(flds, instr(flds, char(31)) + 1) || '|' || guid from notes")) {
            const std::size_t bar = row.rfind('|');
            guids[row.substr(0, bar)] = row.substr(bar + 1);
        }
        return guids;
    }

    EngineBank bank{GetParam()};
    ScriptedDialogs dialogs;
    std::int32_t assessment = 0;
    std::vector<std::int32_t> topicKeys, subtopicKeys;
    std::vector<Question> questions = FixtureQuestions();
    fs::path out = bank.Folder().Path() / "out";
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, AnkiOn, ::testing::ValuesIn(EngineNames()),
                         [](const auto& info) { return info.param; });

TEST_P(AnkiOn, TheToolWritesAPackageAnkiReadersRead) {
    fs::create_directories(out);
    const fs::path package = out / "revision.apkg";
    const ToolRun r = Tool({"export", kAssessment, package.string(), "--format", "anki", "--store", bank.Address()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Export was successful.\n");
    ExpectPackageHolds(package, questions);
    ExpectCollectionIsAnkis(package, questions);
    EXPECT_TRUE(PrivateFoldersIn(bank.Folder().Path()).empty());
    EXPECT_EQ(TreeOf(out), (std::vector<std::string>{"revision.apkg"})) << "no temporary file beside it";
}

TEST_P(AnkiOn, TheWindowWritesThePackageOfTheTypeChosen) {
    frmExport window;
    window.show();
    window.Form_Load();
    fs::create_directories(out);
    // The name typed without an extension, the Anki type chosen in the dialog.
    dialogs.AnswerFile((out / "Unit 7").string(), Anki::FileFilter);
    window.cmdExport_Click();
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported}));
    EXPECT_EQ(dialogs.lastFileFilter, "Zip Files (*.zip);;Anki Package (*.apkg);;Moodle XML (*.xml)");
    ExpectPackageHolds(out / "Unit 7.apkg", questions);
    EXPECT_TRUE(PrivateFoldersIn(bank.Folder().Path()).empty());
    EXPECT_EQ(TreeOf(out), (std::vector<std::string>{"Unit 7.apkg"}));
    EXPECT_FALSE(window.lblFace->isVisible());

    // A name typed with ".apkg" is a package whatever type the dialog shows; one with ".zip" an archive.
    dialogs.ClearMessages();
    dialogs.AnswerFile((out / "typed.apkg").string(), "Zip Files (*.zip)");
    window.cmdExport_Click();
    dialogs.AnswerFile((out / "typed.zip").string(), Anki::FileFilter);
    window.cmdExport_Click();
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{kExported, kExported}));
    ExpectCollectionIsAnkis(out / "typed.apkg", questions);
    auto isArchive = [](const fs::path& zip) {
        const std::vector<std::string> names = EntryNames(zip);
        return std::count(names.begin(), names.end(), Exchange::AssessmentInfoFile) == 1 &&
               std::count(names.begin(), names.end(), "collection.anki2") == 0;
    };
    EXPECT_TRUE(isArchive(out / "typed.zip"));
    // The default type is the archive, as before.
    dialogs.AnswerFile((out / "plain").string());
    window.cmdExport_Click();
    EXPECT_TRUE(isArchive(out / "plain.zip"));
    EXPECT_EQ(TreeOf(out), (std::vector<std::string>{"Unit 7.apkg", "plain.zip", "typed.apkg", "typed.zip"}));
}

TEST_P(AnkiOn, NotesKeepTheirGuidsAcrossExportsSoThatAnkiUpdatesThem) {
    LoadAssessment();
    fs::create_directories(out);
    auto write = [&](const std::string& name, const fs::path& target) {
        Quiet progress;
        const Exchange::PrivateFolder work(bank.Folder().Path());
        ASSERT_NO_THROW(Anki::WritePackage({name, modMain::TopicList, modMain::SubtopicList, modMain::QuestionList},
                                           work.Path(), target, progress));
    };
    write(kAssessment, out / "first.apkg");
    // A second export, after one answer changed and one question was removed.
    BankWrites::UpdateQuestion(questions[0].key, topicKeys[0], subtopicKeys[0], "0.75");
    BankWrites::HideQuestion(questions[4].key);
    LoadAssessment();
    write(kAssessment, out / "second.apkg");
    std::vector<Question> second = questions;
    second.erase(second.begin() + 4);
    second[0].answer = second[0].field = "0.75";
    ExpectCollectionIsAnkis(out / "second.apkg", second);

    const auto first = Guids(out / "first.apkg"), again = Guids(out / "second.apkg");
    EXPECT_EQ(again.at("0.75"), first.at("3/4")) << "the changed question is the same note";
    for (std::size_t i = 1; i < second.size(); ++i) EXPECT_EQ(again.at(second[i].field), first.at(second[i].field));
    // Notes change time only moves forward, so that Anki takes the newer note.
    EXPECT_LE(std::stoll(Collection(out / "first.apkg").Scalar("select max(mod) from notes")),
              std::stoll(Collection(out / "second.apkg").Scalar("select min(mod) from notes")));
    // Another assessment's questions are other notes, even with the same keys.
    write("Another name", out / "other.apkg");
    for (const auto& [field, guid] : Guids(out / "other.apkg")) EXPECT_NE(guid, again.at(field)) << field;
}

TEST_P(AnkiOn, ABadPictureStopsTheExportAndLeavesTheOlderFile) {
    fs::create_directories(out);
    const fs::path package = out / "revision.apkg";
    WriteFileBytes(package, "the older file");
    const std::string good = SampleJpeg(questions[2].picture);
    Pictures().Write(questions[2].key, good.substr(0, good.size() / 2));  // cut in half
    const ToolRun cut = Tool({"export", kAssessment, package.string(), "--format", "anki", "--force", "--store", bank.Address()});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err.rfind("quizloom-bank: File Missing: Export was aborted because one of the questions is missing a "
                            "picture file.  Please go to Manage Assessments and delete that question. (question " +
                                std::to_string(questions[2].key),
                            0),
              0u)
        << cut.err;
    EXPECT_EQ(ReadFileBytes(package), "the older file");
    EXPECT_TRUE(PrivateFoldersIn(bank.Folder().Path()).empty());

    // The window says what the archive export says of such a picture, writes nothing and closes.
    // The picture is whole while the window stages the archive's files and is cut while the save
    // dialog is open, so that the package's own check is the one that finds it.
    Pictures().Write(questions[2].key, good);
    {
        DialogsWithAPause paused;
        paused.beforeSave = [&] { Pictures().Write(questions[2].key, good.substr(0, good.size() / 2)); };
        frmExport window;
        window.show();
        window.Form_Load();
        paused.AnswerFile((out / "window").string(), Anki::FileFilter);
        window.cmdExport_Click();
        EXPECT_EQ(paused.Messages(), (std::vector<RecordedMessage>{kMissing}));
        EXPECT_TRUE(window.ExportAborted);
        EXPECT_FALSE(fs::exists(out / "window.apkg"));
        EXPECT_TRUE(PrivateFoldersIn(bank.Folder().Path()).empty());
    }
    InstallDialogs(&dialogs);
    dialogs.ClearMessages();

    // The engine names the question whose picture is no JPEG at all.
    Pictures().Write(questions[2].key, good);
    Pictures().Write(questions[3].key, "no JPEG at all");
    LoadAssessment();
    Quiet progress;
    {
        const Exchange::PrivateFolder work(bank.Folder().Path());
        try {
            Anki::WritePackage({kAssessment, modMain::TopicList, modMain::SubtopicList, modMain::QuestionList},
                               work.Path(), out / "engine.apkg", progress);
            ADD_FAILURE() << "a picture that is no JPEG was packed";
        } catch (const Anki::UnusablePicture& e) {
            EXPECT_EQ(e.SOLIndex(), questions[3].key);
        }
    }
    EXPECT_FALSE(fs::exists(out / "engine.apkg"));
    EXPECT_TRUE(PrivateFoldersIn(bank.Folder().Path()).empty());
}

// A picture in Files/ that is a link to another file is not followed (the program folder's store).
TEST(AnkiFolder, APictureThatIsALinkIsRefused) {
    EngineBank bank("sqlite");
    ScriptedDialogs dialogs;
    const std::int32_t a = BankWrites::AddAssessment("Links");
    const std::int32_t t = BankWrites::AddTopic(a, "T");
    const std::int32_t s = BankWrites::AddSubtopic(t, a, "S");
    const std::int32_t q = BankWrites::AddQuestion({t, s, a, "linked"});
    const fs::path elsewhere = bank.Folder().Path() / "secret.jpg";
    WriteFileBytes(elsewhere, SampleJpeg(7));
    fs::create_symlink(elsewhere, bank.Folder().Files() / (std::to_string(q) + ".jpg"));
    const fs::path package = bank.Folder().Path() / "links.apkg";
    const ToolRun r = Tool({"export", "Links", package.string(), "--format", "anki", "--store", bank.Address()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("File Missing"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(package));
}

TEST(AnkiTool, AFormatItDoesNotKnowIsAWrongArgument) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", "A", "a.apkg", "--format", "anky"},
          std::vector<std::string>{"export", "A", "a.apkg", "--format"},
          std::vector<std::string>{"export", "A", "a.apkg", "--format", "anki", "--format", "anki"},
          std::vector<std::string>{"check", "--format", "anki"}}) {
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 2) << args.back() << r.err;
        EXPECT_NE(r.err.find("Try quizloom-bank --help."), std::string::npos) << r.err;
    }
    const ToolRun help = Tool({"--help"});
    EXPECT_NE(help.out.find("--format anki"), std::string::npos) << help.out;
}

// Names and texts that Anki would read otherwise if they went in as they are: levels of a name
// made by its colons, topics Anki takes for one deck (it ignores letter case), the field separator
// inside an answer.
TEST(AnkiNames, NothingIsReadAsAnotherLevelFieldOrDeck) {
    EngineBank bank("sqlite");
    ScriptedDialogs dialogs;
    const std::int32_t a = BankWrites::AddAssessment("Geo::Maps");
    struct Case {
        std::string topic, subtopic, answer;
        std::string deck, tags, field;
    };
    const std::vector<Case> cases = {
        {"Maps", "Scale", "1:25000", "Geo__Maps::Maps", " Maps Maps::Scale ", "1:25000"},
        {"MAPS", "Grid", "a\x1f" "b\tc", "Geo__Maps::Maps", " MAPS MAPS::Grid ", "a b c"},
        {":Edge: ", "::", "x", "Geo__Maps::_Edge_", " _Edge_ _Edge_::__ ", "x"},
        {"   ", "Blank", "y", "Geo__Maps::_", " _ _::Blank ", "y"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::int32_t t = BankWrites::AddTopic(a, cases[i].topic);
        const std::int32_t q =
            BankWrites::AddQuestion({t, BankWrites::AddSubtopic(t, a, cases[i].subtopic), a, cases[i].answer});
        Pictures().Write(q, SampleJpeg(static_cast<int>(i)));
    }
    ShowMessages(modMain::LoadAssessments());
    modMain::CurrentAssessmentNum = a;
    ShowMessages(modMain::LoadCurrentAssessment());
    const fs::path package = bank.Folder().Path() / "names.apkg";
    {
        Quiet progress;
        const Exchange::PrivateFolder work(bank.Folder().Path());
        const std::string name = "Geo::Maps";
        ASSERT_NO_THROW(Anki::WritePackage({name, modMain::TopicList, modMain::SubtopicList, modMain::QuestionList},
                                           work.Path(), package, progress));
    }
    const Read read = ReadWithAnkiReader(package);
    std::set<std::string> decks;
    for (const auto& [id, name] : read.decks) decks.insert(name);
    EXPECT_EQ(decks, (std::set<std::string>{"Default", "Geo__Maps", "Geo__Maps::Maps", "Geo__Maps::_Edge_",
                                            "Geo__Maps::_"}));
    ASSERT_EQ(read.cards.size(), static_cast<qsizetype>(cases.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic + " / " + c.subtopic);
        int found = 0;
        for (const QJsonValue& v : read.cards) {
            const QJsonObject card = v.toObject();
            if (Str(card.value("fields").toObject().value("Answer")) != c.field) continue;
            ++found;
            EXPECT_EQ(Str(card.value("deck")), c.deck);
            EXPECT_EQ(Str(card.value("tags")), c.tags);
        }
        EXPECT_EQ(found, 1);
    }
}
