// The one UTF-8 reader and the one Windows-1252 table every part of the program shares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/Utf8.h"

namespace {

struct Case {
    const char* name;
    std::string bytes;
    // What a reader that goes on after each invalid byte sees: a code point, or -1 for a byte
    // that starts no valid sequence.
    std::vector<long> expected;
};

// Reads to the end the way a tolerant reader would, recording one entry per step. For E2 82 41 the
// lead byte fails and moves on by one, 82 then fails by itself, and 41 reads as 'A', giving -1,
// -1, 'A'.
std::vector<long> ReadAll(const std::string& bytes) {
    std::vector<long> seen;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t before = pos;
        char32_t cp = 0;
        const bool ok = Utf8::NextCodePoint(bytes, pos, cp);
        // A reader that stood still would keep this loop running for ever, since a failed EXPECT
        // does not stop it.
        EXPECT_GT(pos, before);
        if (!ok) {
            EXPECT_EQ(pos, before + 1) << "an invalid sequence moves on by one byte";
        }
        // No code point is negative, so -1 cannot be mistaken for one that was read.
        seen.push_back(ok ? static_cast<long>(cp) : -1);
    }
    return seen;
}

TEST(Utf8Test, ReadsValidAndRefusesEveryInvalidForm) {
    // The nul case gives its length because a plain literal would end at the zero byte. Literals
    // such as "\x80" "A" are split because a hex escape would otherwise take the following letter
    // as another digit.
    const std::vector<Case> cases = {
        {"ascii", "Az\x7F", {'A', 'z', 0x7F}},
        {"nul", std::string("\0", 1), {0}},
        {"two bytes, lowest", "\xC2\x80", {0x80}},
        {"two bytes, highest", "\xDF\xBF", {0x7FF}},
        {"three bytes, lowest", "\xE0\xA0\x80", {0x800}},
        {"euro sign", "\xE2\x82\xAC", {0x20AC}},
        {"three bytes, highest", "\xEF\xBF\xBF", {0xFFFF}},
        {"four bytes, lowest", "\xF0\x90\x80\x80", {0x10000}},
        {"four bytes, highest", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"overlong slash, two bytes", "\xC0\xAF", {-1, -1}},
        {"overlong A, two bytes", "\xC1\x81", {-1, -1}},
        {"overlong, three bytes", "\xE0\x80\xAF", {-1, -1, -1}},
        {"overlong U+07FF, three bytes", "\xE0\x9F\xBF", {-1, -1, -1}},
        {"overlong, four bytes", "\xF0\x8F\xBF\xBF", {-1, -1, -1, -1}},
        {"first surrogate", "\xED\xA0\x80", {-1, -1, -1}},
        {"last surrogate", "\xED\xBF\xBF", {-1, -1, -1}},
        {"just below surrogates", "\xED\x9F\xBF", {0xD7FF}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {-1, -1, -1, -1}},
        {"lead F5", "\xF5\x80\x80\x80", {-1, -1, -1, -1}},
        {"lead F8 and FF", "\xF8\xFF", {-1, -1}},
        {"lone continuation", "\x80" "A", {-1, 'A'}},
        {"two bytes cut short", "\xC3", {-1}},
        {"three bytes cut short", "\xE2\x82", {-1, -1}},
        {"four bytes cut short", "\xF0\x9F\x98", {-1, -1, -1}},
        {"cut by an ASCII byte", "\xE2\x82" "A", {-1, -1, 'A'}},
        {"mixed", "a\xC3\xA9\xFF" "b", {'a', 0xE9, -1, 'b'}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.expected) << c.name;
}

TEST(Utf8Test, AppendWritesWhatTheReaderReadsBack) {
    // The values sit on the edges where the encoded length changes, such as 0x7F and 0x80 or 0x7FF
    // and 0x800, and on both sides of the surrogates, 0xD7FF and 0xE000. Surrogates themselves are
    // left out because the reader refuses them.
    for (char32_t cp : {0x0u, 0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu, 0x10000u, 0x10FFFFu}) {
        std::string bytes;
        Utf8::Append(bytes, cp);
        std::size_t pos = 0;
        char32_t back = 0;
        ASSERT_TRUE(Utf8::NextCodePoint(bytes, pos, back)) << std::hex << static_cast<unsigned>(cp);
        EXPECT_EQ(static_cast<unsigned>(back), static_cast<unsigned>(cp));
        // The one code point must use up all the bytes written, so extra bytes after it would fail
        // here.
        EXPECT_EQ(pos, bytes.size());
    }
    EXPECT_TRUE(Utf8::IsValid("caf\xC3\xA9 \xF0\x9F\x98\x80"));
    EXPECT_FALSE(Utf8::IsValid("caf\xC3"));
}

TEST(Cp1252Test, EveryByteRoundTrips) {
    // Getting all 256 bytes back also proves that no two bytes share a code point, since one code
    // point can return only one byte.
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = Cp1252::ToUnicode(static_cast<unsigned char>(b));
        EXPECT_EQ(Cp1252::FromUnicode(cp), b) << "byte " << b;
    }
}

TEST(Cp1252Test, KnownCharactersAndUnassignedBytes) {
    EXPECT_EQ(static_cast<unsigned>(Cp1252::ToUnicode(0x80)), 0x20ACu);
    EXPECT_EQ(static_cast<unsigned>(Cp1252::ToUnicode(0x92)), 0x2019u);
    EXPECT_EQ(static_cast<unsigned>(Cp1252::ToUnicode(0x9F)), 0x178u);
    // From 0xA0 upwards Windows-1252 agrees with Latin-1, so the byte and its code point are
    // equal.
    EXPECT_EQ(static_cast<unsigned>(Cp1252::ToUnicode(0xE9)), 0xE9u);
    // The five unassigned bytes stand for the C1 controls of their own value, both ways.
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(static_cast<unsigned>(Cp1252::ToUnicode(b)), b);
        EXPECT_EQ(Cp1252::FromUnicode(b), b);
    }
    // The other C1 controls have no byte: their byte values belong to other characters.
    for (char32_t cp : {0x80u, 0x82u, 0x9Fu}) EXPECT_EQ(Cp1252::FromUnicode(cp), -1) << std::hex << static_cast<unsigned>(cp);
    // 0x100 and 0x1F600 both end in a zero byte, so a lookup that cut the code point to eight bits
    // would wrongly answer 0. 0x201B lies close to 0x2019, which does have a byte.
    for (char32_t cp : {0x100u, 0x201Bu, 0xFFFDu, 0x1F600u}) EXPECT_EQ(Cp1252::FromUnicode(cp), -1);
}

TEST(BlanksTest, TrimsSpacesAndTabsOnly) {
    // Line breaks are not blanks here: "\na\r" comes back whole. Blanks inside the text stay as
    // well.
    const struct { const char* in; const char* out; } cases[] = {
        {"", ""}, {" \t ", ""}, {"a", "a"}, {"  a b\t", "a b"}, {"\ta\t", "a"}, {"\na\r", "\na\r"}, {". a .", ". a ."}};
    for (const auto& c : cases) {
        EXPECT_EQ(Blanks::Trim(c.in), c.out) << '"' << c.in << '"';
        EXPECT_EQ(Blanks::TrimView(c.in), c.out);
        // Text counts as blank exactly when trimming leaves nothing, so the empty string does too.
        EXPECT_EQ(Blanks::Only(c.in), std::string(c.out).empty());
    }
}

}  // namespace
