/*
 * Seeds rows straight into the test folder's store with SQL, opens a frmManage on it and drives
 * its lists with mouse events, so that a test can compare what the window shows with what the
 * store holds. The Add helpers return the key of the new row, which the next helper takes as its
 * parent: assessment, then topic, then subtopic, then question. Seed before OpenManage, because
 * the window does its loading there. The read-back helpers query the store directly and never go
 * through the window, so they also catch a window that shows something it did not save.
 */
#include "ManageFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>

// Destroys the window in the destructor body, which runs before any member is destroyed, so the
// window goes while the scripted dialogs and the test folder still exist.
ManageFixture::~ManageFixture() { form.reset(); }

namespace {
// Takes the highest key as that of the row just added, so call it directly after the insert, with
// nothing else inserting into the table in between.
std::int32_t LastKey(const std::filesystem::path& store, const std::string& table, const std::string& key) {
    return std::stoi(QueryScalar(store, "select max(" + key + ") from " + table));
}
}  // namespace

std::int32_t ManageFixture::AddAssessment(const std::string& name, bool available) {
    ExecSql(tf.Store(), "insert into Assessments (AssessmentName, Available) values ('" + name + "', " +
                            (available ? "1" : "0") + ")");
    return LastKey(tf.Store(), "Assessments", "AssessmentNum");
}

std::int32_t ManageFixture::AddTopic(std::int32_t assessment, const std::string& name, bool available) {
    ExecSql(tf.Store(), "insert into Topics (Topic, AssessmentNum, Available) values ('" + name + "', " +
                            std::to_string(assessment) + ", " + (available ? "1" : "0") + ")");
    return LastKey(tf.Store(), "Topics", "TopicID");
}

// The assessment is stored beside the topic and is not derived from it, so the caller must pass
// the assessment that the topic belongs to.
std::int32_t ManageFixture::AddSubtopic(std::int32_t assessment, std::int32_t topic, const std::string& name,
                                        bool available) {
    ExecSql(tf.Store(), "insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (" +
                            std::to_string(topic) + ", '" + name + "', " + std::to_string(assessment) + ", " +
                            (available ? "1" : "0") + ")");
    return LastKey(tf.Store(), "Subtopics", "SubtopicNum");
}

std::int32_t ManageFixture::AddQuestion(std::int32_t assessment, std::int32_t topic, std::int32_t subtopic,
                                        const std::string& answer, bool available) {
    ExecSql(tf.Store(),
            "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) values (" +
                std::to_string(topic) + ", " + std::to_string(subtopic) + ", '" + answer + "', " +
                std::to_string(assessment) + ", " + (available ? "1" : "0") + ")");
    return LastKey(tf.Store(), "Questions", "SOLIndex");
}

// Has no where clause, so it sets every row of History. Call it before OpenManage to choose which
// assessment the window starts on.
void ManageFixture::SetLastID(std::int32_t assessment) {
    ExecSql(tf.Store(), "update History set LastID = " + std::to_string(assessment));
}

// Creates one trigger per operation, for example refuse_INSERT_Subtopics and
// refuse_UPDATE_Subtopics. Deletes still pass, as do writes to other tables. The abort undoes the
// failing statement only, so rows stored by earlier statements stay. The trigger names are fixed
// by the table, so call this once per table.
void ManageFixture::RefuseWrites(const std::string& table) {
    for (const char* op : {"INSERT", "UPDATE"})
        ExecSql(tf.Store(), std::string("create trigger refuse_") + op + "_" + table + " before " + op +
                                " on " + table + " begin select raise(abort, 'write refused'); end");
}

std::string ManageFixture::Scalar(const std::string& sql) const { return QueryScalar(tf.Store(), sql); }

std::string ManageFixture::StoreDump() const {
    // The leading letter keeps rows of different tables apart: an assessment reads like
    // "A1,Algebra,1", a topic like "T1,Equations,1,1".
    return Scalar(
        "select group_concat(r, ';') from ("
        "select 'A' || AssessmentNum || ',' || AssessmentName || ',' || Available as r from Assessments "
        "union all select 'T' || TopicID || ',' || Topic || ',' || AssessmentNum || ',' || Available from Topics "
        "union all select 'S' || SubtopicNum || ',' || TopicID || ',' || Subtopic || ',' || AssessmentNum || ',' || "
        "Available from Subtopics "
        "union all select 'Q' || SOLIndex || ',' || TopicID || ',' || SubtopicNum || ',' || Answer || ',' || "
        "AssessmentNum || ',' || Available from Questions "
        "union all select 'H' || LastID from History)");
}

