// The frame, start-up and the program folder, on the offscreen platform with real stores.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <fstream>

#include "ProgramFolderResolver.h"
#include "ScriptedDialogs.h"
#include "Startup.h"
#include "StoreConnection.h"
#include "TestFolder.h"
#include "frmAssessment.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> events;

// A child window that records its load and unload.
class RecordingWindow : public ChildWindow {
public:
    explicit RecordingWindow(std::string name) : name_(std::move(name)) {}
    void Form_Load() override { events.push_back("load " + name_); }
    void Form_Unload() override { events.push_back("unload " + name_); }

private:
    std::string name_;
};

void RegisterAll(frmAssessment& frame) {
    const std::pair<ChildId, const char*> ids[] = {
        {ChildId::Main, "Main"},       {ChildId::Manage, "Manage"},     {ChildId::Export, "Export"},
        {ChildId::Import, "Import"},   {ChildId::Tutorial, "Tutorial"}, {ChildId::About, "About"}};
    for (auto [id, name] : ids) {
        std::string n = name;
        frame.RegisterChild(id, [n] { return new RecordingWindow(n); });
    }
}

bool AnyTopLevelVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return true;
    return false;
}

}  // namespace

TEST(FrameStartup, StoreProblemsEndBeforeAnyWindow) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"no store", [](const fs::path&) {}},
        {"zero bytes", [](const fs::path& f) { std::ofstream(f).flush(); }},
        {"text file", [](const fs::path& f) { std::ofstream(f) << "not a database\r\n"; }},
        {"no tables", [](const fs::path& f) { ExecSql(f, "CREATE TABLE Other (x INTEGER)"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder(false);
        if (std::string(c.name) == "no tables") {
            // sqlite creates the file on a read-write-create open
            std::ofstream(folder.Store()).flush();
        }
        c.make(folder.Store());
        ScriptedDialogs dialogs;
        auto frame = StartProgram();
        EXPECT_EQ(frame, nullptr);
        EXPECT_EQ(dialogs.Messages(),
                  (std::vector<RecordedMessage>{{"Error:  Database not found", "Error", MsgButtons::OK}}));
        EXPECT_FALSE(AnyTopLevelVisible());
        EXPECT_FALSE(StoreIsOpen());
    }
}

TEST(FrameStartup, OpensStoreAndShowsFrame) {
    TestFolder folder(true);
    ScriptedDialogs dialogs;
    auto frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(StoreIsOpen());
    EXPECT_EQ(frame->windowTitle(), "Quizloom");
    frame->close();
    EXPECT_FALSE(StoreIsOpen());
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST(FrameMenu, CaptionsNamesAndOrder) {
    TestFolder folder(true);
    ScriptedDialogs dialogs;
    frmAssessment frame;
    const QList<QAction*> actions = frame.menuBar()->actions();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"mnuCreate", "Create PowerPoints"},   {"mnuManageAssessments", "Manage Assessments"},
        {"mnuExport", "Export Assessment"},    {"mnuImport", "Import Assessment"},
        {"mnuTutorial", "Tutorial Videos"},    {"mnAbout", "About"}};
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actions[static_cast<qsizetype>(i)]->objectName().toStdString(), expected[i].first);
        EXPECT_EQ(actions[static_cast<qsizetype>(i)]->text().toStdString(), expected[i].second);
        EXPECT_EQ(actions[static_cast<qsizetype>(i)]->menu(), nullptr);  // no submenus
        EXPECT_FALSE(actions[static_cast<qsizetype>(i)]->isEnabled());   // nothing registered yet
    }
    frame.RegisterChild(ChildId::About, [] { return new RecordingWindow("About"); });
    EXPECT_TRUE(frame.MenuAction(ChildId::About)->isEnabled());
    EXPECT_FALSE(frame.MenuAction(ChildId::Export)->isEnabled());
}

