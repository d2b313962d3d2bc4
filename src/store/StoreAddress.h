#pragma once
// Where the bank lives. The program folder's store file by default; a department's shared bank
// on a PostgreSQL server when an address is set: the environment variable QUIZLOOM_STORE, or
// "address" in the [store] group of the program folder's settings file Quizloom.ini, e.g.
//   [store]
//   address=postgresql://db.school.example/quizloom?sslmode=verify-full
// libpq reads its own environment variables and ~/.pgpass for the rest.
#include <filesystem>
#include <string>

namespace StoreAddress {

// The settings file of the program folder.
std::filesystem::path SettingsFile();
// The same file in a given program folder.
std::filesystem::path SettingsFileIn(const std::filesystem::path& folder);

// The configured address: QUIZLOOM_STORE, else the settings file's, else the store file's path.
// Throws std::runtime_error for an address that holds a password: a password is never kept in
// the clear (it belongs in ~/.pgpass, or is asked for at start-up).
std::string Configured();

bool IsServer(const std::string& address);

// True when a server address carries a password (":secret@" or "password=").
bool HoldsPassword(const std::string& address);

}  // namespace StoreAddress
