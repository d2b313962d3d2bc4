// The programs of the capture benchmark (run.sh times them as whole processes):
//   capture_bench folder DIR
//       a program folder: a store with one assessment, topic and subtopic, and no questions.
//   capture_bench save-window DIR PICTURE
//       the add-question window's save, as the teacher does it: the window opens on the program
//       folder's assessment, the screenshot PICTURE (a PNG file) is pasted from the clipboard, an
//       answer is typed, Save is pressed and "Save?" answered Yes. The picture goes through the
//       drawing layer into the encoder's surface, and the encoder halves its chroma with the
//       drawing layer's HALFTONE stretch, as every saved question's does. Exits 0 when the window
//       said the question was saved, 1 otherwise (what it showed goes to the error stream).
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "capture/frmAddNewQuestion.h"
#include "platform/Dialogs.h"
#include "AnsweringDialogs.h"
#include "platform/Paths.h"
#include "store/StoreConnection.h"
#include "store/modMain.h"

namespace fs = std::filesystem;

namespace {

int Folder(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir / "Files");
    fs::copy_file(QUIZLOOM_BENCH_PREPARED_STORE, dir / "Quizloom.mdb");
    Paths::SetProgramFolder(dir);
    OpenStore(Paths::StoreFile());
    Store().Execute("insert into Assessments (AssessmentName, Available) values ('Bench', 1)");
    Store().Execute("insert into Topics (Topic, AssessmentNum, Available) values ('Screenshots', 1, 1)");
    Store().Execute("insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) values (1, 'Desktop', 1, 1)");
    CloseStore();
    return 0;
}

int SaveWindow(const fs::path& dir, const fs::path& picture) {
    const QImage screenshot(QString::fromStdString(picture.string()));
    if (screenshot.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", picture.c_str());
        return 1;
    }
    QApplication::clipboard()->setImage(screenshot);
    Paths::SetProgramFolder(dir);
    OpenStore(Paths::StoreFile());
    AnsweringDialogs dialogs({"Question Saved"}, {"Save?"});
    InstallDialogs(&dialogs);
    modMain::CurrentAssessmentNum = 1;
    for (const UserMessages& failed : {modMain::LoadTopics(), modMain::LoadSubtopics()}) {
        if (failed.empty()) continue;
        ShowMessages(failed);
        return 1;
    }
    {
        frmAddNewQuestion window;
        window.Form_Load();
        window.show();
        window.cmdPaste->click();
        window.txtAnswer->setText("The desktop");
        window.cmdSave->click();
    }
    CloseStore();
    InstallDialogs(nullptr);
    return dialogs.done ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "folder" && argc == 3) return Folder(argv[2]);
    if (mode == "save-window" && argc == 4) return SaveWindow(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: capture_bench folder DIR\n"
                 "       capture_bench save-window DIR PICTURE\n");
    return 2;
}
