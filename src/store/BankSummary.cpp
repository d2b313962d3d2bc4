#include "BankSummary.h"

#include "Statements.h"
#include "StoreConnection.h"

namespace BankSummary {

bool HasAssessment() {
    StoreConnection::RowStream rows(Store(), Sql::SelectAssessments(), {});
    return rows.Next();
}

}  // namespace BankSummary
