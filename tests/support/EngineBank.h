#pragma once
// A bank for one test on either engine: the program folder's SQLite store, or a fresh schema on
// the tests' PostgreSQL server. Both come with a program folder of their own (Files, Export, ...).
// Suites that must hold on both engines are parameterised over EngineNames().
#include <memory>
#include <string>
#include <vector>

#include "TestFolder.h"

class PgTestBank;

class EngineBank {
public:
    // engine: "sqlite" or "postgresql". openStore: open it as the program's store.
    explicit EngineBank(const std::string& engine, bool openStore = true);
    ~EngineBank();

    bool OnServer() const { return pg_ != nullptr; }
    // The store's address as the program takes it (a file path or a PostgreSQL URL).
    std::string Address() const;
    // The same bank for another login role (server only).
    std::string AddressAs(const std::string& role) const;
    // The same bank for a new login role of its own that is a member of group (quizloom_reader,
    // quizloom_writer); server only.
    std::string AddressAsNewMemberOf(const std::string& group) const;
    const TestFolder& Folder() const { return folder_; }
    // Statements run beside the program, as the bank's owner (fixtures and checks).
    void Exec(const std::string& sql) const;
    // The first column of the first row ("" for none, "NULL" for Null); yes/no values read 1/0.
    std::string Scalar(const std::string& sql) const;

private:
    TestFolder folder_;
    std::unique_ptr<PgTestBank> pg_;
};

inline std::vector<std::string> EngineNames() { return {"sqlite", "postgresql"}; }
