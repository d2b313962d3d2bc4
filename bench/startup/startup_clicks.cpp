// startup_clicks DIR ACTIONS REPEAT: the create window in a process of its own, clicked as a teacher
// clicks it. It opens on the program folder DIR (made by startup_store), then does the
// comma-separated ACTIONS REPEAT times over and ends:
//   select-all, clear-all  a click on the topics' "Select All" or "Clear All" button
//   topic                  a click on the second topic's entry (the first switches it off, the
//                          next on again)
//   subtopic               a click on the focused topic's first subtopic entry (off, then on)
// The run scripts time the whole process against the same with REPEAT 0: what the clicks add.
// Prints "keys TOPIC FOCUSED SUBTOPIC" (the second topic's key, and the focused topic's and its first
// subtopic's keys: the entries the clicks switch), then the eligible count once the window is open
// and after every action, for the peer's counts to be checked against.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ConsoleDialogs.h"
#include "platform/Paths.h"
#include "store/StoreConnection.h"
#include "deck/ui/frmMain.h"
#include "store/modMain.h"

namespace {
int KeyOf(const QListWidgetItem* item) { return item->data(Qt::UserRole).toInt(); }

void ClickRow(QListWidget* list, int row) {
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: startup_clicks DIR ACTIONS REPEAT\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ConsoleDialogs dialogs("startup_clicks");
    std::vector<std::string> actions;
    {
        std::istringstream list(argv[2]);
        for (std::string a; std::getline(list, a, ',');) {
            if (a != "select-all" && a != "clear-all" && a != "topic" && a != "subtopic") {
                std::fprintf(stderr, "startup_clicks: no action %s\n", a.c_str());
                return 2;
            }
            actions.push_back(a);
        }
    }
    const int repeat = std::atoi(argv[3]);
    Paths::SetProgramFolder(argv[1]);
    OpenStore(Paths::StoreFile());
    {
        frmMain window;
        window.resize(1000, 700);
        window.show();
        window.Form_Load();
        auto* topics = window.findChild<QListWidget*>("lstTopics");
        auto* subtopics = window.findChild<QListWidget*>("lstSubtopics");
        auto* selectAll = window.findChild<QPushButton*>("cmdSelectAllTopics");
        auto* clearAll = window.findChild<QPushButton*>("cmdClearAllTopics");
        if (!topics || topics->count() < 2 || !subtopics || subtopics->count() < 1 || !selectAll || !clearAll ||
            !topics->currentItem() || modMain::SelectedQuestionCount != modMain::QuestionList.UBound()) {
            std::fprintf(stderr, "startup_clicks: the window did not open on the whole assessment\n");
            return 1;
        }
        std::printf("keys %d %d %d\n%d\n", KeyOf(topics->item(1)), KeyOf(topics->currentItem()),
                    KeyOf(subtopics->item(0)), modMain::SelectedQuestionCount);
        for (int r = 0; r < repeat; ++r)
            for (const std::string& a : actions) {
                if (a == "select-all") QTest::mouseClick(selectAll, Qt::LeftButton);
                else if (a == "clear-all") QTest::mouseClick(clearAll, Qt::LeftButton);
                else if (a == "topic") ClickRow(topics, 1);
                else ClickRow(subtopics, 0);
                std::printf("%d\n", modMain::SelectedQuestionCount);
            }
        window.Form_Unload();
    }
    CloseStore();
    return 0;
}
