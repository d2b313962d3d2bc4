#pragma once
// libpq, loaded when a server bank is first used, not with the program: most runs use the program
// folder's store, and the library with the twenty it brings along (TLS, Kerberos, LDAP) cost
// every start about 10 ms of loading before main(). Only the engine layer uses it (the server's
// engine and the reading of server addresses).
#include <libpq-fe.h>

#define QUIZLOOM_LIBPQ_FUNCTIONS(X) \
    X(PQbackendPID) \
    X(PQcancel) \
    X(PQclear) \
    X(PQcmdStatus) \
    X(PQconnectdbParams) \
    X(PQconnectionNeedsPassword) \
    X(PQconnectionUsedPassword) \
    X(PQconninfoFree) \
    X(PQconninfoParse) \
    X(PQconsumeInput) \
    X(PQerrorMessage) \
    X(PQexec) \
    X(PQexecParams) \
    X(PQfinish) \
    X(PQfname) \
    X(PQfreeCancel) \
    X(PQfreemem) \
    X(PQftype) \
    X(PQgetCancel) \
    X(PQgetResult) \
    X(PQgetisnull) \
    X(PQgetlength) \
    X(PQgetvalue) \
    X(PQnfields) \
    X(PQnotifies) \
    X(PQntuples) \
    X(PQresultErrorField) \
    X(PQresultErrorMessage) \
    X(PQresultStatus) \
    X(PQsendQueryParams) \
    X(PQsetNoticeProcessor) \
    X(PQsetSingleRowMode) \
    X(PQsocket) \
    X(PQstatus) \
    X(PQtransactionStatus)

struct LibPq {
#define QUIZLOOM_LIBPQ_POINTER(name) decltype(&::name) name = nullptr;
    QUIZLOOM_LIBPQ_FUNCTIONS(QUIZLOOM_LIBPQ_POINTER)
#undef QUIZLOOM_LIBPQ_POINTER
};

// Loaded once and kept for the rest of the run; a load that failed throws StoreError and is tried
// again at the next use.
const LibPq& Pq();
