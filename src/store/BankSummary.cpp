/*
 * Asks only for the first row of the assessment listing, since one settles the answer.
 */
#include "store/BankSummary.h"

#include "store/Statements.h"
#include "store/StoreConnection.h"

namespace BankSummary {

bool HasAssessment() {
    StoreConnection::RowStream rows(Store(), Sql::SelectAssessments(), {});
    return rows.Next();
}

}  // namespace BankSummary
