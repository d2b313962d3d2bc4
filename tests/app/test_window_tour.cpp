// Every window of the program, opened as the teacher opens it, read the way keyboard users and
// screen readers read it: each button and menu has a mnemonic of its own within its window (the
// frame's menu counting for the windows inside it), Tab visits the controls in the layouts'
// order, and each control has a role and a name (its label's words) through Qt's accessibility
// interface.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <map>
#include <set>

#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "app/Startup.h"
#include "app/frmAssessment.h"
#include "capture/frmAddNewQuestion.h"
#include "capture/frmPictureText.h"
#include "deck/ui/frmMain.h"
#include "deck/ui/frmSelect.h"
#include "manage/frmEditQuestion.h"
#include "manage/frmManage.h"
#include "manage/frmNewInfo.h"
#include "platform/Paths.h"
#include "store/modMain.h"

namespace {

void MakeBank(const std::filesystem::path& store) {
    ExecSql(store, "INSERT INTO Assessments (AssessmentName, Available) VALUES ('Grade 5', 1);"
                   "INSERT INTO Topics (Topic, AssessmentNum, Available) VALUES ('Fractions', 1, 1);"
                   "INSERT INTO Subtopics (TopicID, Subtopic, AssessmentNum, Available) VALUES (1, 'Halves', 1, 1);");
    for (int i = 1; i <= 3; ++i) {
        ExecSql(store, "INSERT INTO Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) "
                       "VALUES (1, 1, '1/2', 1, 1)");
        QImage picture(200, 120, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(QString::fromStdString(Paths::NewPictureFile(i).string()), "JPG"));
    }
}

bool Counts(const QObject* o) {
    const QString name = o ? o->objectName() : QString();
    return !name.isEmpty() && !name.startsWith("qt_");
}

// The mnemonic keys of a window's buttons, captions with buddies, group titles and (for a window
// in the frame) the frame's menu; a button without one, or a key used twice, is a problem.
std::vector<std::string> MnemonicProblems(QWidget* window, QMenuBar* menu) {
    std::vector<std::string> problems;
    std::map<QString, std::string> owner;
    auto take = [&](const QString& text, const std::string& who) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (key.isEmpty()) return false;
        const QString k = key.toString();
        if (owner.count(k)) problems.push_back(who + " and " + owner[k] + " share " + k.toStdString());
        else owner[k] = who;
        return true;
    };
    if (menu)
        for (QAction* a : menu->actions())
            if (!take(a->text(), "menu " + a->text().toStdString())) problems.push_back("menu " + a->text().toStdString() + " has no mnemonic");
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!Counts(w) || !w->isVisibleTo(window)) continue;
        const std::string who = w->objectName().toStdString();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // Options come in pairs named alike ("Yes", "No" in each group): their group's title leads there.
            const bool letters = b->text().contains(QRegularExpression("[A-Za-z]"));
            if (!take(b->text(), who) && letters && !qobject_cast<QRadioButton*>(w))
                problems.push_back(who + " \"" + b->text().toStdString() + "\" has no mnemonic");
        } else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) {
            take(l->text(), who);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            take(g->title(), who);
        }
    }
    return problems;
}

// Every named control of the window, through the accessibility interface: a role of its own and
// a name.
void WalkAccessible(QAccessibleInterface* node, std::vector<std::string>& problems, int depth = 0) {
    if (!node || depth > 40) return;
    QObject* o = node->object();
    if (Counts(o) && depth > 0) {
        const std::string who = o->objectName().toStdString();
        const QAccessible::Role role = node->role();
        if (role == QAccessible::NoRole || role == QAccessible::Client)
            problems.push_back(who + " has no role of its own");
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w->isVisible() && node->text(QAccessible::Name).trimmed().isEmpty())
            problems.push_back(who + " has no name");
    }
    for (int i = 0; i < node->childCount(); ++i) WalkAccessible(node->child(i), problems, depth + 1);
}

std::vector<std::string> AccessibleProblems(QWidget* window) {
    std::vector<std::string> problems;
    WalkAccessible(QAccessible::queryAccessibleInterface(window), problems);
    return problems;
}

// The controls Tab visits, in order, from the window's first one.
std::vector<std::string> TabOrder(QWidget* window) {
    std::vector<std::string> order;
    std::set<QWidget*> seen;
    for (QWidget* w = window->nextInFocusChain(); w && w != window && !seen.count(w); w = w->nextInFocusChain()) {
        seen.insert(w);
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(window) || !w->isEnabled()) continue;
        if (!window->isAncestorOf(w)) continue;
        // A choice box's edit field is the box.
        QWidget* named = w;
        while (named && !Counts(named)) named = named->parentWidget();
        if (!named || named == window) continue;
        const std::string name = named->objectName().toStdString();
        if (order.empty() || order.back() != name) order.push_back(name);
    }
    return order;
}

