// The translations: each .ts file holds every text the sources pass to the translation, translated
// (lupdate, run on a copy as the update target runs it, finds nothing new, unfinished or gone);
// every placeholder of a source text and its mnemonic are kept in its translation; the program
// loads a translation for the user's locale, in a real run too.
#include <gtest/gtest.h>

#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <filesystem>
#include <fstream>

#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "app/Startup.h"
#include "app/Translations.h"
#include "app/frmAssessment.h"
#include "deck/ui/frmMain.h"
#include "deck/ui/frmSelect.h"
#include "platform/Paths.h"
#include "platform/Tr.h"
#include "platform/Progress.h"
#include "platform/qt/QtDialogs.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
    QString context;
    QString source;
    QString translation;
    QString type;  // "", "unfinished", "vanished", "obsolete"
};

std::vector<Entry> ReadTs(const QString& file) {
    std::vector<Entry> entries;
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    QXmlStreamReader xml(&f);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"name") context = xml.readElementText();
        else if (xml.name() == u"message") entry = Entry{context, {}, {}, {}};
        else if (xml.name() == u"source") entry.source = xml.readElementText();
        else if (xml.name() == u"translation") {
            entry.type = xml.attributes().value("type").toString();
            entry.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            entries.push_back(entry);
        }
    }
    EXPECT_FALSE(xml.hasError()) << file.toStdString() << ": " << xml.errorString().toStdString();
    return entries;
}

QSet<QString> Placeholders(const QString& text) {
    QSet<QString> found;
    static const QRegularExpression placeholder("%L?\\d+");
    for (auto m = placeholder.globalMatch(text); m.hasNext();) found.insert(m.next().captured());
    return found;
}

// The mnemonics: an "&" before a letter ("&&" is an ampersand shown as such, and one before
// anything else is no mnemonic either).
int Mnemonics(QString text) {
    text.replace("&&", "");
    static const QRegularExpression mnemonic("&\\w");
    return static_cast<int>(text.count(mnemonic));
}

