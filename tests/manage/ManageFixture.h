#pragma once
// A manage window on a real store of its own, with the scripted dialogs and small helpers to
// seed rows, write pictures, click list entries and read back what the store holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "manage/frmManage.h"
#include "store/modMain.h"

class ManageFixture : public ::testing::Test {
public:
    ~ManageFixture() override;

    // Seeding, straight into the store file. Names must not hold an apostrophe here.
    std::int32_t AddAssessment(const std::string& name, bool available = true);
    std::int32_t AddTopic(std::int32_t assessment, const std::string& name, bool available = true);
    std::int32_t AddSubtopic(std::int32_t assessment, std::int32_t topic, const std::string& name,
                             bool available = true);
    std::int32_t AddQuestion(std::int32_t assessment, std::int32_t topic, std::int32_t subtopic,
                             const std::string& answer, bool available = true);
    void SetLastID(std::int32_t assessment);
    // Makes the store refuse every insert or update of a table from now on.
    void RefuseWrites(const std::string& table);

    std::string Scalar(const std::string& sql) const;
    // Every row of every table as one text, to show that an operation changed nothing.
    std::string StoreDump() const;
    std::int32_t Count(const std::string& table, const std::string& where = "1=1") const;

    // A real JPEG file of one colour (left half) and another (right half).
    std::filesystem::path WritePicture(std::int32_t solIndex, const std::string& extension = ".jpg",
                                       QColor left = Qt::red, QColor right = Qt::blue);

    // A fresh manage window, shown and loaded as the frame would.
    frmManage& OpenManage();
    // Clicks an entry with the mouse, as the teacher does.
    void ClickEntry(QListWidget* list, const std::string& text);
    void ClickTopic(const std::string& text) { ClickEntry(form->lstTopics, text); }
    void ClickSubtopic(const std::string& text) { ClickEntry(form->lstSubtopics, text); }
    // Chooses an entry in the assessment box's drop-down list with the mouse.
    void ChooseAssessment(int index) { ChooseFromList(form->cboAssessment, index); }
    static void ChooseFromList(QComboBox* combo, int index);

    TestFolder tf{true, true};
    ScriptedDialogs dialogs;
    std::unique_ptr<frmManage> form;
};

// One assessment with two topics; "Equations" has the subtopics "Linear" and "Quadratic".
class AlgebraFixture : public ManageFixture {
public:
    void SetUp() override {
        a = AddAssessment("Algebra");
        equations = AddTopic(a, "Equations");
        geometry = AddTopic(a, "Geometry");
        linear = AddSubtopic(a, equations, "Linear");
        quadratic = AddSubtopic(a, equations, "Quadratic");
        angles = AddSubtopic(a, geometry, "Angles");
    }
    std::int32_t AddPictured(std::int32_t topic, std::int32_t subtopic, const std::string& answer) {
        const auto q = AddQuestion(a, topic, subtopic, answer);
        WritePicture(q);
        return q;
    }
    void Browse(const std::string& topic, const std::string& subtopic) {
        ClickTopic(topic);
        ClickSubtopic(subtopic);
    }
    std::string Counter() const { return form->lblQuestionCount->text().toStdString(); }
    std::string QuestionsLabel() const { return form->lblQuestions->text().toStdString(); }
    std::vector<std::int32_t> Browsed() const {
        std::vector<std::int32_t> out;
        for (const auto& q : modMain::DeckQuestionList) out.push_back(q.SOLIndex);
        return out;
    }
    bool PictureShown() const { return !form->imgQuestion->pixmap().isNull(); }

    std::int32_t a = 0, equations = 0, geometry = 0, linear = 0, quadratic = 0, angles = 0;
};

std::vector<std::string> Entries(const QListWidget* list);
std::vector<std::string> Entries(const QComboBox* combo);
std::string SelectedText(const QListWidget* list);

// The enabled state of the window's buttons, in a fixed order, for table checks.
struct ButtonStates {
    bool deleteAssessment, addNewQuestion, newTopic, deleteTopic, newSubtopic, deleteSubtopic;
    bool operator==(const ButtonStates&) const = default;
};
ButtonStates Buttons(const frmManage& form);
void PrintTo(const ButtonStates& b, std::ostream* os);
void PrintTo(const RecordedMessage& m, std::ostream* os);

inline RecordedMessage Msg(std::string text, std::string title) {
    return {std::move(text), std::move(title), MsgButtons::OK};
}
inline RecordedMessage Ask(std::string text, std::string title) {
    return {std::move(text), std::move(title), MsgButtons::YesNo};
}
