#pragma once
// A message for the person that a layer which shows nothing (the store, the deck and sheet
// builders) hands to the window or tool that asked, which shows it (ShowMessages in
// platform/Dialogs.h).
#include <string>
#include <vector>

struct UserMessage {
    std::string text;
    std::string title;  // empty: the program's own, "Quizloom"
    bool operator==(const UserMessage&) const = default;
};

// Messages in the order they are to be shown; empty when there is nothing to tell.
using UserMessages = std::vector<UserMessage>;
