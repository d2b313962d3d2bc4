/*
 * Reads and writes single keys of one INI file, opening a new QSettings on each call so that no
 * value is held between calls; the typed getters and setters go through Value and SetValue.
 */
#include "store/UserSettings.h"

#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <stdexcept>

#include "platform/Tr.h"

namespace UserSettings {

namespace {
constexpr const char* kPreferUnusedKey = "deck/preferUnusedDecks";
constexpr const char* kSampleDeclinedKey = "firstStart/sampleBankDeclined";
}  // namespace

QString File() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Quizloom/Quizloom.conf";
}

QVariant Value(const QString& key, const QVariant& fallback) {
    QSettings settings(File(), QSettings::IniFormat);
    return settings.value(key, fallback);
}

void SetValue(const QString& key, const QVariant& value) {
    QSettings settings(File(), QSettings::IniFormat);
    settings.setValue(key, value);
    // setValue changes only the copy in memory; sync writes the file now, so that status can tell
    // of a failed write while the caller can still be told.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error(Tr("UserSettings", "The settings file could not be written."));
}

int PreferUnusedDecks() {
    bool ok = false;
    // Text that is no number leaves ok false and gives 0; 5000 gives 1000.
    const int decks = Value(kPreferUnusedKey, 0).toInt(&ok);
    // A value edited by hand out of range counts as its nearest sound value.
    return ok ? std::clamp(decks, 0, kMaxPreferUnusedDecks) : 0;
}

void SetPreferUnusedDecks(int decks) { SetValue(kPreferUnusedKey, std::clamp(decks, 0, kMaxPreferUnusedDecks)); }

bool SampleBankDeclined() { return Value(kSampleDeclinedKey, false).toBool(); }

void SetSampleBankDeclined(bool declined) { SetValue(kSampleDeclinedKey, declined); }

}  // namespace UserSettings
