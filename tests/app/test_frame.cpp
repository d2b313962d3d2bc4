// The frame, start-up and the program folder, on the offscreen platform with real stores.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <fstream>

#include "platform/Paths.h"
#include "platform/qt/ProgramFolderResolver.h"
#include "ScriptedDialogs.h"
#include "app/Startup.h"
#include "store/StoreConnection.h"
#include "TestFolder.h"
#include "app/frmAssessment.h"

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

}  // namespace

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
    // The six commands, then the Options menu of choices a teacher turns on only when wanted.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()) + 1);
    EXPECT_EQ(actions.back()->objectName().toStdString(), "mnuOptions");
    EXPECT_EQ(actions.back()->text().remove('&').toStdString(), "Options");
    ASSERT_NE(actions.back()->menu(), nullptr);
    EXPECT_EQ(actions.back()->menu()->actions().size(), 1);
    EXPECT_EQ(actions.back()->menu()->actions().front()->objectName().toStdString(), "mnuPreferUnused");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actions[static_cast<qsizetype>(i)]->objectName().toStdString(), expected[i].first);
        EXPECT_EQ(actions[static_cast<qsizetype>(i)]->text().remove('&').toStdString(), expected[i].second);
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

namespace {
// Every name under a folder, with a mark for folders and links (to see that nothing was left).
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder, ec))) return out;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const auto status = it->symlink_status();
        out.push_back(fs::relative(it->path(), folder).string() +
                      (fs::is_symlink(status) ? "@" : fs::is_directory(status) ? "/" : ""));
    }
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

// A portable folder copied by hand without its picture folder: the start makes it.
TEST(FrameStartup, MakesTheMissingPictureFolder) {
    TestFolder folder(true);
    fs::remove(folder.Files());
    ScriptedDialogs dialogs;
    auto frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder.Files())));
    EXPECT_TRUE(dialogs.Messages().empty());
    frame->close();
}

// Something else where the picture folder belongs: the start says so and stops, changing nothing.
TEST(FrameStartup, FileOrLinkInPlaceOfThePictureFolderStopsTheStart) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& files, const fs::path& elsewhere)> make;
        const char* message;
    };
    const Case cases[] = {
        {"plain file", [](const fs::path& files, const fs::path&) { std::ofstream(files) << "x"; },
         "The picture folder is a file, not a folder: "},
        {"link to a folder elsewhere", [](const fs::path& files, const fs::path& elsewhere) {
             fs::create_directory(elsewhere);
             fs::create_directory_symlink(elsewhere, files);
         }, "The picture folder is a link, not a folder: "},
        {"dangling link", [](const fs::path& files, const fs::path& elsewhere) {
             fs::create_directory_symlink(elsewhere, files);
         }, "The picture folder is a link, not a folder: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder(true);
        TestFolder outside(false);
        Paths::SetProgramFolder(folder.Path());
        ::setenv("QUIZLOOM_HOME", folder.Path().c_str(), 1);
        const fs::path elsewhere = outside.Path() / "pictures";
        fs::remove(folder.Files());
        c.make(folder.Files(), elsewhere);
        const auto before = Listing(folder.Path());
        const auto beforeOutside = Listing(outside.Path());
        ScriptedDialogs dialogs;
        auto frame = StartProgram();
        EXPECT_EQ(frame, nullptr);
        EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{
                                          {c.message + folder.Files().string(), "Error", MsgButtons::OK}}));
        EXPECT_FALSE(AnyTopLevelVisible());
        EXPECT_FALSE(StoreIsOpen());
        EXPECT_EQ(Listing(folder.Path()), before);
        EXPECT_EQ(Listing(outside.Path()), beforeOutside);
    }
}

// A per-user folder whose preparation fails leaves nothing behind: not the folder, not a picture
// folder, not a temporary folder, not the parents it had to make.
TEST(ProgramFolder, FailedPreparationLeavesNothingBehind) {
    TestFolder scratch(false);
    ::unsetenv("QUIZLOOM_HOME");
    const fs::path exe = scratch.Path() / "bin";
    fs::create_directories(exe);
    // A store that cannot be copied: the path names a folder.
    const fs::path unreadable = scratch.Path() / "prepared.mdb";
    fs::create_directory(unreadable);
    struct Case {
        const char* name;
        fs::path data;
        bool exists;
    };
    const Case cases[] = {
        {"new folder", scratch.Path() / "share" / "Quizloom", false},
        {"new folder and parents", scratch.Path() / "home" / "local" / "share" / "Quizloom", false},
        {"empty folder", scratch.Path() / "existing", true},
    };
    fs::create_directories(scratch.Path() / "share");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.exists) fs::create_directories(c.data);
        const auto before = Listing(scratch.Path());
        const ProgramFolderChoice choice = ResolveProgramFolder(exe, c.data, unreadable);
        EXPECT_EQ(choice.folder, c.data);
        EXPECT_FALSE(choice.error.empty());
        EXPECT_EQ(Listing(scratch.Path()), before);
    }
    // The same folders prepare whole from a good store, with nothing temporary beside them.
    const fs::path prepared = scratch.Path() / "good.mdb";
    fs::copy_file(PreparedStore(), prepared);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramFolderChoice choice = ResolveProgramFolder(exe, c.data, prepared);
        EXPECT_TRUE(choice.error.empty()) << choice.error;
        EXPECT_TRUE(fs::is_regular_file(c.data / "Quizloom.mdb"));
        for (const auto& name : Listing(c.data.parent_path()))
            EXPECT_EQ(name.find(".Quizloom-prepare"), std::string::npos) << name;
        for (const auto& name : Listing(c.data)) EXPECT_EQ(name.find(".Quizloom-prepare"), std::string::npos) << name;
    }
}