// Runs lupdate as the update target does, on a copy of the .ts file; returns the copy.
QString UpdatedCopy(const TestFolder& folder, const QString& ts) {
    const QString copy = QString::fromStdString((folder.Path() / fs::path(ts.toStdString()).filename()).string());
    EXPECT_TRUE(QFile::copy(ts, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QStringList args = QString(QUIZLOOM_LUPDATE_OPTIONS).split(u'|', Qt::SkipEmptyParts);
    args << "@" QUIZLOOM_LUPDATE_SOURCE_LIST << "-ts" << copy;
    QProcess lupdate;
    lupdate.start(QUIZLOOM_LUPDATE, args);
    EXPECT_TRUE(lupdate.waitForFinished(120000));
    EXPECT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    return copy;
}

}  // namespace

TEST(Translations, EveryTextOfTheSourcesIsTranslatedWithItsPlaceholdersAndMnemonic) {
    const QStringList tsFiles = QString(QUIZLOOM_TS_FILES).split(u'|', Qt::SkipEmptyParts);
    ASSERT_FALSE(tsFiles.isEmpty());
    for (const QString& ts : tsFiles) {
        SCOPED_TRACE(ts.toStdString());
        TestFolder folder(false);
        const std::vector<Entry> entries = ReadTs(UpdatedCopy(folder, ts));
        // Far more than a handful: the windows' and the engines' texts are all there.
        EXPECT_GT(entries.size(), 300u);
        std::vector<std::string> problems;
        for (const Entry& e : entries) {
            const std::string where = e.context.toStdString() + " \"" + e.source.toStdString() + "\"";
            if (!e.type.isEmpty()) {
                problems.push_back(where + " is " + e.type.toStdString());
                continue;
            }
            if (e.translation.trimmed().isEmpty()) problems.push_back(where + " has an empty translation");
            if (Placeholders(e.source) != Placeholders(e.translation))
                problems.push_back(where + " and its translation \"" + e.translation.toStdString() +
                                   "\" have different placeholders");
            if (Mnemonics(e.source) != Mnemonics(e.translation))
                problems.push_back(where + " and its translation \"" + e.translation.toStdString() +
                                   "\" differ in their mnemonic");
            if (e.source.endsWith(u'\n') != e.translation.endsWith(u'\n'))
                problems.push_back(where + " and its translation end differently");
        }
        std::string all;
        for (const auto& p : problems) all += "\n  " + p;
        EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << all;
    }
}

// The language is the locale's first that Quizloom has: German for a German locale (with Qt's own
// texts where installed), nothing for English, which the sources are, even before German.
TEST(Translations, TheLocalesLanguageIsLoadedAndEnglishNeedsNone) {
    struct Case {
        QLocale locale;
        QString loaded;
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "de"},
        {QLocale(QLocale::German, QLocale::Austria), "de"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), ""},
        {QLocale(QLocale::Japanese, QLocale::Japan), ""},
        {QLocale::c(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(LoadTranslations(c.locale), c.loaded);
        const std::string title = Tr("frmMain", "No Questions");
        EXPECT_EQ(title, c.loaded.isEmpty() ? "No Questions" : "Keine Fragen");
        // Qt's own texts (a message box's Yes) in the same language: Debian's Qt translations, which
        // deps.sh installs.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), c.loaded.isEmpty() ? "&Yes" : "&Ja");
    }
    UnloadTranslations();
    EXPECT_EQ(Tr("frmMain", "No Questions").S(), "No Questions");
}

// Filling placeholders in one pass: a value holding a placeholder of its own stays as it is.
TEST(Translations, PlaceholdersAreFilledOnceInOrder) {
    EXPECT_EQ(Tr("Test", "%2 before %1")("a", std::string("b")).S(), "b before a");
    EXPECT_EQ(Tr("Test", "%1 of %2")("%2", 7).S(), "%2 of 7");
    EXPECT_EQ(Tr("Test", "100% of %1")(fs::path("/x/y")).S(), "100% of /x/y");
    EXPECT_EQ(Tr("Test", "%1 and %3")(1).S(), "1 and %3");
}

// A translation installed beside the program (share/quizloom/translations next to its bin
// folder) is taken before the one built into it: a newer or another language needs no new build.
TEST(Translations, AnInstalledTranslationComesBeforeTheBuiltInOne) {
    TestFolder root(false);
    const fs::path bin = root.Path() / "bin", installed = root.Path() / "share" / "quizloom" / "translations";
    fs::create_directories(bin);
    fs::create_directories(installed);
    fs::copy_file(QUIZLOOM_TEST_DRIVER, bin / "quizloom");
    const fs::path ts = root.Path() / "quizloom_de.ts";
    std::ofstream(ts) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                         "<TS version=\"2.1\" language=\"de_DE\"><context><name>frmAssessment</name>\n"
                         "<message><source>Error:  Database not found</source>"
                         "<translation>Datenbank fehlt (installierte Fassung)</translation></message>\n"
                         "</context></TS>\n";
    QProcess lrelease;
    lrelease.start(QUIZLOOM_LRELEASE, {QString::fromStdString(ts.string()), "-qm",
                                       QString::fromStdString((installed / "quizloom_de.qm").string())});
    ASSERT_TRUE(lrelease.waitForFinished(60000));
    ASSERT_EQ(lrelease.exitCode(), 0) << lrelease.readAllStandardError().toStdString();

    TestFolder home(false);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUIZLOOM_HOME", QString::fromStdString(home.Path().string()));
    env.remove("LANGUAGE");
    env.insert("LC_ALL", "de_DE.UTF-8");
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(QString::fromStdString((bin / "quizloom").string()), {});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString said = QString::fromUtf8(run.readAllStandardError());
    // The title is not in the installed file: the program's texts all come from that one file.
    EXPECT_TRUE(said.split(u'\n').contains("quizloom: Error: Datenbank fehlt (installierte Fassung)")) << said.toStdString();
}

// A real run in a German locale: the program's message at a start on a folder without a store
// is German, with Qt's locale read from the environment as on a desktop.
TEST(Translations, TheProgramSpeaksTheLanguageOfItsEnvironment) {
    struct Case {
        const char* language;
        const char* expected;
    };
    for (const Case& c : {Case{"de_DE.UTF-8", "quizloom: Fehler: Fehler:  Datenbank nicht gefunden"},
                          Case{"en_GB.UTF-8", "quizloom: Error: Error:  Database not found"}}) {
        SCOPED_TRACE(c.language);
        TestFolder folder(false);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUIZLOOM_HOME", QString::fromStdString(folder.Path().string()));
        env.remove("LANGUAGE");
        env.insert("LC_ALL", c.language);
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(QUIZLOOM_TEST_DRIVER, {});
        ASSERT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitCode(), 1);
        const QString said = QString::fromUtf8(run.readAllStandardError());
        EXPECT_TRUE(said.split(u'\n').contains(QString::fromUtf8(c.expected))) << said.toStdString();
    }
}

namespace {
// What a program prints on its output for these arguments (unzip, pdftotext).
QString Output(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
}  // namespace

// A deck and test sheet made in the German window speak German too: slide titles, picture
// descriptions, the key's heading and the message that names both files.
TEST(Translations, TheDeckAndTheSheetOfAGermanWindowAreGerman) {
    TestFolder folder(true, true);
    ExecSql(folder.Store(), "INSERT INTO Assessments (AssessmentName, Available) VALUES ('Grade 5', 1);"
                            "INSERT INTO Topics (Topic, AssessmentNum, Available) VALUES ('Fractions', 1, 1);"
                            "INSERT INTO Subtopics (TopicID, Subtopic, AssessmentNum, Available) VALUES (1, 'Halves', 1, 1);"
                            "INSERT INTO Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) "
                            "VALUES (1, 1, 'one half', 1, 1)");
    QImage picture(200, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(Paths::NewPictureFile(1).string()), "JPG"));
    ASSERT_EQ(LoadTranslations(QLocale(QLocale::German, QLocale::Germany)), "de");
    struct Unload {
        ~Unload() { UnloadTranslations(); }
    } unload;

