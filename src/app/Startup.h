#pragma once
#include <filesystem>
#include <functional>
#include <memory>

class QWidget;
class frmAssessment;

// Start-up: the frame opens the store (or reports that it cannot and nothing is shown), then the
// start-up window loads inside the shown frame. Null when the program must end.
// On a bank without any assessment the shipped sample bank is offered first (FirstStart.h).
std::unique_ptr<frmAssessment> StartProgram();
// The same with the sample archive given (empty: none to offer).
std::unique_ptr<frmAssessment> StartProgram(const std::filesystem::path& sampleArchive);

// Before the QApplication exists: starts reading the catalogue the create window will open on,
// on a thread of its own, while the windows toolkit starts (store/CataloguePrefetch.h). Only for
// a program folder known without the toolkit (QUIZLOOM_HOME, or the executable's folder holding
// a store) whose store is its own file (no QUIZLOOM_STORE, no Quizloom.ini that may name a
// server); otherwise the window loads as ever. RunProgram stops the read on every way out.
void StartCataloguePrefetch();

// Names, version and icon of the application, and the translation for the user's locale; after
// the QApplication exists.
void SetUpApplication();

// The whole run once the application and its dialogs exist: chooses the program folder, makes
// sure no other run uses it (a second start shows a message and ends without touching anything),
// starts, runs until the frame closes and shuts down. Returns the exit code. frameShown is told
// of the frame once it is shown.
int RunProgram(const std::function<void(QWidget& frame)>& frameShown = {});

// The lock file that marks a program folder in use.
inline constexpr const char* kRunLockName = "Quizloom.lock";
