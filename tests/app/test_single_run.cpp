// One run per program folder, with real processes: a second start on the same folder is refused
// with a message and changes nothing; a run killed outright does not block the next start; a lock
// left empty, damaged or by another computer is judged by what it holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "ScriptedDialogs.h"
#include "app/Startup.h"
#include "TestFolder.h"

namespace fs = std::filesystem;

static void PrintTo(const RecordedMessage& m, std::ostream* out) {
    *out << "\"" << m.text << "\" (" << m.title << (m.buttons == MsgButtons::YesNo ? ", Yes/No)" : ")");
}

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

// The program's own messages among what it wrote to the error stream (Qt may add notes of its own),
// each with the lines that follow it up to the next note.
std::vector<std::string> Messages(QProcess& p) {
    std::vector<std::string> out;
    bool inMessage = false;
    for (const QByteArray& line : p.readAllStandardError().split('\n')) {
        if (line.startsWith("quizloom: ")) {
            out.push_back(line.toStdString());
            inMessage = true;
        } else if (inMessage && !line.isEmpty() && !line.startsWith("QStandardPaths: ")) {
            out.back() += "\n" + line.toStdString();
        } else {
            inMessage = false;
        }
    }
    return out;
}

std::string AlreadyRunning(const fs::path& folder, std::int64_t pid, const std::string& where = "this computer") {
    return "Quizloom is already running with this program folder.\nLock file: " + (folder / kRunLockName).string() +
           " (process " + std::to_string(pid) + " on " + where + ")";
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
    EXPECT_EQ(Messages(*second), std::vector<std::string>{"quizloom: Already Running: " +
                                                          AlreadyRunning(folder.Path(), first->processId())});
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
    EXPECT_EQ(secondSaid,
              "quizloom: Already Running: " + AlreadyRunning(folder.Path(), QCoreApplication::applicationPid()));
    EXPECT_FALSE(fs::exists(folder.Path() / kRunLockName));
    EXPECT_TRUE(dialogs.Messages().empty());
}

// ---- What a start does with the lock it finds ----