// Both checks for one window, named in the failure.
void CheckWindow(QWidget* window, QMenuBar* menu, std::vector<std::string>& out) {
    QApplication::processEvents();
    const std::string name = window->objectName().toStdString();
    // Tab goes through the controls in the order the layouts list them (the search, which they
    // lack, after the assessment's buttons; the output area after the create button).
    static const std::map<std::string, std::vector<std::string>> kTabOrders = {
        {"frmMain", {"cboAssessment", "lstTopics", "cmdSelectAllTopics", "cmdClearAllTopics", "cmdSelectAllSub",
                     "lstSubtopics", "cmdSelectAllSubTopics", "cmdClearAllSubTopics", "optSelectYes", "optSelectNo",
                     "optTopicYes", "optTopicNo", "optKeyYes", "optKeyNo", "txtQuestions", "cmdCreate", "cboOutput",
                     "cboLayout", "chkNotes"}},
        {"frmSelect", {"cmdInclude", "cmdExclude", "cmdCreate", "cmdCancel"}},  // Back is off until a decision
        {"frmExport", {"cboAssessment", "cmdExport"}},
        {"frmImport", {"cmdImport"}},
        {"frmTutorial", {"txtLink", "cmdOK"}},
        {"frmAbout", {"txtLink", "cmdOK"}},
        {"frmManage", {"cboAssessment", "cmdAddAssessment", "cmdDeleteAssessment", "cmdAddNewQuestion", "txtSearch",
                       "cmdFindPrevious", "cmdFindNext", "lstTopics", "cmdNewTopic", "cmdDeleteTopic", "lstSubtopics",
                       "cmdNewSubtopic", "cmdDeleteSubtopic", "cmdRight", "cmdEditQuestion",
                       "cmdDeleteQuestion"}},  // "Previous Questions" is off on the first question
        {"frmEditQuestion", {"cboTopics", "cboSubtopics", "txtAnswer", "cmdSave", "cmdCancel"}},
        {"frmAddNewQuestion", {"cboTopics", "cboSubtopics", "txtAnswer", "cmdNewTopic", "cmdNewSubtopic", "cmdSave",
                               "cmdCancel", "cmdCrop", "cmdErase", "cmdText", "cmdUp", "cmdMoveLeft", "cmdCenter",
                               "cmdRight", "cmdDown", "cmdPaste"}},
        {"frmNewInfo", {"txtNewTopic", "txtNewSubtopic", "cmdSave", "cmdCancel"}},
        {"frmPictureText", {"optArial", "optCalibri", "optCourier", "optCourierNew", "optMSSansSerif",
                            "optTimesNewRoman", "optVerdana", "chkBold", "chkItalic", "chkUnderline", "lstFontSize",
                            "cmdAddText", "cmdCancel", "txtText"}},
    };
    if (auto expected = kTabOrders.find(name); expected == kTabOrders.end()) {
        out.push_back(name + ": no tab order to check it against");
    } else if (const auto order = TabOrder(window); order != expected->second) {
        std::string shown;
        for (const auto& n : order) shown += " " + n;
        out.push_back(name + ": tab order" + shown);
    }
    for (const auto& p : MnemonicProblems(window, menu)) out.push_back(name + ": " + p);
    for (const auto& p : AccessibleProblems(window)) out.push_back(name + ": " + p);
}

}  // namespace

TEST(WindowTour, EveryWindowHasMnemonicsAndNamedControls) {
    QAccessible::setActive(true);
    TestFolder folder(true, true);
    MakeBank(folder.Store());
    ScriptedDialogs dialogs;
    auto frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    QMenuBar* menu = frame->menuBar();
    std::vector<std::string> problems;

    // The windows inside the frame, each with the frame's menu.
    auto* create = dynamic_cast<frmMain*>(frame->Child(ChildId::Main));
    ASSERT_NE(create, nullptr);
    CheckWindow(create, menu, problems);
    create->findChild<QAbstractButton*>("cmdCreate")->click();  // "Select Questions" is Yes
    QPointer<frmSelect> review = create->ReviewWindow();
    ASSERT_TRUE(review);
    CheckWindow(review, nullptr, problems);
    review->close();
    for (ChildId id : {ChildId::Export, ChildId::Import, ChildId::Tutorial, ChildId::About}) {
        frame->LoadChild(id);
        CheckWindow(frame->Child(id), menu, problems);
    }
    frame->LoadChild(ChildId::Manage);
    auto* manage = dynamic_cast<frmManage*>(frame->Child(ChildId::Manage));
    ASSERT_NE(manage, nullptr);
    manage->lstTopics->setCurrentRow(0);
    manage->lstTopics_Click();
    manage->lstSubtopics->setCurrentRow(0);
    manage->lstSubtopics_Click();  // the question browser on show
    CheckWindow(manage, menu, problems);

    // The windows of their own.
    {
        frmEditQuestion edit(manage->Selection());
        edit.Form_Load();
        edit.show();
        CheckWindow(&edit, nullptr, problems);
    }
    {
        frmAddNewQuestion add(manage->Selection());
        add.Form_Load();
        add.show();
        add.fraPictureControls->show();
        CheckWindow(&add, nullptr, problems);
        {
            frmNewInfo info(add.cboTopics, &add);
            info.Form_Load();
            info.show();
            CheckWindow(&info, nullptr, problems);
        }
        {
            frmPictureText text(*add.picQuestion, &add);
            text.Form_Load();
            text.show();
            CheckWindow(&text, nullptr, problems);
        }
        add.hide();
    }
    frame->close();
    std::string all;
    for (const auto& p : problems) all += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << all;
}
