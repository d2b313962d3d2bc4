#pragma once
class frmAssessment;
// Registers every working window the program has with the frame.
void RegisterChildWindows(frmAssessment& frame);