namespace {

// A lock as Quizloom writes it: process id, program, host name, machine id and boot id, a line each.
std::string LockText(std::int64_t pid, const std::string& program, const std::string& host,
                     const std::string& machine, const std::string& boot) {
    return std::to_string(pid) + "\n" + program + "\n" + host + "\n" + machine + "\n" + boot + "\n";
}
std::string ThisHost() { return QSysInfo::machineHostName().toStdString(); }
std::string ThisMachine() { return QSysInfo::machineUniqueId().toStdString(); }
std::string ThisBoot() { return QSysInfo::bootUniqueId().toStdString(); }

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What is at a path, without following a link: a plain file's bytes, where a link points, ...
std::string Describe(const fs::path& path) {
    switch (fs::symlink_status(path).type()) {
    case fs::file_type::not_found: return "nothing";
    case fs::file_type::regular: return "file " + ReadAll(path);
    case fs::file_type::symlink: return "link to " + fs::read_symlink(path).string();
    case fs::file_type::directory: return "folder";
    default: return "other";
    }
}

void WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// What a start did: whether its frame opened, the lock while it ran, its exit code.
struct Outcome {
    int rc = -1;
    bool opened = false;
    std::string lockWhileOpen;
    bool lockWasLink = false;
};

class LockTest;

struct LockCase {
    const char* name;
    std::function<void(LockTest&)> make;  // leaves a lock in the folder
    std::vector<MsgResult> answers;       // to the start's questions, in order
    bool opens;                           // whether the start goes on
    // What the start says (empty: nothing).
    std::function<std::vector<RecordedMessage>(LockTest&)> says;
};

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class LockTest : public ::testing::TestWithParam<LockCase> {
public:
    ~LockTest() override {
        if (heldFd >= 0) ::close(heldFd);
        for (auto& p : children_) Kill(*p);
    }

    fs::path Lock() const { return folder.Path() / kRunLockName; }

    // A process of this computer that runs until the test ends, or one that has ended.
    std::int64_t LivePid() { return Child("sleep", {"600"}, false); }
    std::int64_t DeadPid() { return Child("true", {}, true); }

    Outcome Start() {
        Outcome o;
        o.rc = RunProgram([&](QWidget& frame) {
            o.opened = true;
            QTimer::singleShot(0, &frame, [&] {
                o.lockWasLink = fs::is_symlink(Lock());
                o.lockWhileOpen = ReadAll(Lock());
                frame.close();
            });
        });
        return o;
    }

    TestFolder folder{true};
    ScriptedDialogs dialogs;
    std::int64_t pid = 0;            // the process the lock names
    std::unique_ptr<QLockFile> held;  // a lock taken by the Qt lock file, as the version before this one did
    int heldFd = -1;                  // a lock file held open and locked by this test

private:
    std::int64_t Child(const char* program, const QStringList& args, bool wait) {
        children_.push_back(std::make_unique<QProcess>());
        QProcess& p = *children_.back();
        p.start(program, args);
        EXPECT_TRUE(p.waitForStarted(10000));
        const std::int64_t id = p.processId();
        if (wait) {
            EXPECT_TRUE(p.waitForFinished(10000));
        }
        return id;
    }
    std::vector<std::unique_ptr<QProcess>> children_;
};

RecordedMessage Refused(LockTest& t, const std::string& where = "this computer") {
    return {AlreadyRunning(t.folder.Path(), t.pid, where), "Already Running", MsgButtons::OK};
}
RecordedMessage OpenAnyway(LockTest& t, const std::string& host) {
    return {AlreadyRunning(t.folder.Path(), t.pid, "the computer \"" + host + "\"") +
                "\nOpen it here anyway? Only do so if Quizloom no longer runs there.",
            "Already Running", MsgButtons::YesNo};
}

std::vector<RecordedMessage> Nothing(LockTest&) { return {}; }

const LockCase kLockCases[] = {
    {"Empty", [](LockTest& t) { WriteAll(t.Lock(), ""); }, {}, true, Nothing},
    {"Garbage", [](LockTest& t) { WriteAll(t.Lock(), std::string("\x89\xff\x00\x13 no lock\n\x01", 14)); }, {}, true,
     Nothing},
    {"NoProcessId", [](LockTest& t) { WriteAll(t.Lock(), "\n" + ThisHost() + "\n"); }, {}, true, Nothing},
    {"ThisComputerDeadProcess",
     [](LockTest& t) {
         t.pid = t.DeadPid();
         WriteAll(t.Lock(), LockText(t.pid, "quizloom", ThisHost(), ThisMachine(), ThisBoot()));
     },
     {}, true, Nothing},
    {"ThisComputerLiveProcess",
     [](LockTest& t) {
         t.pid = t.LivePid();
         WriteAll(t.Lock(), LockText(t.pid, "sleep", ThisHost(), ThisMachine(), ThisBoot()));
     },
     {}, false, [](LockTest& t) { return std::vector<RecordedMessage>{Refused(t)}; }},
    {"ThisComputerLiveProcessHostOnly",  // the first three lines, as older Qt lock files have them
     [](LockTest& t) {
         t.pid = t.LivePid();
         WriteAll(t.Lock(), std::to_string(t.pid) + "\nsleep\n" + ThisHost() + "\n");
     },
     {}, false, [](LockTest& t) { return std::vector<RecordedMessage>{Refused(t)}; }},
    {"ThisComputerProcessIdReusedByAnotherProgram",
     [](LockTest& t) {
         t.pid = t.LivePid();
         WriteAll(t.Lock(), LockText(t.pid, "quizloom", ThisHost(), ThisMachine(), ThisBoot()));
     },
     {}, true, Nothing},
    {"ThisComputerBeforeARestart",
     [](LockTest& t) {
         t.pid = t.LivePid();
         WriteAll(t.Lock(), LockText(t.pid, "sleep", ThisHost(), ThisMachine(), "00000000-1111-2222-3333-444444444444"));
     },
     {}, true, Nothing},
    {"HeldByARunOfTheVersionBefore",  // the Qt lock file, held by this very process
     [](LockTest& t) {
         t.held = std::make_unique<QLockFile>(QString::fromStdString(t.Lock().string()));
         t.held->setStaleLockTime(0);
         ASSERT_TRUE(t.held->tryLock(0));
         t.pid = QCoreApplication::applicationPid();
     },
     {}, false, [](LockTest& t) { return std::vector<RecordedMessage>{Refused(t)}; }},
    {"OtherComputerNo",
     [](LockTest& t) {
         t.pid = 4242;
         WriteAll(t.Lock(), "4242\nquizloom\nstick-laptop\n");
     },
     {MsgResult::No}, false, [](LockTest& t) { return std::vector<RecordedMessage>{OpenAnyway(t, "stick-laptop")}; }},
    {"OtherComputerYes",
     [](LockTest& t) {
         t.pid = 4242;
         WriteAll(t.Lock(), LockText(4242, "quizloom", "stick-laptop", "0123456789abcdef0123456789abcdef",
                                     "00000000-1111-2222-3333-444444444444"));
     },
     {MsgResult::Yes}, true, [](LockTest& t) { return std::vector<RecordedMessage>{OpenAnyway(t, "stick-laptop")}; }},
    {"OtherComputerOfTheSameName",  // told apart by its machine id
     [](LockTest& t) {
         t.pid = t.LivePid();
         WriteAll(t.Lock(), LockText(t.pid, "sleep", ThisHost(), "0123456789abcdef0123456789abcdef",
                                     "00000000-1111-2222-3333-444444444444"));
     },
     {MsgResult::No}, false, [](LockTest& t) { return std::vector<RecordedMessage>{OpenAnyway(t, ThisHost())}; }},
    {"OtherComputerButHeldOpenHere",  // a run holds it (the folder shared over the network): never taken
     [](LockTest& t) {
         t.pid = 4242;
         WriteAll(t.Lock(), "4242\nquizloom\nstick-laptop\n");
         t.heldFd = ::open(t.Lock().c_str(), O_RDONLY | O_CLOEXEC);
         ASSERT_EQ(::flock(t.heldFd, LOCK_EX | LOCK_NB), 0);
     },
     {}, false, [](LockTest& t) { return std::vector<RecordedMessage>{Refused(t, "the computer \"stick-laptop\"")}; }},
    {"LinkToAFile",
     [](LockTest& t) {
         WriteAll(t.folder.Path() / "outside.txt", "not a lock");
         fs::create_symlink(t.folder.Path() / "outside.txt", t.Lock());
     },
     {}, true, Nothing},
    {"LinkToALiveLock",  // never followed, whatever it points at
     [](LockTest& t) {
         t.pid = t.LivePid();
         WriteAll(t.folder.Path() / "elsewhere.lock", LockText(t.pid, "sleep", ThisHost(), ThisMachine(), ThisBoot()));
         fs::create_symlink(t.folder.Path() / "elsewhere.lock", t.Lock());
     },
     {}, true, Nothing},
    {"LinkToNowhere", [](LockTest& t) { fs::create_symlink(t.folder.Path() / "nowhere", t.Lock()); }, {}, true,
     Nothing},
    {"Pipe", [](LockTest& t) { ASSERT_EQ(::mkfifo(t.Lock().c_str(), 0644), 0); }, {}, true, Nothing},
    {"AFolderInTheWay", [](LockTest& t) { fs::create_directory(t.Lock()); }, {}, false,
     [](LockTest& t) {
         return std::vector<RecordedMessage>{{"Quizloom cannot take over the lock file of this program folder.\n"
                                              "Lock file: " + t.Lock().string() + "\nIs a directory",
                                              "Error", MsgButtons::OK}};
     }},
};

}  // namespace

