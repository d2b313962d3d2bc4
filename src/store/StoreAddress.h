#pragma once
// Where the bank lives. The program folder's store file by default; a department's shared bank
// on a PostgreSQL server when an address is set: the environment variable QUIZLOOM_STORE, or
// "address" in the [store] group of the program folder's settings file Quizloom.ini, e.g.
//   [store]
//   address=postgresql://db.school.example/quizloom?sslmode=verify-full
// A server's address is anything libpq takes as one: its URL form (several hosts too) or its
// key=value form. libpq reads its own environment variables and ~/.pgpass for the rest.
#include <filesystem>
#include <string>

namespace StoreAddress {

// The settings file of the program folder.
std::filesystem::path SettingsFile();
// The same file in a given program folder.
std::filesystem::path SettingsFileIn(const std::filesystem::path& folder);

// The configured address: QUIZLOOM_STORE, else the settings file's, else the store file's path.
// Throws std::runtime_error for a server address that holds a password (a password is never kept
// in the clear: it belongs in ~/.pgpass, or is asked for at start-up) or that libpq cannot read;
// the message never shows the address.
std::string Configured();
// The same without the checks, for naming it in a message (through Masked).
std::string ConfiguredAsWritten();

// A server's address: a postgresql:// or postgres:// URL, or libpq's key=value form (it starts
// with one of libpq's own keywords and "="). Anything else is the path of a store file.
bool IsServer(const std::string& address);

// True when libpq, reading the server address, finds a password in it, however it is spelled
// ("user:secret@", "password=", percent-encoded, quoted, inside an address given as the database
// name). An address libpq cannot read does not count; Problem() refuses it.
bool HoldsPassword(const std::string& address);

// Why a server address cannot be used as it is (a password in it, or libpq cannot read it), in a
// sentence that never shows the address; empty when it can.
std::string Problem(const std::string& address);

// The address as every message shows it: as written when it holds no password; otherwise with
// the password replaced by asterisks, or, where that cannot be done surely, in a spelling
// rebuilt from what libpq read. An address libpq cannot read shows only what cannot hold one.
std::string Masked(const std::string& address);

}  // namespace StoreAddress