std::int32_t ManageFixture::Count(const std::string& table, const std::string& where) const {
    return std::stoi(Scalar("select count(*) from " + table + " where " + where));
}

std::filesystem::path ManageFixture::WritePicture(std::int32_t solIndex, const std::string& extension,
                                                  QColor left, QColor right) {
    QImage image(64, 48, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 32, 48, left);
    painter.fillRect(32, 0, 32, 48, right);
    // The painter must let go of the image before the image is saved.
    painter.end();
    const auto file = tf.Files() / (std::to_string(solIndex) + extension);
    // The format is named explicitly, so the extension affects only the file name and ".Jpg" still
    // holds JPEG data.
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "JPEG", 95));
    return file;
}

frmManage& ManageFixture::OpenManage() {
    // A second call builds the new window first and then destroys the old one, so references and
    // widget pointers from an earlier call are no longer valid.
    form = std::make_unique<frmManage>();
    form->resize(form->minimumSize());
    form->show();
    form->Form_Load();
    QApplication::processEvents();
    return *form;
}

void ManageFixture::ChooseFromList(QComboBox* combo, int index) {
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // Lets the popup finish its layout, since the entry's rectangle is read from it next.
    QApplication::processEvents();
    const QPoint centre = view->visualRect(view->model()->index(index, 0)).center();
    // Item views take mouse input on their viewport, and visualRect is in viewport coordinates, so
    // both must be used together.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QApplication::processEvents();
    EXPECT_FALSE(view->isVisible()) << "the choice did not close the list";
}

void ManageFixture::ClickEntry(QListWidget* list, const std::string& text) {
    const auto found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
    // Stops on no match or on duplicates. ASSERT leaves only this helper, so the calling test runs
    // on with the failure recorded.
    ASSERT_EQ(found.size(), 1) << "no single entry \"" << text << "\" in " << list->objectName().toStdString();
    // An entry outside the visible part has no clickable spot, so scroll before its rectangle is
    // read.
    list->scrollToItem(found.first());
    const QPoint centre = list->visualItemRect(found.first()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

std::vector<std::string> Entries(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
}

std::vector<std::string> Entries(const QComboBox* combo) {
    std::vector<std::string> out;
    for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
    return out;
}

// Returns an empty string when nothing is selected, which tests use to check for a cleared
// selection.
std::string SelectedText(const QListWidget* list) {
    const auto selected = list->selectedItems();
    return selected.isEmpty() ? std::string() : selected.first()->text().toStdString();
}

ButtonStates Buttons(const frmManage& f) {
    // The values are matched to ButtonStates by position. They are all bool, so the compiler would
    // not notice two of them swapped.
    return {f.cmdDeleteAssessment->isEnabled(), f.cmdAddNewQuestion->isEnabled(), f.cmdNewTopic->isEnabled(),
            f.cmdDeleteTopic->isEnabled(),      f.cmdNewSubtopic->isEnabled(),    f.cmdDeleteSubtopic->isEnabled()};
}

// GoogleTest finds PrintTo by argument type and uses it in failure messages, where the states
// appear as 1 or 0.
void PrintTo(const ButtonStates& b, std::ostream* os) {
    *os << "{deleteAssessment " << b.deleteAssessment << ", addNewQuestion " << b.addNewQuestion << ", newTopic "
        << b.newTopic << ", deleteTopic " << b.deleteTopic << ", newSubtopic " << b.newSubtopic
        << ", deleteSubtopic " << b.deleteSubtopic << "}";
}

void PrintTo(const RecordedMessage& m, std::ostream* os) {
    *os << "{\"" << m.text << "\", \"" << m.title << "\", " << (m.buttons == MsgButtons::YesNo ? "YesNo" : "OK")
        << "}";
}
