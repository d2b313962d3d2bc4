#pragma once
// Hands a saved presentation to the user's presentation program: the command in the
// environment variable QUIZLOOM_VIEWER (the file is appended), none when it is "none", or else
// the desktop's choice for the file type. When it is not opened (by choice, or because no program
// could be started or found for it), a message says where the file was saved.
#include <filesystem>

void OpenPresentation(const std::filesystem::path& file);
// A deck and its test sheet saved together: the deck is opened as OpenPresentation does, and one
// message says where the sheet went (both files, when the deck is not opened).
void OpenPresentationWithSheet(const std::filesystem::path& deck, const std::filesystem::path& sheet);
// Makes the slide builder hand its files to OpenPresentation.
void InstallPresentationViewer();
