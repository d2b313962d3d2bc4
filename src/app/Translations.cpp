#include "app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>
#include <memory>
#include <vector>

namespace {
std::vector<std::unique_ptr<QTranslator>>& Loaded() {
    static std::vector<std::unique_ptr<QTranslator>> loaded;
    return loaded;
}

QStringList Folders() {
    return {QDir(QCoreApplication::applicationDirPath()).filePath("../share/quizloom/translations"),
            QStringLiteral(":/i18n")};
}

// The language of the file installed ("de"), or an empty string when none was found. A name
// "quizloom_de_AT" is looked for as itself, then as "quizloom_de" (QTranslator's search).
QString Install(const QString& name, const QStringList& folders) {
    auto translator = std::make_unique<QTranslator>();
    for (const QString& folder : folders) {
        if (translator->load(name, folder) && !translator->isEmpty()) {
            QCoreApplication::installTranslator(translator.get());
            const QString language = translator->language().section(u'_', 0, 0);
            Loaded().push_back(std::move(translator));
            return language;
        }
    }
    return {};
}
}  // namespace

void UnloadTranslations() {
    for (const auto& t : Loaded()) QCoreApplication::removeTranslator(t.get());
    Loaded().clear();
}

QString LoadTranslations(const QLocale& locale) {
    UnloadTranslations();
    for (QString language : locale.uiLanguages()) {
        language.replace(u'-', u'_');
        if (language == u"C" || language == u"POSIX" || language.startsWith(u"en")) return {};
        const QString loaded = Install("quizloom_" + language, Folders());
        if (loaded.isEmpty()) continue;
        // Qt's own texts in the same language where they are installed; the program's are
        // complete without them (Qt's buttons then stay English).
        Install("qtbase_" + loaded, {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
        return loaded;
    }
    return {};
}
