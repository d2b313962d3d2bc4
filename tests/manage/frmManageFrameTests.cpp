// The manage window inside the frame: its menu command, loading and unloading.
#include <QAction>

#include "app/ChildWindows.h"
#include "ManageFixture.h"
#include "app/frmAssessment.h"

using namespace modMain;
using ::testing::ElementsAre;

using frmManageInFrame = ManageFixture;

// Opens the manage window through the frame's menu command and closes it through the frame. The
// child windows must be registered before the command is used, and the assessment current at
// unloading must end up as LastID in the store.
TEST_F(frmManageInFrame, MenuCommandOpensItAndLeavingRemembersTheAssessment) {
    AddAssessment("Algebra");
    const auto b = AddAssessment("Biology");
    AddTopic(b, "Cells");
    SetLastID(b);
    frmAssessment frame;
    RegisterChildWindows(frame);
    QAction* command = frame.MenuAction(ChildId::Manage);
    ASSERT_TRUE(command->isEnabled());
    EXPECT_EQ(command->objectName().toStdString(), "mnuManageAssessments");

    command->trigger();
    auto* manage = dynamic_cast<frmManage*>(frame.Child(ChildId::Manage));
    ASSERT_NE(manage, nullptr);
    EXPECT_EQ(manage->cboAssessment->currentText().toStdString(), "Biology");
    EXPECT_THAT(Entries(manage->lstTopics), ElementsAre("Cells"));

    ManageFixture::ChooseFromList(manage->cboAssessment, 0);
    const auto a = CurrentAssessmentNum;
    // Overwrites the remembered id after the choice, so that the value read at the end can come
    // only from the unloading.
    ExecSql(tf.Store(), "update History set LastID = 0");
    frame.UnloadChild(ChildId::Manage);  // what every other menu command does first
    EXPECT_EQ(frame.Child(ChildId::Manage), nullptr);
    EXPECT_EQ(Scalar("select LastID from History"), std::to_string(a));
}
