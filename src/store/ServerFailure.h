#pragma once
// A shared bank's server that failed is told apart from a fault of the bank itself: a picture the
// server could not hand over is not a missing picture, no deck or sheet is made from it, and the
// person reads the server's own reason.
#include <exception>
#include <string>

#include <QtGlobal>

namespace ServerFailure {

// What a person reads when the server cannot be reached (a new connection failed), and when the
// connection was lost under an operation that may not be repeated by itself.
inline constexpr const char* kUnreachable =
    QT_TRANSLATE_NOOP("ServerFailure", "The question bank's server could not be reached.");
inline constexpr const char* kConnectionLost =
    QT_TRANSLATE_NOOP("ServerFailure", "The connection to the question bank's server was lost.");

// True when the failure is one the server reported (a statement it failed, or the connection to
// it that failed): a StoreError carrying an SQLSTATE, which only a server gives.
bool Is(const std::exception& failure);

// The message, then, for a failure of the server, kUnreachable or kConnectionLost when that was
// the failure, and the server's own reason on a line of its own (one line, after "\r\n", as the
// import window gives its reasons). Any other failure: the message alone.
std::string Describe(const std::string& message, const std::exception& failure);

}  // namespace ServerFailure
