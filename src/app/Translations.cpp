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

bool Install(const QString& name, const QStringList& folders) {
    auto translator = std::make_unique<QTranslator>();
    for (const QString& folder : folders) {
        if (translator->load(name, folder) && !translator->isEmpty()) {
            QCoreApplication::installTranslator(translator.get());
            Loaded().push_back(std::move(translator));
            return true;
        }
    }
    return false;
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
        // "de_DE" is looked for as itself, then as "de".
        QStringList names{language};
        if (const qsizetype cut = language.indexOf(u'_'); cut > 0) names << language.left(cut);
        for (const QString& name : names) {
            if (!Install("quizloom_" + name, Folders())) continue;
            // Qt's own texts in the same language where they are installed; the program's are
            // complete without them (Qt's buttons then stay English).
            Install("qtbase_" + name, {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
            return name;
        }
    }
    return {};
}
