// Store addresses as libpq reads them: which name a server, which carry a password however it is
// spelled, and how every message shows them (never with the password).
#include <gtest/gtest.h>

#include <fstream>

#include "TestFolder.h"
#include "store/StoreAddress.h"

namespace {

struct Spelling {
    const char* address;
    bool server;
    bool password;
};

// "secret" is the only password in the table; every masked form must be without it, whatever
// way it was written.
const Spelling kSpellings[] = {
    {"postgresql://db.school.test/quizloom", true, false},
    {"postgres://db.school.test/quizloom?sslmode=verify-full", true, false},
    {"postgresql://anna@db.school.test/quizloom", true, false},
    {"postgresql://[::1]:5432/quizloom", true, false},
    {"postgresql://anna:secret@db.school.test/quizloom", true, true},
    {"postgresql://anna:%73ecret@db.school.test/quizloom", true, true},
    {"postgresql://db.school.test/quizloom?password=secret", true, true},
    {"postgresql://db.school.test/quizloom?pass%77ord=secret", true, true},
    {"postgresql://db.school.test/quizloom?%70assword=secret", true, true},
    {"postgresql://db.school.test/quizloom?user=anna&%70%61%73%73%77%6F%72%64=secret&sslmode=require", true, true},
    {"postgresql://db.school.test/quizloom?password=%73%65%63%72%65%74", true, true},
    // Several hosts: the failover form.
    {"postgresql://db1.school.test:5432,db2.school.test:5433/quizloom?target_session_attrs=read-write", true, false},
    {"postgresql://anna:secret@db1.school.test,db2.school.test/quizloom", true, true},
    {"postgresql:///quizloom?host=/run/a,/run/b&target_session_attrs=prefer-standby", true, false},
    {"postgresql:///quizloom?host=/run/a,/run/b&pass%77ord=secret", true, true},
    // libpq's key=value form.
    {"host=db.school.test dbname=quizloom", true, false},
    {"host=db1.school.test,db2.school.test port=5432,5433 dbname=quizloom target_session_attrs=read-write", true, false},
    {"host=db.school.test dbname=quizloom password=secret", true, true},
    {"host=db.school.test dbname=quizloom password = 'secret'", true, true},
    {"host=db.school.test password='sec\\'ret' dbname=quizloom", true, true},
    // A password inside the database name, which is itself an address.
    {"dbname='postgresql://db.school.test/quizloom?password=secret'", true, true},
    // Files.
    {"/home/anna/Quizloom/Quizloom.mdb", false, false},
    {"/data/term=2/Quizloom.mdb", false, false},
    {"Quizloom.mdb", false, false},
};

}  // namespace

TEST(StoreAddressSpelling, LibpqDecidesWhatIsAServerAndWhatHoldsAPassword) {
    for (const Spelling& s : kSpellings) {
        SCOPED_TRACE(s.address);
        EXPECT_EQ(StoreAddress::IsServer(s.address), s.server);
        EXPECT_EQ(StoreAddress::HoldsPassword(s.address), s.password);
        const std::string masked = StoreAddress::Masked(s.address);
        EXPECT_EQ(masked.find("secret"), std::string::npos) << masked;
        EXPECT_EQ(masked.find("sec\\'ret"), std::string::npos) << masked;
        EXPECT_EQ(masked.find("%73ecret"), std::string::npos) << masked;
        EXPECT_EQ(masked.find("%73%65%63"), std::string::npos) << masked;
        if (!s.password) {
            EXPECT_EQ(masked, s.address) << "an address without a password is shown as it is";
        } else {
            EXPECT_FALSE(StoreAddress::HoldsPassword(masked) && masked.find("********") == std::string::npos) << masked;
            EXPECT_NE(masked.find("quizloom"), std::string::npos) << "the masked address still names the bank: " << masked;
        }
    }
}

TEST(StoreAddressSpelling, TheSettingsRefuseEverySpellingOfAPassword) {
    TestFolder folder(true);
    ::unsetenv("QUIZLOOM_STORE");
    for (const Spelling& s : kSpellings) {
        SCOPED_TRACE(s.address);
        { std::ofstream(folder.Path() / "Quizloom.ini") << "[store]\naddress=\"" << s.address << "\"\n"; }
        ::setenv("QUIZLOOM_STORE", s.address, 1);
        if (s.password) {
            try {
                StoreAddress::Configured();
                ADD_FAILURE() << "an address with a password was taken";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
            }
        } else {
            EXPECT_EQ(StoreAddress::Configured(), s.address);
        }
        ::unsetenv("QUIZLOOM_STORE");
    }
}

// An address libpq cannot read is refused for what it is; nothing of it is shown that could be a
// password.
TEST(StoreAddressSpelling, AnAddressLibpqCannotReadIsRefusedAndNeverShown) {
    const char* unreadable[] = {"postgresql://db.school.test/quizloom?passwort=secret",
                                "host=db.school.test dbname=quizloom password='secret"};
    for (const char* address : unreadable) {
        SCOPED_TRACE(address);
        EXPECT_TRUE(StoreAddress::IsServer(address));
        EXPECT_EQ(StoreAddress::Masked(address).find("secret"), std::string::npos) << StoreAddress::Masked(address);
        ::setenv("QUIZLOOM_STORE", address, 1);
        try {
            StoreAddress::Configured();
            ADD_FAILURE() << "an address libpq cannot read was taken";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
        }
        ::unsetenv("QUIZLOOM_STORE");
    }
}
