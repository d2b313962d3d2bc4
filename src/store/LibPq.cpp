/*
 * Loads the PostgreSQL client library on the first call of Pq() and fills a table of its
 * functions.
 */
#include "store/LibPq.h"

#include <dlfcn.h>

#include <string>

#include "store/StoreConnection.h"
#include "platform/Tr.h"

namespace {

LibPq LoadLibPq() {
    // The library's name of every release since 8.3.
    void* handle = ::dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw StoreError(Tr("LibPq", "The PostgreSQL client library cannot be loaded: %1")(::dlerror()));
    LibPq lib;
// The header's list drives this, so a function added there is looked up here too; one missing
// symbol fails the whole load.
#define QUIZLOOM_LIBPQ_FIND(name)                                                            \
    lib.name = reinterpret_cast<decltype(lib.name)>(::dlsym(handle, #name));                \
    if (!lib.name) throw StoreError("The PostgreSQL client library has no " #name ".");
    QUIZLOOM_LIBPQ_FUNCTIONS(QUIZLOOM_LIBPQ_FIND)
#undef QUIZLOOM_LIBPQ_FIND
    return lib;
}

}  // namespace

const LibPq& Pq() {
    static const LibPq lib = LoadLibPq();
    return lib;
}
