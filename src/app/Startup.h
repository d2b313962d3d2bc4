#pragma once
#include <memory>

class frmAssessment;

// Start-up: the frame opens the store (or reports that it cannot and nothing is shown), then the
// start-up window loads inside the shown frame. Null when the program must end.
std::unique_ptr<frmAssessment> StartProgram();