TEST(FrameMenu, CommandsCloseEveryWindowFirstAndReloadTheirOwn) {
    TestFolder folder(true);
    ScriptedDialogs dialogs;
    frmAssessment frame;
    ASSERT_TRUE(frame.Form_Load());
    RegisterAll(frame);
    frame.show();
    events.clear();

    frame.MenuAction(ChildId::Manage)->trigger();
    ChildWindow* first = frame.Child(ChildId::Manage);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    frame.MenuAction(ChildId::Manage)->trigger();  // the open window's own command reloads it
    frame.MenuAction(ChildId::About)->trigger();
    EXPECT_EQ(frame.Child(ChildId::Manage), nullptr);
    EXPECT_NE(frame.Child(ChildId::About), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"load Manage", "unload Manage", "load Manage",
                                                "unload Manage", "load About"}));

    // A window closing itself through the frame (an OK button) from inside its own handler.
    events.clear();
    frame.Child(ChildId::About)->UnloadMe();
    QApplication::processEvents();
    EXPECT_EQ(frame.Child(ChildId::About), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"unload About"}));
}

TEST(FrameMenu, ClosingTheFrameUnloadsTheChildThenClosesTheStore) {
    TestFolder folder(true);
    ScriptedDialogs dialogs;
    frmAssessment frame;
    ASSERT_TRUE(frame.Form_Load());
    frame.RegisterChild(ChildId::Main, [] {
        struct StoreUser : RecordingWindow {
            StoreUser() : RecordingWindow("Main") {}
            void Form_Unload() override {
                // An unload handler still has the store: it may write History.
                events.push_back(StoreIsOpen() ? "unload Main with store" : "unload Main without store");
            }
        };
        return new StoreUser;
    });
    frame.show();
    frame.LoadChild(ChildId::Main);
    events.clear();
    frame.close();
    EXPECT_EQ(events, (std::vector<std::string>{"unload Main with store"}));
    EXPECT_FALSE(StoreIsOpen());
}

TEST(ProgramFolder, ChoiceRule) {
    TestFolder scratch(false);
    const fs::path exe = scratch.Path() / "bin", data = scratch.Path() / "data";
    fs::create_directories(exe);
    const fs::path prepared = scratch.Path() / "prepared.mdb";
    fs::copy_file(PreparedStore(), prepared);

    ::setenv("QUIZLOOM_HOME", "/somewhere/else", 1);
    EXPECT_EQ(ResolveProgramFolder(exe, data, prepared).folder, fs::path("/somewhere/else"));
    ::unsetenv("QUIZLOOM_HOME");

    // No store beside the executable: the per-user folder is prepared on first start...
    ProgramFolderChoice choice = ResolveProgramFolder(exe, data, prepared);
    EXPECT_EQ(choice.folder, data);
    EXPECT_TRUE(choice.error.empty());
    EXPECT_TRUE(fs::is_directory(data / "Files"));
    ASSERT_TRUE(fs::exists(data / "Quizloom.mdb"));
    // ...and a bank there is never replaced later.
    ExecSql(data / "Quizloom.mdb", "INSERT INTO Assessments (AssessmentName) VALUES ('Mine')");
    ResolveProgramFolder(exe, data, prepared);
    EXPECT_EQ(QueryScalar(data / "Quizloom.mdb", "SELECT AssessmentName FROM Assessments"), "Mine");

    // A portable install: the executable's folder holds a store.
    fs::copy_file(prepared, exe / "Quizloom.mdb");
    EXPECT_EQ(ResolveProgramFolder(exe, data, prepared).folder, exe);
}

// A store whose question key the store does not assign is refused at start-up like a missing one.
TEST(FrameStartup, StoreWithoutAssignedKeysEndsBeforeAnyWindow) {
    TestFolder folder(true);
    ExecSql(folder.Store(), "DROP TABLE Questions");
    ExecSql(folder.Store(), "CREATE TABLE Questions (SOLIndex INTEGER, TopicID INTEGER, SubtopicNum INTEGER, "
                            "Answer TEXT, AssessmentNum INTEGER, Available INTEGER)");
    ScriptedDialogs dialogs;
    auto frame = StartProgram();
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<RecordedMessage>{{"Error:  Database not found", "Error", MsgButtons::OK}}));
    EXPECT_FALSE(AnyTopLevelVisible());
    EXPECT_FALSE(StoreIsOpen());
}
