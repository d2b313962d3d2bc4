#pragma once
// The per-user settings file (~/.config/Quizloom/Quizloom.conf, or under XDG_CONFIG_HOME): what a
// teacher chose once and keeps between runs, whatever bank is open.
#include <QString>
#include <QVariant>

namespace UserSettings {

QString File();
QVariant Value(const QString& key, const QVariant& fallback = {});
// Throws std::runtime_error when the file cannot be written.
void SetValue(const QString& key, const QVariant& value);

// The draw prefers questions that were in none of the assessment's last N decks; 0 is off.
constexpr int kMaxPreferUnusedDecks = 1000;
int PreferUnusedDecks();
void SetPreferUnusedDecks(int decks);

// The teacher said No to the sample bank on a first start.
bool SampleBankDeclined();
void SetSampleBankDeclined(bool declined);

}  // namespace UserSettings
