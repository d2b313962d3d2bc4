// Start-up on a shared bank whose server wants a password: the password box comes back after a
// password the server did not take, three tries in all, then the start-up error.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PgCluster.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "app/Startup.h"
#include "app/frmAssessment.h"
#include "store/StoreConnection.h"

namespace {

const char* kFirstPrompt = "Password for the question bank on the server: (Question Bank)";
const char* kAgainPrompt =
    "The server did not accept that password. Password for the question bank on the server: (Question Bank)";

// A server of the test's own where the teacher's role logs in with a password (everyone else: as
// the tests always do); the program folder names it in QUIZLOOM_STORE.
class PasswordStart : public ::testing::Test {
protected:
    std::unique_ptr<PgCluster> server = PgCluster::Primary("local all pw_teacher scram-sha-256");
    TestFolder folder{true, false};

    void SetUp() override {
        server->Admin("set password_encryption = 'scram-sha-256'; "
                      "create role pw_teacher login password 'right horse' in role quizloom_writer");
        ::setenv("QUIZLOOM_STORE", server->Url("pw_teacher").c_str(), 1);
        // Neither a password file nor the environment may answer for the teacher.
        ::setenv("PGPASSFILE", (folder.Path() / "no-pgpass").c_str(), 1);
        ::unsetenv("PGPASSWORD");
    }
    void TearDown() override {
        ::unsetenv("QUIZLOOM_STORE");
        ::unsetenv("PGPASSFILE");
        CloseStore();
    }
};

}  // namespace

TEST_F(PasswordStart, AMistypedPasswordIsAskedForAgain) {
    ScriptedDialogs dialogs;
    dialogs.AnswerPassword("wrong horse");
    dialogs.AnswerPassword("right horse");
    auto frame = StartProgram({});
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(dialogs.PasswordPrompts(), (std::vector<std::string>{kFirstPrompt, kAgainPrompt}));
    EXPECT_TRUE(StoreOnServer());
    EXPECT_EQ(Store().Query("select current_user as u").Fields("u").AsString(), "pw_teacher");
    for (const RecordedMessage& m : dialogs.Messages()) EXPECT_NE(m.title, "Error") << m.text;
    // A reconnection later uses the password that worked, without asking.
    server->Restart();
    EXPECT_EQ(Store().Query("select current_user as u").Fields("u").AsString(), "pw_teacher");
    EXPECT_EQ(dialogs.PasswordPrompts().size(), 2u);
    frame->close();
}

TEST_F(PasswordStart, ThreeWrongPasswordsEndInTheStartupError) {
    ScriptedDialogs dialogs;
    for (const char* typed : {"one", "two", "three"}) dialogs.AnswerPassword(typed);
    auto frame = StartProgram({});
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(dialogs.PasswordPrompts(), (std::vector<std::string>{kFirstPrompt, kAgainPrompt, kAgainPrompt}));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].title, "Error");
    EXPECT_EQ(dialogs.Messages()[0].text.rfind("Error:  Database not found\n\n", 0), 0u) << dialogs.Messages()[0].text;
    EXPECT_NE(dialogs.Messages()[0].text.find("password authentication failed"), std::string::npos)
        << dialogs.Messages()[0].text;
    EXPECT_FALSE(StoreIsOpen());
}

TEST_F(PasswordStart, CancellingThePasswordBoxEndsTheStartAtOnce) {
    ScriptedDialogs dialogs;
    dialogs.AnswerPassword("wrong");
    dialogs.AnswerPassword(std::nullopt);
    auto frame = StartProgram({});
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(dialogs.PasswordPrompts().size(), 2u);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text.rfind("Error:  Database not found", 0), 0u) << dialogs.Messages()[0].text;
}
