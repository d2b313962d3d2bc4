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
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <map>
#include <set>

#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "app/Startup.h"
#include "app/Translations.h"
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

// The captions a window cuts: a button's or single-line caption's text (its mnemonic's "&" taking
// no room) wider than the room the control gives it.
std::vector<std::string> CutCaptions(QWidget* window) {
    std::vector<std::string> problems;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!Counts(w) || !w->isVisibleTo(window)) continue;
        QString text;
        int room = w->contentsRect().width();
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            text = b->text();
            QStyleOptionButton option;
            option.initFrom(b);
            room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).width() -
                   2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, b) / 2;
        } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->textFormat() != Qt::RichText) {
            text = l->text();
        } else {
            continue;
        }
        text.replace("&&", "\x01").remove(u'&').replace(u'\x01', u'&');
        for (const QString& line : text.split(u'\n')) {
            const int need = w->fontMetrics().horizontalAdvance(line);
            if (need > room)
                problems.push_back(w->objectName().toStdString() + " cuts \"" + line.toStdString() + "\" (" +
                                   std::to_string(need) + " px in " + std::to_string(room) + ")");
        }
    }
    return problems;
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
    for (const auto& p : CutCaptions(window)) out.push_back(name + ": " + p);
    for (const auto& p : AccessibleProblems(window)) out.push_back(name + ": " + p);
}

// Every window of the program, opened as the teacher opens them, each handed to visit (with the
// frame's menu for the windows inside the frame).
void Tour(const std::function<void(QWidget*, QMenuBar*)>& visit) {
    TestFolder folder(true, true);
    MakeBank(folder.Store());
    ScriptedDialogs dialogs;
    auto frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    QMenuBar* menu = frame->menuBar();

    // The windows inside the frame, each with the frame's menu.
    auto* create = dynamic_cast<frmMain*>(frame->Child(ChildId::Main));
    ASSERT_NE(create, nullptr);
    visit(create, menu);
    create->findChild<QAbstractButton*>("cmdCreate")->click();  // "Select Questions" is Yes
    QPointer<frmSelect> review = create->ReviewWindow();
    ASSERT_TRUE(review);
    visit(review, nullptr);
    review->close();
    for (ChildId id : {ChildId::Export, ChildId::Import, ChildId::Tutorial, ChildId::About}) {
        frame->LoadChild(id);
        visit(frame->Child(id), menu);
    }
    frame->LoadChild(ChildId::Manage);
    auto* manage = dynamic_cast<frmManage*>(frame->Child(ChildId::Manage));
    ASSERT_NE(manage, nullptr);
    manage->lstTopics->setCurrentRow(0);
    manage->lstTopics_Click();
    manage->lstSubtopics->setCurrentRow(0);
    manage->lstSubtopics_Click();  // the question browser on show
    visit(manage, menu);

    // The windows of their own.
    {
        frmEditQuestion edit(manage->Selection());
        edit.Form_Load();
        edit.show();
        visit(&edit, nullptr);
    }
    {
        frmAddNewQuestion add(manage->Selection());
        add.Form_Load();
        add.show();
        add.fraPictureControls->show();
        visit(&add, nullptr);
        {
            frmNewInfo info(add.cboTopics, &add);
            info.Form_Load();
            info.show();
            visit(&info, nullptr);
        }
        {
            frmPictureText text(*add.picQuestion, &add);
            text.Form_Load();
            text.show();
            visit(&text, nullptr);
        }
        add.hide();
    }
    frame->close();
}

std::string Listed(const std::vector<std::string>& problems) {
    std::string all;
    for (const auto& p : problems) all += "\n  " + p;
    return all;
}

// Every text a window shows a person or a screen reader, by control and kind ("cmdCreate.text").
using Texts = std::map<std::string, QString>;

void AddMenuTexts(const QList<QAction*>& actions, const std::string& prefix, Texts& out) {
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        const std::string key = prefix + (a->objectName().isEmpty() ? a->text().toStdString() : a->objectName().toStdString());
        out[key + ".text"] = a->text();
        if (a->menu()) AddMenuTexts(a->menu()->actions(), key + "/", out);
    }
}

