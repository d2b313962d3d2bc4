/*
 * Runs a whole import as one store transaction and keeps the picture files in step with it.
 */
#include "exchange/ImportTransaction.h"

#include <exception>

#include "platform/Progress.h"
#include "store/BankWrites.h"
#include "store/PictureStore.h"
#include "store/StoreConnection.h"
#include "store/StoreSession.h"

namespace Exchange {

std::int32_t ImportInOneTransaction(WrittenPictures& written, const std::function<std::int32_t()>& addAssessment,
                                    const std::function<void(std::int32_t)>& read) {
    written.Start(Pictures());
    try {
        StoreConnection::Transaction batch(Store());
        const std::int32_t assessmentNum = addAssessment();
        try {
            read(assessmentNum);
        } catch (const WorkCancelled&) {
            // Caught ahead of the general handler, so a cancelled import never reaches the commit
            // there.
            throw;  // rolled back, the assessment with the rest: nothing of the import stays
        } catch (const std::exception&) {
            if (!StoreOnServer()) {
                // Commits the hidden assessment with what was read so far; on a server everything
                // rolls back.
                BankWrites::HideAssessment(assessmentNum);
                batch.Commit();
            }
            throw;
        }
        // Pictures come first: if Flush throws, nothing has been committed.
        written.Flush();
        batch.Commit();
        return assessmentNum;
    } catch (...) {
        // Reached after batch has gone out of scope, so the transaction has ended before the
        // pictures are discarded.
        written.Discard();
        throw;
    }
}

}  // namespace Exchange
