#pragma once
// Facts about the whole bank that the frame needs before any window is open.

namespace BankSummary {

// True when the bank holds at least one assessment in use. Throws StoreError.
bool HasAssessment();

}  // namespace BankSummary
