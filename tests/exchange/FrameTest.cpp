// The export and import windows inside the program's frame.
#include <QAction>
#include <QComboBox>

#include "ChildWindows.h"
#include "ExchangeFixture.h"
#include "frmAssessment.h"
#include "frmExport.h"
#include "frmImport.h"

namespace {

class ExportInFrame : public ExchangeFixture {
protected:
    frmAssessment frame;
    ExportInFrame() { RegisterChildWindows(frame); }
};

TEST_F(ExportInFrame, MenuCommandsAreEnabledAndOpenTheWindows) {
    AddAssessmentRow("Grade 5");
    EXPECT_TRUE(frame.MenuAction(ChildId::Export)->isEnabled());
    EXPECT_TRUE(frame.MenuAction(ChildId::Import)->isEnabled());
    frame.MenuAction(ChildId::Export)->trigger();
    auto* exportWindow = dynamic_cast<frmExport*>(frame.Child(ChildId::Export));
    ASSERT_NE(exportWindow, nullptr);
    EXPECT_EQ(exportWindow->cboAssessment->currentText().toStdString(), "Grade 5");
    frame.MenuAction(ChildId::Import)->trigger();
    EXPECT_EQ(frame.Child(ChildId::Export), nullptr);
    EXPECT_NE(dynamic_cast<frmImport*>(frame.Child(ChildId::Import)), nullptr);
}

TEST_F(ExportInFrame, MissingPictureClosesTheWindowInTheFrame) {
    const auto a = AddAssessmentRow("Grade 5");
    const auto t = AddTopicRow(a, "Fractions");
    AddQuestionRow(t, AddSubtopicRow(t, a, "Adding"), a, "no picture");
    frame.LoadChild(ChildId::Export);
    auto* exportWindow = dynamic_cast<frmExport*>(frame.Child(ChildId::Export));
    ASSERT_NE(exportWindow, nullptr);
    exportWindow->cmdExport_Click();
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(frame.Child(ChildId::Export), nullptr);
}

}  // namespace
