/*
 * Ties the frame to the concrete window classes. Each ChildId gets a factory that builds its
 * window when called, so registering constructs none of them. The opener for adding questions has
 * no ChildId here and is installed separately.
 */
#include "app/ChildWindows.h"

#include "info/frmAbout.h"
#include "capture/frmAddNewQuestion.h"
#include "app/frmAssessment.h"
#include "exchange/frmExport.h"
#include "exchange/frmImport.h"
#include "deck/ui/frmMain.h"
#include "manage/frmManage.h"
#include "info/frmTutorial.h"

void RegisterChildWindows(frmAssessment& frame) {
    frame.RegisterChild(ChildId::Main, [] { return new frmMain; });
    frame.RegisterChild(ChildId::Manage, [] { return new frmManage; });
    frame.RegisterChild(ChildId::Export, [] { return new frmExport; });
    frame.RegisterChild(ChildId::Import, [] { return new frmImport; });
    frame.RegisterChild(ChildId::Tutorial, [] { return new frmTutorial; });
    frame.RegisterChild(ChildId::About, [] { return new frmAbout; });
    InstallAddNewQuestionOpener();  // the manage window's "Add New Question"
}
