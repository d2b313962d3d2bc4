/*
 * Seeds a store with assessments, topics, subtopics, questions and pictures, then lets a test
 * drive the create window with real mouse clicks and read its lists back. SetUp fills the store
 * before each test but builds no window, so a test calls Open before it uses the lookup helpers.
 * The listing counter is separate: it hooks into a connection and counts matching statements
 * during its own lifetime.
 */
#pragma once
// A real store with one assessment of two topics and ten questions (pictures included), and the
// create window loaded on it.
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <memory>
#include <sqlite3.h>
#include <string_view>

#include "DeckFixtures.h"
#include "platform/Paths.h"
#include "ScriptedDialogs.h"
#include "store/StoreConnection.h"
#include "TestFolder.h"
#include "deck/ui/frmMain.h"
#include "deck/ui/frmSelect.h"

// Counts the question listings one SQLite connection starts while the counter lives.
class QuestionListingCount {
public:
    // SQLite keeps one trace callback per connection, so this replaces an earlier one. It stores
    // the address of this object, which is why copying is deleted.
    explicit QuestionListingCount(sqlite3* db) : db_(db) { sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &Seen, this); }
    // An empty mask and null callback end tracing before the address goes stale; the connection
    // must still be open here.
    ~QuestionListingCount() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    QuestionListingCount(const QuestionListingCount&) = delete;
    QuestionListingCount& operator=(const QuestionListingCount&) = delete;
    int Count() const { return count_; }

private:
    static int Seen(unsigned, void* self, void* stmt, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        // The match is case-sensitive and anchored at the start, so a query worded differently is
        // not counted.
        if (sql && std::string_view(sql).starts_with("Select * from Questions where")) ++static_cast<QuestionListingCount*>(self)->count_;
        return 0;
    }
    sqlite3* db_;
    int count_ = 0;
};

class DeckWindowTest : public ::testing::Test {
protected:
    TestFolder folder{true, true};
    std::unique_ptr<ScriptedDialogs> dialogs = std::make_unique<ScriptedDialogs>();
    RecorderInstall recorder;
    std::unique_ptr<frmMain> window;

    // Assessment 1 "Math": topic 1 "Fractions" with subtopics 1..5, topic 2 "Decimals" with
    // subtopic 6; questions 1..8 on Fractions (subtopic 1 + (i-1) % 5), 9..10 on Decimals.
    // Assessment 2 "Science": topic 3 "Cells" without subtopics, no questions.
    void SetUp() override {
        auto exec = [this](const std::string& sql) { ExecSql(folder.Store(), sql); };
        exec("insert into Assessments (AssessmentName, Available) values ('Math', 1), ('Science', 1)");
        exec("insert into Topics (Topic, AssessmentNum, Available) values ('Fractions', 1, 1), ('Decimals', 1, 1), ('Cells', 2, 1)");
        for (int s = 1; s <= 5; ++s)
            exec("insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (1, 'F" + std::to_string(s) + "', 1, 1)");
        exec("insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (2, 'D1', 1, 1)");
        for (int i = 1; i <= 10; ++i) {
            const std::string topic = i <= 8 ? "1" : "2";
            // Question 5 gets subtopic 5 and question 6 wraps to 1, so subtopics 1 to 3 hold two
            // questions each, 4 and 5 one.
            const std::string sub = i <= 8 ? std::to_string(1 + (i - 1) % 5) : "6";
            exec("insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (" + topic + ", " +
                 sub + ", 'Answer " + std::to_string(i) + "', 1, 1)");
            WriteTestJpeg(Paths::NewPictureFile(i), 64, 48, 0, 1, 1, i);
        }
    }
    void TearDown() override {
        window.reset();
        // deleteLater only posts an event, and no event loop runs here to deliver it, so pending
        // deletions are flushed while the folder and dialogs still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void Open() {
        window = std::make_unique<frmMain>();
        window->resize(1000, 700);
        window->show();
        window->Form_Load();
    }
    template <typename T = QWidget>
    T* Find(const char* name) const {
        // Null also results when the name exists with another type; the expectation records a
        // failure but does not stop the test.
        T* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QListWidget* Topics() const { return Find<QListWidget>("lstTopics"); }
    QListWidget* Subtopics() const { return Find<QListWidget>("lstSubtopics"); }
    static void ClickItem(QListWidget* list, int row) {
        // The click goes to a position, not an item, so the row must first be scrolled into view.
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    static std::vector<std::string> Texts(QListWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    static std::vector<bool> States(QListWidget* list) {
        std::vector<bool> out;
        for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->isSelected());
        return out;
    }
    std::string Text(const char* name) const;
    void Click(const char* name) const;
};