TEST_P(LockTest, StartJudgesTheLockItFinds) {
    const LockCase& c = GetParam();
    c.make(*this);
    if (HasFatalFailure()) return;
    const std::string before = Describe(Lock());
    const std::string outside = ReadAll(folder.Path() / "outside.txt");
    const std::string elsewhere = ReadAll(folder.Path() / "elsewhere.lock");
    for (MsgResult a : c.answers) a == MsgResult::Yes ? dialogs.AnswerYes() : dialogs.AnswerNo();

    const Outcome o = Start();
    EXPECT_EQ(dialogs.Messages(), c.says(*this));
    if (c.opens) {
        EXPECT_EQ(o.rc, 0);
        ASSERT_TRUE(o.opened);
        EXPECT_FALSE(o.lockWasLink);
        EXPECT_EQ(o.lockWhileOpen.substr(0, o.lockWhileOpen.find('\n')),
                  std::to_string(QCoreApplication::applicationPid()))
            << "the run took the lock over";
        EXPECT_FALSE(fs::exists(fs::symlink_status(Lock()))) << "and gave it back at its end";
    } else {
        EXPECT_EQ(o.rc, 1);
        EXPECT_FALSE(o.opened);
        EXPECT_EQ(Describe(Lock()), before) << "the lock is left as it was";
    }
    // Nothing a link pointed at is read as a lock, written or removed.
    EXPECT_EQ(ReadAll(folder.Path() / "outside.txt"), outside);
    EXPECT_EQ(ReadAll(folder.Path() / "elsewhere.lock"), elsewhere);
    EXPECT_FALSE(fs::exists(folder.Path() / "nowhere"));
}

INSTANTIATE_TEST_SUITE_P(Locks, LockTest, ::testing::ValuesIn(kLockCases),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// Two real starts at once on a lock left behind: one runs, the other is told that it runs.
TEST(SingleRun, TwoStartsAtOnceOnALeftOverLockGiveOneRun) {
    QProcess ended;  // a process of this computer that has ended
    ended.start("true", {});
    ASSERT_TRUE(ended.waitForFinished(10000));
    const std::string leftOver[] = {"", "\x01\x02 garbage",
                                    LockText(ended.processId(), "quizloom", ThisHost(), ThisMachine(), ThisBoot())};
    for (int round = 0; round < 24; ++round) {
        TestFolder folder(true);
        WriteAll(folder.Path() / kRunLockName, leftOver[round % 3]);
        std::unique_ptr<QProcess> starts[2] = {Start(folder.Path()), Start(folder.Path())};
        int first = -1;  // the start that ended
        for (int i = 0; i < 600 && first < 0; ++i) {
            for (int k = 0; k < 2 && first < 0; ++k) {
                if (starts[k]->state() == QProcess::NotRunning || starts[k]->waitForFinished(25)) first = k;
            }
        }
        ASSERT_GE(first, 0) << "round " << round << ": both starts run";
        QProcess& refused = *starts[first];
        QProcess& running = *starts[1 - first];
        EXPECT_TRUE(WaitUntilHolding(running, folder.Path())) << "round " << round;
        EXPECT_EQ(refused.exitCode(), 1) << "round " << round;
        EXPECT_EQ(Messages(refused), std::vector<std::string>{"quizloom: Already Running: " +
                                                              AlreadyRunning(folder.Path(), running.processId())})
            << "round " << round;
        Kill(running);
        EXPECT_EQ(Messages(running), std::vector<std::string>{}) << "round " << round;
    }
}
