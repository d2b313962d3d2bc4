#pragma once
// The create window's choices as the teacher left them, kept per user in the settings file
// (~/.config/Quizloom/Quizloom.conf, under XDG_CONFIG_HOME when set) between runs.
#include <optional>

#include "deck/DeckBuilder.h"

namespace CreateWindowSettings {

// What "Create PowerPoint" writes: the slide deck, the printable test sheet, or both.
enum class Output { PowerPoint, Pdf, Both };

struct Choices {
    bool SelectQuestions = true;
    bool IncludeTopic = true;
    bool IncludeKey = true;
    Output Deck = Output::PowerPoint;
    bool AnswersInNotes = false;
    DeckBuilder::SlideLayout Layout = DeckBuilder::SlideLayout::Classic;
    bool operator==(const Choices&) const = default;
};

// The choices saved last, or nothing when this user has saved none. A value the file holds but
// this program does not know (written by hand, or by a later version) keeps its default.
std::optional<Choices> Load();
// Saves every choice; false when the settings file could not be written.
bool Save(const Choices& choices);

}  // namespace CreateWindowSettings
