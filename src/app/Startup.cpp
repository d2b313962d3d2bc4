#include "Startup.h"

#include "ChildWindows.h"
#include "frmAssessment.h"

std::unique_ptr<frmAssessment> StartProgram() {
    auto frame = std::make_unique<frmAssessment>();
    RegisterChildWindows(*frame);
    if (!frame->Form_Load()) return nullptr;
    frame->show();
    // The create-presentation window is the start-up window once it is there.
    frame->LoadChild(ChildId::Main);
    return frame;
}
