#pragma once
// Asking a person for the server's password when it wants one. The program sets the asker at
// start-up (a password box); command-line tools may read it from the terminal. The password is
// kept only in memory, never written anywhere.
#include <functional>
#include <optional>
#include <string>

namespace StorePassword {

// Asked with the address (a password in it starred) and the try: 1, then 2 and 3 after the
// server did not take the password typed before.
using Asker = std::function<std::optional<std::string>(const std::string& address, int attempt)>;
void SetAsker(Asker asker);
// The asker's answer, or nothing when there is no asker or the person cancelled.
std::optional<std::string> Ask(const std::string& address, int attempt = 1);

// How many times a person is asked before the connection fails.
inline constexpr int kTries = 3;

}  // namespace StorePassword
