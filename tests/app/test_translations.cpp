// The translations: each .ts file holds every text the sources pass to the translation, translated
// (lupdate, run on a copy as the update target runs it, finds nothing new, unfinished or gone);
// every placeholder of a source text and its mnemonic are kept in its translation; the program
// loads a translation for the user's locale, in a real run too.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <filesystem>
#include <fstream>

#include "TestFolder.h"
#include "app/Translations.h"
#include "platform/Tr.h"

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
