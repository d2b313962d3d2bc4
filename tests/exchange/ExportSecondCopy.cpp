// A second copy of the program for the export tests: on the program folder given, it opens the
// store, exports the named assessment with the export window into the archive given, prints
// every message it showed ("title|text", one a line) and exits 0 when the export succeeded.
#include <QApplication>
#include <QComboBox>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "store/StoreConnection.h"
#include "exchange/frmExport.h"

namespace {
class AnsweringDialogs : public IDialogs {
public:
    explicit AnsweringDialogs(std::string archive) : archive_(std::move(archive)) {}
    bool succeeded = false;

    MsgResult MsgBox(const std::string& text, MsgButtons buttons, const std::string& title, MsgIcon) override {
        std::printf("%s|%s\n", title.c_str(), text.c_str());
        if (text == "Export was successful.") succeeded = true;
        return buttons == MsgButtons::OK ? MsgResult::OK : MsgResult::No;
    }
    std::string InputBox(const std::string& prompt, const std::string&, const std::string&) override {
        std::printf("unexpected input box|%s\n", prompt.c_str());
        return {};
    }
    std::string GetOpenFileName(const std::string& title, const std::string&, const std::string&) override {
        std::printf("unexpected open dialog|%s\n", title.c_str());
        return {};
    }
    std::string GetSaveFileName(const std::string&, const std::string&, const std::string&,
                                const std::string&) override {
        return archive_;
    }
    void ShowModal(QDialog&) override { std::printf("unexpected modal window|\n"); }
    void SetWaitCursor(bool) override {}

private:
    std::string archive_;
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: export_second_copy <program folder> <assessment> <archive>\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    Paths::SetProgramFolder(argv[1]);
    OpenStore(Paths::StoreFile());
    AnsweringDialogs dialogs(argv[3]);
    InstallDialogs(&dialogs);
    bool found = false;
    {
        frmExport window;
        window.show();
        window.Form_Load();
        const int index = window.cboAssessment->findText(QString::fromStdString(argv[2]));
        if (index >= 0) {
            found = true;
            window.cboAssessment->setCurrentIndex(index);
            window.cmdExport_Click();
        }
    }
    CloseStore();
    std::fflush(stdout);
    return found && dialogs.succeeded ? 0 : 1;
}
