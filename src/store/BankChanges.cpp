#include "store/BankChanges.h"

#include "store/StoreConnection.h"
#include "store/StoreEngine.h"

// The listening itself is the engine's (PostgresEngine); a program folder's store has nothing to
// tell.
namespace BankChanges {

bool Told() { return StoreOnServer(); }

int Descriptor() {
    try {
        return StoreIsOpen() ? Store().Engine().ChangesDescriptor() : -1;
    } catch (...) {
        return -1;
    }
}

bool Take() {
    try {
        return StoreIsOpen() && Store().Engine().TakeChanges();
    } catch (...) {
        return false;
    }
}

}  // namespace BankChanges