Texts TextsOf(QWidget* window, QMenuBar* menu) {
    QApplication::processEvents();
    Texts out;
    out["window.title"] = window->windowTitle();
    if (menu) AddMenuTexts(menu->actions(), "menu/", out);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!Counts(w) || !w->isVisibleTo(window)) continue;
        const std::string who = w->objectName().toStdString();
        out[who + ".toolTip"] = w->toolTip();
        out[who + ".accessibleName"] = w->accessibleName();
        out[who + ".accessibleDescription"] = w->accessibleDescription();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) out[who + ".text"] = b->text();
        if (auto* l = qobject_cast<QLabel*>(w)) out[who + ".text"] = l->text();
        if (auto* g = qobject_cast<QGroupBox*>(w)) out[who + ".title"] = g->title();
        if (auto* e = qobject_cast<QLineEdit*>(w)) out[who + ".placeholder"] = e->placeholderText();
        if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable())
            for (int i = 0; i < c->count(); ++i) out[who + ".item" + std::to_string(i)] = c->itemText(i);
        if (auto* list = qobject_cast<QListWidget*>(w))
            for (int i = 0; i < list->count(); ++i) {
                out[who + ".item" + std::to_string(i)] = list->item(i)->text();
                out[who + ".itemTip" + std::to_string(i)] = list->item(i)->toolTip();
            }
    }
    return out;
}

// What of a text is English words: the bank's own names, and the few words German writes alike
// (names of programs, file types and fonts), taken out.
QString EnglishWords(QString text) {
    static const QStringList same = {"Grade 5", "Fractions", "Halves", "Quizloom", "PowerPoint", "PDF", "OK",
                                     "Arial", "Calibri", "Courier New", "Courier", "MS Sans Serif",
                                     "Times New Roman", "Verdana"};
    text.remove(u'&');
    for (const QString& s : same) text.remove(s);
    return text;
}

bool HasWords(const QString& text) { return text.contains(QRegularExpression("[A-Za-z]{2,}")); }

}  // namespace

TEST(WindowTour, EveryWindowHasMnemonicsAndNamedControls) {
    QAccessible::setActive(true);
    std::vector<std::string> problems;
    Tour([&](QWidget* window, QMenuBar* menu) { CheckWindow(window, menu, problems); });
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << Listed(problems);
}

// The same tour in German: every window keeps a mnemonic of its own for each button and menu and a
// name for each control, and no text an English window shows is left English.
TEST(WindowTour, InGermanEveryWindowIsGermanWithMnemonicsAndNamedControls) {
    QAccessible::setActive(true);
    std::map<std::string, Texts> english;
    Tour([&](QWidget* window, QMenuBar* menu) { english[window->objectName().toStdString()] = TextsOf(window, menu); });
    ASSERT_EQ(LoadTranslations(QLocale(QLocale::German, QLocale::Germany)), "de");
    struct Unload {
        ~Unload() { UnloadTranslations(); }
    } unload;

    std::vector<std::string> problems;
    std::map<std::string, Texts> german;
    Tour([&](QWidget* window, QMenuBar* menu) {
        CheckWindow(window, menu, problems);
        german[window->objectName().toStdString()] = TextsOf(window, menu);
    });
    ASSERT_EQ(german.size(), english.size());
    for (const auto& [window, texts] : english)
        for (const auto& [what, text] : texts) {
            const QString shown = german[window][what];
            if (HasWords(EnglishWords(text)) && shown == text)
                problems.push_back(window + " " + what + " is still English: \"" + text.toStdString() + "\"");
        }
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << Listed(problems);

    // The create window and the frame's menu, as a German teacher reads them.
    const Texts& create = german["frmMain"];
    const std::map<std::string, QString> expected = {
        {"fraAssessment.title", "Prüfungen"},
        {"fraTopics.title", "Themen"},
        {"fraSubtopics.title", "Unterthemen"},
        {"cmdCreate.text", "PowerPoint &erstellen"},
        {"lblQuestionNum.text", "Anzahl der &Fragen:"},
        {"menu/mnuCreate.text", "&PowerPoints erstellen"},
        {"menu/mnuManageAssessments.text", "Prüfungen &verwalten"},
        {"menu/mnuOptions/mnuPreferUnused.text", "&Zuletzt nicht verwendete Fragen bevorzugen..."},
    };
    for (const auto& [what, text] : expected) EXPECT_EQ(create.at(what), text) << what;
}
