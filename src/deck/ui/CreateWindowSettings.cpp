/*
 * Stores and reads the create window's choices as one group of the user's INI settings file. Save
 * turns each enum into a fixed word and Load turns the words back, so the pairs of conversion
 * functions must stay in step. Load starts from the defaults of Choices and overwrites a field
 * only when the file holds a word it knows.
 */
#include "deck/ui/CreateWindowSettings.h"

#include <QSettings>
#include <QString>

#include "store/UserSettings.h"

namespace CreateWindowSettings {

namespace {
constexpr const char* kGroup = "createWindow";

// Values are stored as words, not as the controls' captions or positions, so a change of
// either never turns a saved choice into another one.
QString OutputWord(Output o) {
    switch (o) {
    case Output::Pdf: return "pdf";
    case Output::Both: return "both";
    default: return "powerpoint";
    }
}
// A missing or unknown word gives no value, which makes Load keep the default.
std::optional<Output> OutputFromWord(const QString& w) {
    if (w == "powerpoint") return Output::PowerPoint;
    if (w == "pdf") return Output::Pdf;
    if (w == "both") return Output::Both;
    return std::nullopt;
}
// The stored word for Classic is "standard", not the "classic" of the command line.
QString LayoutWord(DeckBuilder::SlideLayout l) { return l == DeckBuilder::SlideLayout::Fit ? "fit" : "standard"; }
std::optional<DeckBuilder::SlideLayout> LayoutFromWord(const QString& w) {
    if (w == "standard") return DeckBuilder::SlideLayout::Classic;
    if (w == "fit") return DeckBuilder::SlideLayout::Fit;
    return std::nullopt;
}

// Leaves the flag untouched unless the entry is exactly "true" or "false", the words QSettings
// writes for a bool.
void ReadFlag(const QSettings& s, const char* key, bool& into) {
    const QVariant v = s.value(key);
    if (!v.isValid()) return;
    const QString w = v.toString();
    if (w == "true") into = true;
    else if (w == "false") into = false;
}
}  // namespace

std::optional<Choices> Load() {
    QSettings settings(UserSettings::File(), QSettings::IniFormat);
    if (!settings.childGroups().contains(kGroup)) return std::nullopt;
    settings.beginGroup(kGroup);
    if (settings.childKeys().isEmpty()) return std::nullopt;
    Choices c;
    ReadFlag(settings, "selectQuestions", c.SelectQuestions);
    ReadFlag(settings, "includeTopic", c.IncludeTopic);
    ReadFlag(settings, "includeAnswerKey", c.IncludeKey);
    ReadFlag(settings, "answersInNotes", c.AnswersInNotes);
    if (const auto o = OutputFromWord(settings.value("output").toString())) c.Deck = *o;
    if (const auto l = LayoutFromWord(settings.value("layout").toString())) c.Layout = *l;
    return c;
}

bool Save(const Choices& c) {
    QSettings settings(UserSettings::File(), QSettings::IniFormat);
    settings.beginGroup(kGroup);
    settings.setValue("selectQuestions", c.SelectQuestions);
    settings.setValue("includeTopic", c.IncludeTopic);
    settings.setValue("includeAnswerKey", c.IncludeKey);
    settings.setValue("output", OutputWord(c.Deck));
    settings.setValue("answersInNotes", c.AnswersInNotes);
    settings.setValue("layout", LayoutWord(c.Layout));
    settings.endGroup();
    // setValue may only cache the change; the status says whether writing worked once sync has
    // run.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace CreateWindowSettings
