#include "ChildWindows.h"

#include "frmAbout.h"
#include "frmAddNewQuestion.h"
#include "frmAssessment.h"
#include "frmExport.h"
#include "frmImport.h"
#include "frmMain.h"
#include "frmManage.h"
#include "frmTutorial.h"

void RegisterChildWindows(frmAssessment& frame) {
    frame.RegisterChild(ChildId::Main, [] { return new frmMain; });
    frame.RegisterChild(ChildId::Manage, [] { return new frmManage; });
    frame.RegisterChild(ChildId::Export, [] { return new frmExport; });
    frame.RegisterChild(ChildId::Import, [] { return new frmImport; });
    frame.RegisterChild(ChildId::Tutorial, [] { return new frmTutorial; });
    frame.RegisterChild(ChildId::About, [] { return new frmAbout; });
    InstallAddNewQuestionOpener();  // the manage window's "Add New Question"
}
