// One run per program folder, with real processes: a second start on the same folder is refused
// with a message and changes nothing; a run killed outright does not block the next start.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <thread>

#include "ScriptedDialogs.h"
#include "app/Startup.h"
#include "TestFolder.h"

namespace fs = std::filesystem;

namespace {

QProcessEnvironment Environment(const fs::path& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUIZLOOM_VIEWER", "none");
    env.insert("QUIZLOOM_HOME", QString::fromStdString(folder.string()));
    return env;
}

std::unique_ptr<QProcess> Start(const fs::path& folder) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(Environment(folder));
    p->start(QUIZLOOM_TEST_DRIVER, {});
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
}

// The process id the lock file names ("" while there is none).
std::string LockHolder(const fs::path& folder) {
    QFile f(QString::fromStdString((folder / kRunLockName).string()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readLine().trimmed().toStdString();
}

// Waits until the process holds the lock and has opened its window (its frame shows the store is
// open: the lock is taken before that).
bool WaitUntilHolding(QProcess& p, const fs::path& folder) {
    const std::string pid = std::to_string(p.processId());
    for (int i = 0; i < 200; ++i) {
        if (LockHolder(folder) == pid && fs::exists(folder / "Files")) return true;
        if (p.state() != QProcess::Running) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Name, size and change time of everything in the folder.
std::vector<std::string> Snapshot(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const auto t = fs::last_write_time(e.path()).time_since_epoch().count();
        out.push_back(e.path().string() + " " + (e.is_regular_file() ? std::to_string(e.file_size()) : "dir") + " " +
                      std::to_string(t));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The program's own messages among what it wrote to the error stream (Qt may add notes of its own).
std::vector<std::string> Messages(QProcess& p) {
    std::vector<std::string> out;
    for (const QByteArray& line : p.readAllStandardError().split('\n'))
        if (line.startsWith("quizloom: ")) out.push_back(line.toStdString());
    return out;
}

void Kill(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    p.waitForFinished(10000);
}

}  // namespace

TEST(SingleRun, SecondStartOnTheSameFolderIsRefusedAndChangesNothing) {
    TestFolder folder(true);
    fs::remove(folder.Files());  // the first start makes it; a second start must not touch anything
    auto first = Start(folder.Path());
    ASSERT_TRUE(WaitUntilHolding(*first, folder.Path())) << first->readAllStandardError().toStdString();
    const auto before = Snapshot(folder.Path());

    auto second = Start(folder.Path());
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(second->exitCode(), 0);
    EXPECT_EQ(Messages(*second), std::vector<std::string>{
                                     "quizloom: Already Running: Quizloom is already running with this program folder."});
    EXPECT_EQ(Snapshot(folder.Path()), before);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(LockHolder(folder.Path()), std::to_string(first->processId()));

    Kill(*first);
    EXPECT_EQ(Messages(*first), std::vector<std::string>{});
}

TEST(SingleRun, LockOfAKilledRunDoesNotBlockTheNextStart) {
    TestFolder folder(true);
    auto first = Start(folder.Path());
    ASSERT_TRUE(WaitUntilHolding(*first, folder.Path()));
    const std::string firstPid = std::to_string(first->processId());
    Kill(*first);  // SIGKILL: no chance to remove its lock
    ASSERT_EQ(LockHolder(folder.Path()), firstPid);

    auto next = Start(folder.Path());
    EXPECT_TRUE(WaitUntilHolding(*next, folder.Path())) << next->readAllStandardError().toStdString();
    EXPECT_EQ(next->state(), QProcess::Running);
    Kill(*next);
    EXPECT_EQ(Messages(*next), std::vector<std::string>{});
}

// In this process: the run holds the lock while its frame is open and gives it back at the end;
// meanwhile a real second process is refused.
TEST(SingleRun, RunHoldsTheLockUntilItsFrameCloses) {
    TestFolder folder(true);
    ScriptedDialogs dialogs;
    std::string holderWhileOpen;
    int secondExit = -1;
    std::string secondSaid;
    const int rc = RunProgram([&](QWidget& frame) {
        QTimer::singleShot(0, &frame, [&] {
            holderWhileOpen = LockHolder(folder.Path());
            auto second = Start(folder.Path());
            if (second->waitForFinished(30000)) secondExit = second->exitCode();
            const auto said = Messages(*second);
            secondSaid = said.empty() ? "" : said.front();
            frame.close();
        });
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(holderWhileOpen, std::to_string(QCoreApplication::applicationPid()));
    EXPECT_EQ(secondExit, 1);
    EXPECT_EQ(secondSaid, "quizloom: Already Running: Quizloom is already running with this program folder.");
    EXPECT_FALSE(fs::exists(folder.Path() / kRunLockName));
    EXPECT_TRUE(dialogs.Messages().empty());
}