    ScriptedDialogs dialogs;
    auto frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    QWidget* create = frame->Child(ChildId::Main);
    ASSERT_NE(create, nullptr);
    create->findChild<QRadioButton*>("optSelectNo")->click();
    auto* output = create->findChild<QComboBox*>("cboOutput");
    output->setCurrentIndex(output->findText("beides"));
    ASSERT_EQ(output->currentText(), "beides");
    create->findChild<QPushButton*>("cmdCreate")->click();
    frame->close();

    std::vector<std::filesystem::path> made;
    for (const auto& entry : std::filesystem::directory_iterator(Paths::PresentationFolder())) made.push_back(entry.path());
    std::sort(made.begin(), made.end());
    ASSERT_EQ(made.size(), 2u);
    const std::filesystem::path sheet = made[0].extension() == ".pdf" ? made[0] : made[1];
    const std::filesystem::path deck = made[0].extension() == ".pptx" ? made[0] : made[1];
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].title, "Präsentation gespeichert");
    EXPECT_EQ(dialogs.Messages()[0].text, "Die Präsentation und der Testbogen wurden als " + deck.string() + " und " +
                                              sheet.string() + " gespeichert.");

    const QString slides = Output("unzip", {"-p", QString::fromStdString(deck.string()), "ppt/slides/slide*.xml"});
    for (const char* german : {"Frage 1: Fractions - Halves", "Bild zu Frage 1 (Fractions - Halves)", "Lösungen",
                               "1) one half"})
        EXPECT_TRUE(slides.contains(QString::fromUtf8(german))) << german;
    for (const char* english : {"Question 1", "Picture of question", "Answer Key"})
        EXPECT_FALSE(slides.contains(QString::fromUtf8(english))) << english;
    const QString page = Output("pdftotext", {QString::fromStdString(sheet.string()), "-"});
    EXPECT_TRUE(page.contains(QString::fromUtf8("Lösungen"))) << page.toStdString();
    EXPECT_FALSE(page.contains("Answer Key")) << page.toStdString();
}

// The German review's keys are its captions' letters: A takes the question on show in ("Aufnehmen"),
// W leaves it out ("Weglassen"); I and E do nothing there.
TEST(Translations, TheGermanReviewTakesItsOwnKeys) {
    TestFolder folder(true, true);
    ExecSql(folder.Store(), "INSERT INTO Assessments (AssessmentName, Available) VALUES ('Grade 5', 1);"
                            "INSERT INTO Topics (Topic, AssessmentNum, Available) VALUES ('Fractions', 1, 1);"
                            "INSERT INTO Subtopics (TopicID, Subtopic, AssessmentNum, Available) VALUES (1, 'Halves', 1, 1);");
    for (int i = 1; i <= 4; ++i) {
        ExecSql(folder.Store(), "INSERT INTO Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) "
                                "VALUES (1, 1, 'one half', 1, 1)");
        QImage picture(200, 120, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(QString::fromStdString(Paths::NewPictureFile(i).string()), "JPG"));
    }
    ASSERT_EQ(LoadTranslations(QLocale(QLocale::German, QLocale::Germany)), "de");
    struct Unload {
        ~Unload() { UnloadTranslations(); }
    } unload;
    ScriptedDialogs dialogs;
    auto frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    auto* create = dynamic_cast<frmMain*>(frame->Child(ChildId::Main));
    ASSERT_NE(create, nullptr);
    create->findChild<QPushButton*>("cmdCreate")->click();  // "Fragen auswählen" is Ja
    QPointer<frmSelect> review = create->ReviewWindow();
    ASSERT_TRUE(review);
    QApplication::setActiveWindow(review);
    ASSERT_TRUE(QTest::qWaitForWindowActive(review));
    QTest::keyClick(review, Qt::Key_I);
    QTest::keyClick(review, Qt::Key_E);
    EXPECT_EQ(review->ReviewIndex, 1);
    QTest::keyClick(review, Qt::Key_A);
    EXPECT_EQ(review->IncludedCount, 1);
    EXPECT_EQ(review->ReviewIndex, 2);
    QTest::keyClick(review, Qt::Key_W);
    EXPECT_EQ(review->ReviewIndex, 3);
    EXPECT_EQ(review->IncludedCount, 1);
    EXPECT_EQ(review->findChild<QLabel*>("lblCount1")->text(), "Ausgewählte Fragen: 1");
    review->close();
    frame->close();
}

// The progress window of long work, in German: its Cancel button and the work's text.
TEST(Translations, TheProgressWindowIsGerman) {
    ASSERT_EQ(LoadTranslations(QLocale(QLocale::German, QLocale::Germany)), "de");
    struct Unload {
        ~Unload() { UnloadTranslations(); }
    } unload;
    QWidget over;
    QtDialogs dialogs;
    auto progress = dialogs.OpenProgress(Tr("frmMain", "Building the presentation..."), &over);
    auto* window = over.findChild<QProgressDialog*>("ProgressWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->labelText(), "Die Präsentation wird erstellt...");
    auto* cancel = window->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Abbrechen");
}
