#include "ChildWindows.h"

#include "frmAbout.h"
#include "frmAssessment.h"
#include "frmManage.h"
#include "frmTutorial.h"

void RegisterChildWindows(frmAssessment& frame) {
    frame.RegisterChild(ChildId::Tutorial, [] { return new frmTutorial; });
    frame.RegisterChild(ChildId::About, [] { return new frmAbout; });
    frame.RegisterChild(ChildId::Manage, [] { return new frmManage; });
}
