// Names matched without regard to letter case fold A-Z only, whatever the locale: these tests run
// once more in the tests' Turkish locale (TurkishLetterCase.*), where the C library's tolower
// keeps "I" as it is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/AsciiCase.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

class NameCase : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/ql-namecase-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(NameCase, AFileIsFoundUnderAnySpellingOfItsAsciiLetters) {
    for (const char* name : {"QUIZLOOMTEXTS.TXT", "Topics.Txt", "\xc3\x84pfel.txt", "\xc4\xb0stanbul.txt"})
        std::ofstream(dir / name) << "x";
    struct Case {
        const char* asked;
        const char* found;  // empty: none
    };
    const Case cases[] = {
        {"QuizloomTexts.txt", "QUIZLOOMTEXTS.TXT"},
        {"quizloomtexts.txt", "QUIZLOOMTEXTS.TXT"},
        {"TOPICS.TXT", "Topics.Txt"},
        {"topics.txt", "Topics.Txt"},
        {"\xc3\x84PFEL.TXT", "\xc3\x84pfel.txt"},  // the A with diaeresis as it was written
        {"\xc3\xa4pfel.txt", ""},                  // its small letter is another byte sequence
        {"\xc4\xb0STANBUL.TXT", "\xc4\xb0stanbul.txt"},
        {"istanbul.txt", ""},  // the dotted capital I is no ASCII letter
        {"topics.tx", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const fs::path found = Paths::FindFileNoCase(dir, c.asked);
        EXPECT_EQ(found.empty() ? std::string() : found.filename().string(), c.found);
    }
}

TEST(AsciiCaseFold, OnlyTheAsciiLettersFold) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    const Case cases[] = {
        {"TOPICS.TXT", "topics.txt", true},
        {"SOLIndex", "solindex", true},
        {"57.JPG", "57.jpg", true},
        {"[@`{", "{`@[", false},  // the neighbours of A-Z and a-z stay themselves
        {"@[`{", "`{@[", false},
        {"\xc3\x84", "\xc3\xa4", false},  // A and a with diaeresis
        {"\xc4\xb0", "i", false},          // dotted capital I
        {"\xc4\xb1", "i", false},          // dotless small i
        {"\xc4", "\xe4", false},           // the same letters in Latin-1
        {"topics.txt", "topics.txt ", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(AsciiCase::Equal(c.a, c.b), c.equal);
        EXPECT_EQ(AsciiCase::Lower(c.a) == AsciiCase::Lower(c.b), c.equal);
    }
    EXPECT_EQ(AsciiCase::Lower("QuizloomTexts.TXT \xc3\x84\xc4\xb0"), "quizloomtexts.txt \xc3\x84\xc4\xb0");
    std::string everyByte;
    for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
    const std::string lower = AsciiCase::Lower(everyByte);
    for (int b = 1; b < 256; ++b) {
        const char expected = b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : static_cast<char>(b);
        EXPECT_EQ(lower[static_cast<std::size_t>(b - 1)], expected) << "byte " << b;
    }
}

}  // namespace
