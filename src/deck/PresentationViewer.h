#pragma once
// Hands a saved presentation to the user's presentation program: the command in the
// environment variable QUIZLOOM_VIEWER (the file is appended), nothing when it is "none", or
// else the desktop's choice for the file type. When nothing can open it, a message says where
// the file is.
#include <filesystem>

void OpenPresentation(const std::filesystem::path& file);
// Makes the slide builder hand its files to OpenPresentation.
void InstallPresentationViewer();
