// startup_clicks DIR LABEL: opens the create window on the program folder DIR (made by
// startup_store) and times single user actions on it, each the median of several: "Select All" and
// "Clear All" over the topics, one click on a topic entry, one click on a subtopic entry, and the
// bare recount for comparison. Prints "name value unit" lines named after LABEL.
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/ConsoleDialogs.h"
#include "platform/Paths.h"
#include "store/StoreConnection.h"
#include "deck/ui/frmMain.h"
#include "store/modMain.h"

using Clock = std::chrono::steady_clock;

namespace {
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double TimeMs(const std::function<void()>& act) {
    const auto start = Clock::now();
    act();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void ClickRow(QListWidget* list, int row) {
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: startup_clicks DIR LABEL\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ConsoleDialogs dialogs("startup_clicks");
    Paths::SetProgramFolder(argv[1]);
    OpenStore(Paths::StoreFile());
    const std::string label = argv[2];
    const int runs = std::getenv("QUIZLOOM_STARTUP_RUNS") ? std::atoi(std::getenv("QUIZLOOM_STARTUP_RUNS")) : 5;
    {
        frmMain window;
        window.resize(1000, 700);
        window.show();
        window.Form_Load();
        auto* topics = window.findChild<QListWidget*>("lstTopics");
        auto* subtopics = window.findChild<QListWidget*>("lstSubtopics");
        if (!topics || topics->count() < 2 || subtopics->count() < 1 ||
            modMain::SelectedQuestionCount != modMain::QuestionList.UBound()) {
            std::fprintf(stderr, "startup_clicks: the window did not open on the whole assessment\n");
            return 1;
        }
        const std::int32_t all = modMain::SelectedQuestionCount;
        std::vector<double> selectAll, clearAll, topic, subtopic, recount;
        for (int r = 0; r < runs; ++r) {
            clearAll.push_back(TimeMs([&] { window.cmdClearAllTopics_Click(); }));
            selectAll.push_back(TimeMs([&] { window.cmdSelectAllTopics_Click(); }));
            // The second topic: the click moves the focus mark and switches the entry off; the
            // next click switches it on again.
            topic.push_back(TimeMs([&] { ClickRow(topics, 1); }));
            topic.push_back(TimeMs([&] { ClickRow(topics, 1); }));
            subtopic.push_back(TimeMs([&] { ClickRow(subtopics, 0); }));
            subtopic.push_back(TimeMs([&] { ClickRow(subtopics, 0); }));
            recount.push_back(TimeMs([&] { window.RefreshSelection(); }));
        }
        if (modMain::SelectedQuestionCount != all) {
            std::fprintf(stderr, "startup_clicks: %d eligible after the clicks, %d before\n",
                         modMain::SelectedQuestionCount, all);
            return 1;
        }
        std::printf("startup.click.select-all-topics.%s %.2f ms\n", label.c_str(), Median(selectAll));
        std::printf("startup.click.clear-all-topics.%s %.2f ms\n", label.c_str(), Median(clearAll));
        std::printf("startup.click.topic.%s %.2f ms\n", label.c_str(), Median(topic));
        std::printf("startup.click.subtopic.%s %.2f ms\n", label.c_str(), Median(subtopic));
        std::printf("startup.click.recount.%s %.2f ms\n", label.c_str(), Median(recount));
        window.Form_Unload();
    }
    CloseStore();
    return 0;
}
