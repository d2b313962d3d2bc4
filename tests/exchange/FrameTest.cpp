// The export and import windows inside the program's frame.
#include <QAction>
#include <QComboBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include "app/ChildWindows.h"
#include "ExchangeFixture.h"
#include "app/frmAssessment.h"
#include "exchange/frmExport.h"
#include "exchange/frmImport.h"
#include "platform/Paths.h"

namespace {

// The child windows must be registered before a menu command or LoadChild can create one, so the
// constructor does it for every test.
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
    // Opening the import has closed the export: the frame no longer returns a window for it.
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
    // The window was closed from inside its own click handler, and the frame has to let go of it
    // too. The old pointer must not be used from here on.
    EXPECT_EQ(frame.Child(ChildId::Export), nullptr);
}

TEST_F(ExportInFrame, AnotherMenuCommandWhilePackingClosesTheWindowSafely) {
    // The progress steps let pending events run; one of them may be a menu command that closes
    // the export window while it is still packing.
    const auto a = AddAssessmentRow("Grade 5");
    const auto t = AddTopicRow(a, "Fractions");
    const auto s = AddSubtopicRow(t, a, "Adding");
    // Twenty pictures give the packing many progress steps, so the pending menu command gets its
    // turn before the end.
    for (int i = 0; i < 20; ++i) AddPicture(AddQuestionRow(t, s, a, "q" + std::to_string(i)), i);
    frame.LoadChild(ChildId::Export);
    auto* exportWindow = dynamic_cast<frmExport*>(frame.Child(ChildId::Export));
    ASSERT_NE(exportWindow, nullptr);
    const std::filesystem::path zip = archives / "Grade 5.zip";
    dialogs.AnswerFile(zip.string());
    bool disabledWhilePacking = false;
    QEventLoop loop;  // the program's own event loop, in which handlers run
    // The inner timer is queued before the click, yet it can fire only when the export lets events
    // run. It therefore lands in the middle of packing, notes that the button is disabled and
    // opens the import. Then click() returns and the loop ends.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            disabledWhilePacking = !exportWindow->cmdExport->isEnabled();
            frame.MenuAction(ChildId::Import)->trigger();
        });
        exportWindow->cmdExport->click();
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(disabledWhilePacking);
    EXPECT_NE(dynamic_cast<frmImport*>(frame.Child(ChildId::Import)), nullptr);
    EXPECT_EQ(dialogs.Messages(), (std::vector<RecordedMessage>{{"Export was successful.", "Export Complete"}}));
    // Four texts and twenty pictures: closing the window did not cut the archive short.
    EXPECT_EQ(EntryNames(zip).size(), 24u);
    EXPECT_EQ(RunQuiet("unzip -tq " + Quote(zip)), 0);
    EXPECT_TRUE(TreeOf(Paths::ExportFolder()).empty());
}

}  // namespace
