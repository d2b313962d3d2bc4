#include "store/BankSummary.h"

#include "store/Statements.h"
#include "store/StoreConnection.h"

namespace BankSummary {

bool HasAssessment() {
    // One row is all it takes, read whole: a listing stopped after its first row is cancelled on a
    // server, over a connection of its own, which cost every start of a shared bank ~13 ms.
    return Store().Query(Sql::SelectAssessments() + " limit 1").RecordCount() > 0;
}

}  // namespace BankSummary
