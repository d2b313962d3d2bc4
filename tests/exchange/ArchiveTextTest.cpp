// The record files of an exchange archive: exact bytes, encodings, and what the reader accepts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "exchange/ArchiveText.h"
#include "exchange/ExchangeArchive.h"
#include "TestFolder.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF as it stands on disk, so comparisons see the exact bytes. A file that
// cannot be opened gives an empty string rather than an exception.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Keeps the items in the order given, which is the order the expected records follow. T must be
// named where an item is itself a braced list, as in {{12, "Fractions"}}, because nothing can be
// deduced from that.
template <typename T>
OneBasedList<T> ListOf(std::initializer_list<T> items) {
    OneBasedList<T> list;
    for (const T& t : items) list.Append(t);
    return list;
}

// GoogleTest builds a new fixture object for each test, so each one works with its own TestFolder.
class ExchangeText : public ::testing::Test {
protected:
    TestFolder tf{true, false};
    // Only joins the path; the file exists once a writer or the test creates it.
    fs::path File(const char* name) const { return tf.Path() / name; }
};

TEST_F(ExchangeText, FractionsTopicIsTheDocumentedLine) {
    Exchange::WriteTopics(File("topics.txt"), ListOf<TopicRec>({{12, "Fractions"}}));
    EXPECT_EQ(ReadBytes(File("topics.txt")), "12,\"Fractions\"\r\n");
}

// Field order follows the record, not the order of assignment: a subtopic is topic, text, own
// number (NTN for the reader), a question is key, topic, answer, subtopic (NNTN). A negative
// number such as -7 keeps its sign.
TEST_F(ExchangeText, RecordsKeepTheirFieldOrder) {
    SubtopicRec s;
    s.TopicID = 12, s.SubtopicNum = -7, s.Subtopic = "Adding";
    QuestionRec q;
    q.SOLIndex = 57, q.TopicID = 12, q.SubtopicNum = 9, q.Answer = "";
    // The copy shares topic 12 and subtopic 9, so the two lines may differ only in key and answer.
    // Two records also show that the line end follows each one and doesn't merely separate them.
    QuestionRec q2 = q;
    q2.SOLIndex = 58, q2.Answer = "3/4";
    Exchange::WriteSubtopics(File("subtopics.txt"), ListOf<SubtopicRec>({s}));
    Exchange::WriteQuestions(File("questions.txt"), ListOf<QuestionRec>({q, q2}));
    Exchange::WriteAssessmentInfo(File("AssessmentInfo.txt"), "Grade 5 Maths");
    EXPECT_EQ(ReadBytes(File("subtopics.txt")), "12,\"Adding\",-7\r\n");
    // An empty answer is two double quotes.
    EXPECT_EQ(ReadBytes(File("questions.txt")), "57,12,\"\",9\r\n58,12,\"3/4\",9\r\n");
    EXPECT_EQ(ReadBytes(File("AssessmentInfo.txt")), "\"Grade 5 Maths\"\r\n");
}

// An empty list must give no bytes at all, not a lone line end that a reader would have to skip.
// The info file still holds its one record.
TEST_F(ExchangeText, AssessmentWithoutTopicsGivesEmptyFiles) {
    Exchange::WriteTopics(File("topics.txt"), {});
    Exchange::WriteSubtopics(File("subtopics.txt"), {});
    Exchange::WriteQuestions(File("questions.txt"), {});
    Exchange::WriteAssessmentInfo(File("AssessmentInfo.txt"), "Empty");
    // file_size throws when the path does not exist, so this also proves that the empty file was
    // created.
    EXPECT_EQ(fs::file_size(File("topics.txt")), 0u);
    EXPECT_EQ(fs::file_size(File("subtopics.txt")), 0u);
    EXPECT_EQ(fs::file_size(File("questions.txt")), 0u);
    EXPECT_EQ(ReadBytes(File("AssessmentInfo.txt")), "\"Empty\"\r\n");
}

TEST_F(ExchangeText, WritingReplacesAnOlderFile) {
    // The unnamed stream closes at the end of this statement, so the old content is on disk before
    // the writer runs. It has 43 bytes against 7 new ones, so a writer that did not truncate would
    // leave a tail.
    std::ofstream(File("topics.txt")) << "old content that is longer than the new one";
    Exchange::WriteTopics(File("topics.txt"), ListOf<TopicRec>({{1, "A"}}));
    EXPECT_EQ(ReadBytes(File("topics.txt")), "1,\"A\"\r\n");
}

TEST(ExchangeTextEncoding, Windows1252LettersAreOneByteEach) {
    cRecordWriter w;
    w.Text("Caf\u00e9 Stra\u00dfe 5\u20ac \u201cq\u201d");
    w.EndRecord();
    // The literal is split after \xdf because a hex escape takes in every hex digit that follows,
    // and the "e" of "Straße" is one.
    EXPECT_EQ(w.Bytes(), "\"Caf\xe9 Stra\xdf" "e 5\x80 \x93q\x94\"\r\n");
}

TEST(ExchangeTextEncoding, TextOutsideWindows1252IsWrittenWithQuestionMarksAndNoMark) {
    cRecordWriter w;
    w.Text("Caf\u00e9");
    w.EndRecord();
    w.Text("\u03a9 \u6f22");
    w.EndRecord();
    // Every file is Windows-1252, the one the Windows installations read; the other letters
    // become question marks there.
    EXPECT_EQ(w.Bytes(), "\"Caf\xe9\"\r\n\"? ?\"\r\n");
    // One text that loses something is enough to make the whole writer inexact, although the first
    // record fitted.
    EXPECT_FALSE(w.Exact());
    cRecordReader r(w.Bytes());
    EXPECT_EQ(r.ReadRecord("T").text, "Caf\u00e9");
    EXPECT_EQ(r.ReadRecord("T").text, "? ?");
    EXPECT_TRUE(r.Eof());
}

// One byte for each character as a reader sees it: a letter and its accents, an emoji and its
// modifiers, a flag are one question mark each; a letter that composes with its accent into one
// of Windows-1252 is that letter; marks that show nothing (direction marks, joiners, variation
// selectors) go.
TEST(ExchangeTextEncoding, EachCharacterAsSeenIsOneByte) {
    // Even where the visible letter survives, the text counts as changed: "e" plus U+0301 is two
    // code points but reads back as the single letter é. The family joined by U+200D is seven code
    // points and one mark, the two flags are four code points and two marks. Bytes that are not
    // UTF-8 count one by one, so \xff\xfe gives two marks.
    const std::pair<std::string, std::string> cases[] = {  // none of them carried exactly
        {"e\u0301", "\xe9"},
        {"A\u030a", "\xc5"},
        {"q\u0303 x", "? x"},
        {"\u1ec7", "?"},
        {"e\u0302\u0323", "?"},
        {"\U0001F44D\U0001F3FD", "?"},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", "?"},
        {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", "??"},
        {"\u00a9\uFE0F 2024", "\xa9 2024"},
        {"\u2764\uFE0F", "?"},
        {"\u200Fabc\u200E\u2067d\u2069\u200B", "abcd"},
        {"a\u200Db", "ab"},
        {"\u0928\u092e\u0938\u094d\u0924\u0947", "???"},
        {"\uAC00\u1100\u1161\u11A8", "??"},
        {"bad \xff\xfe utf", "bad ?? utf"},
        {"12\" and \"x\"", "12\x94 and \x94x\x94"},
    };
    for (const auto& [text, bytes] : cases) {
        cRecordWriter w;
        w.Text(text);
        // EndRecord has not been called, so the bytes stop at the closing quote without CR LF.
        EXPECT_EQ(w.Bytes(), "\"" + bytes + "\"") << text;
        EXPECT_FALSE(w.Exact()) << text;
    }
    cRecordWriter exact;
    // The counterpart: all of these have a byte of their own. The soft hyphen stays although it is
    // normally not displayed, unlike the joiners and direction marks above, which Windows-1252
    // cannot hold.
    exact.Text("Caf\u00e9 \u20ac \u2122 \u0153 5'6 a, b\ttab soft\u00adhyphen");
    EXPECT_EQ(exact.Bytes(), "\"Caf\xe9 \x80 \x99 \x9c 5'6 a, b\ttab soft\xadhyphen\"");
    EXPECT_TRUE(exact.Exact());
}

// The string includes the double quote, CR and LF, which must come back unchanged. The writer's
// replacement of those characters therefore has to stay out of ToWindows1252. Byte values to which
// Windows-1252 assigns no character must survive as well, so the mapping has to be one to one. NUL
// is left out.
TEST(ExchangeTextEncoding, EveryByteSurvivesWindows1252) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = ArchiveText::FromWindows1252(all);
    EXPECT_TRUE(ArchiveText::FitsWindows1252(utf8));
    EXPECT_EQ(ArchiveText::ToWindows1252(utf8), all);
}

// Without the mark, \xc3\xa9 reads as two letters even though it is also valid UTF-8 for é.
// Guessing from the content would silently change such a text.
TEST(ExchangeTextEncoding, TheMarkDecidesTheEncodingNotTheContent) {
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {"\"Caf\xe9\"", "Caf\u00e9"},                                   // Windows-1252
        {"\"\xc3\xa9 and \xc2\xb0" "C\"", "\u00c3\u00a9 and \u00c2\u00b0C"},  // 1252 that looks like UTF-8
        {"\xef\xbb\xbf\"Caf\xc3\xa9\"", "Caf\u00e9"},                  // marked UTF-8
        {"\"\x80 \x9c\"", "\u20ac \u0153"},
        {"\"plain\"", "plain"},
    };
    for (const Case& c : cases) {
        cRecordReader r(c.bytes);
        EXPECT_EQ(r.ReadRecord("T").text, c.text) << c.bytes;
    }
    // The constructor itself throws, before any record is read; there is no falling back to
    // Windows-1252 once the mark is present.
    EXPECT_THROW(cRecordReader("\xef\xbb\xbf\"\xe9\""), RecordFormatError);  // marked, yet no UTF-8
}

TEST(ExchangeTextEncoding, AMarkNeverReachesAName) {
    // The mark can stand before a number or before an opening quote, and either field must read as
    // if it were not there.
    for (const char* layout : {"NT", "T"}) {
        cRecordReader r(std::string("\xef\xbb\xbf") + (layout[0] == 'N' ? "12,\"Fractions\"\r\n" : "\"Fractions\"\r\n"));
        const cRecord rec = r.ReadRecord(layout);
        EXPECT_EQ(rec.text, "Fractions");
        if (layout[0] == 'N') {
            EXPECT_EQ(rec.numbers, std::vector<std::int32_t>{12});
        }
    }
}

// Texts as the Windows installations write them (between quotes, nothing escaped, Windows-1252),
// each in a record of every layout followed by another record.
TEST(ExchangeTextWindows, EveryWindowsTextReadsExactlyAndTheNextRecordToo) {
    const std::pair<std::string, std::string> texts[] = {  // bytes as written, text as read
        {"12\"", "12\""},
        {"5'6\"", "5'6\""},
        {"a\"\"b", "a\"\"b"},
        {"say \"hi\", then", "say \"hi\", then"},
        {"\"quoted\"", "\"quoted\""},
        {"\"", "\""},
        {"\"\"", "\"\""},
        {",", ","},
        {"\",\"", "\",\""},
        {"\"x\",5", "\"x\",5"},
        {"ends with,", "ends with,"},
        {"  padded  ", "  padded  "},
        {"", ""},
        {"O'Brien's 50%", "O'Brien's 50%"},
        {"Caf\xe9 \x80", "Caf\u00e9 \u20ac"},
        {"\xc3\xa9 and \xc2\xb0" "C", "\u00c3\u00a9 and \u00c2\u00b0C"},
    };
    // In letters, N is a number and T a text. The strings before and after are the bytes around
    // the quoted text, and numbers lists the values of both sides in order, so NTN with "12," and
    // ",-7" gives {12, -7}.
    struct Layout {
        const char* letters;
        std::string before, after;
        std::vector<std::int32_t> numbers;
    } layouts[] = {
        {"NT", "12,", "", {12}},
        {"NTN", "12,", ",-7", {12, -7}},
        {"NNTN", "57,12,", ",9", {57, 12, 9}},
        {"T", "", "", {}},
    };
    for (const Layout& l : layouts) {
        for (const auto& [bytes, text] : texts) {
            SCOPED_TRACE(std::string(l.letters) + " " + bytes);
            // A second record in the same layout shows whether the first read stopped exactly at
            // its line end.
            const std::string next = l.before + "\"next\"" + l.after + "\r\n";
            cRecordReader r(l.before + "\"" + bytes + "\"" + l.after + "\r\n" + next);
            const cRecord first = r.ReadRecord(l.letters);
            EXPECT_EQ(first.text, text);
            EXPECT_EQ(first.numbers, l.numbers);
            const cRecord second = r.ReadRecord(l.letters);
            EXPECT_EQ(second.text, "next");
            EXPECT_EQ(second.numbers, l.numbers);
            EXPECT_TRUE(r.Eof());
        }
    }
}

// What a record file carries reads back as written, the numbers around it included.
TEST(ExchangeTextRoundTrip, EveryTextReadsBackAsTheFileCarriesIt) {
    const std::pair<std::string, std::string> texts[] = {  // text, as read back
        {"", ""},
        {"plain", "plain"},
        {"a, b, and c", "a, b, and c"},
        {"O'Brien's", "O'Brien's"},
        {"12\"", "12\u201d"},
        {"say \"hi\", then", "say \u201dhi\u201d, then"},
        {"\",\"", "\u201d,\u201d"},
        {"  padded  ", "  padded  "},
        {"semi;colon", "semi;colon"},
        {"Caf\u00e9 \u00df \u20ac", "Caf\u00e9 \u00df \u20ac"},
        {"\u00c3\u00a9 and \u00c2\u00b0C", "\u00c3\u00a9 and \u00c2\u00b0C"},
        {"\u03a9 and \u6f22", "? and ?"},
    };
    for (const auto& [text, read] : texts) {
        cRecordWriter w;
        // The smallest 32-bit value is written as a subtraction because 2147483648 alone does not
        // fit an int. With the largest value after the text, both ends of the range are covered.
        w.Number(-2147483647 - 1);
        w.Text(text);
        w.Number(2147483647);
        w.EndRecord();
        w.Number(1);
        w.Text("next");
        w.Number(2);
        w.EndRecord();
        // Exact has to foretell the round trip: true just when the text reads back unchanged.
        EXPECT_EQ(w.Exact(), text == read) << text;
        cRecordReader r(w.Bytes());
        const cRecord first = r.ReadRecord("NTN");
        EXPECT_EQ(first.numbers, (std::vector<std::int32_t>{-2147483647 - 1, 2147483647})) << text;
        EXPECT_EQ(first.text, read);
        EXPECT_EQ(r.ReadRecord("NTN").text, "next") << text;
        EXPECT_TRUE(r.Eof()) << text;
    }
}

// A double quote would end the text where the Windows installations read it, and what follows
// would be read as further fields: it is written as the closing quotation mark instead.
TEST(ExchangeTextWriter, AQuoteInATextIsWrittenAsAClosingQuotationMark) {
    cRecordWriter w;
    w.Number(12);
    w.Text("say \"hi\", then 12\"");
    w.EndRecord();
    // All three quotes become \x94, the opening one too, so the only straight quotes left are the
    // pair that encloses the text.
    EXPECT_EQ(w.Bytes(), "12,\"say \x94hi\x94, then 12\x94\"\r\n");
}

TEST(ExchangeTextWriter, ALineBreakInATextBecomesABlank) {
    cRecordWriter w;
    // A record is one line, so a break inside a text would split it. CR LF counts as one break and
    // gives one blank, as do a lone LF and a lone CR.
    w.Text("two\r\nlines\nand\rmore");
    w.EndRecord();
    EXPECT_EQ(w.Bytes(), "\"two lines and more\"\r\n");
}

TEST(ExchangeTextReader, BlanksAroundFieldsAndLooseLineEndsAreAccepted) {
    // Blanks around an unquoted text are dropped, while those inside quotes belong to the text.
    // The empty lines at the end are not records, so Eof holds after the third.
    cRecordReader r(" 12 ,\t\"Fractions\" \r\n13,\"Decimals\"\n 14 , Percent \n\r\n\r\n");
    EXPECT_EQ(r.ReadRecord("NT").text, "Fractions");
    EXPECT_EQ(r.ReadRecord("NT").numbers, std::vector<std::int32_t>{13});
    const cRecord third = r.ReadRecord("NT");
    EXPECT_EQ(third.numbers, std::vector<std::int32_t>{14});
    EXPECT_EQ(third.text, "Percent");
    EXPECT_TRUE(r.Eof());
}

TEST(ExchangeTextReader, LastLineWithoutLineEnd) {
    cRecordReader r("1,\"A\"\r\n2,\"B\"");
    EXPECT_EQ(r.ReadRecord("NT").text, "A");
    EXPECT_FALSE(r.Eof());
    EXPECT_EQ(r.ReadRecord("NT").text, "B");
    EXPECT_TRUE(r.Eof());
}

TEST(ExchangeTextReader, UnreadableRecordsThrow) {
    // Numbers must be whole, unquoted and within 32 bits: 99999999999 is refused, not wrapped. An
    // unquoted text may not hold a comma, since it could not be told from a field separator.
    const std::pair<const char*, std::string> bad[] = {
        {"NT", "1,\"Arithmetic\r\n2,\"Algebra\"\r\n"},  // unterminated text: no line is read as two
        {"NT", "\"never closed\r\n"},
        {"NT", "1,\"\r\n"},
        {"NT", "abc,\"x\"\r\n"},
        {"NT", "12x,\"x\"\r\n"},
        {"NT", ",\"x\"\r\n"},
        {"NT", "99999999999,\"x\"\r\n"},
        {"NT", "--1,\"x\"\r\n"},
        {"NT", "+-1,\"x\"\r\n"},
        {"NT", "\"\",\"x\"\r\n"},
        {"NT", "1.5,\"x\"\r\n"},
        {"NT", "1\r\n"},
        {"NT", "\"x\"\r\n"},
        {"NTN", "40,\"Adding\"\r\n"},
        {"NTN", "40,\"Adding\",seventy\r\n"},
        {"NNTN", "57,12\r\n"},
        {"NNTN", "57,\"x\",9\r\n"},
        {"NT", "1,unquoted, with a comma\r\n"},
        {"NT", "1,\"x\"junk\r\n"},
        {"T", ""},
    };
    for (const auto& [layout, bytes] : bad) {
        // Built outside EXPECT_THROW, so the constructor has to accept these bytes and the error
        // must come from ReadRecord. Empty input is at Eof at once and would skip the loop, hence
        // the separate read for it.
        cRecordReader r(bytes);
        EXPECT_THROW(
            {
                while (!r.Eof()) r.ReadRecord(layout);
                if (bytes.empty()) r.ReadRecord(layout);
            },
            RecordFormatError)
            << layout << " " << bytes;
    }
    // A single sign is accepted, in contrast to --1 and +-1 above.
    cRecordReader signs("+5,-0\r\n");
    EXPECT_EQ(signs.ReadRecord("NN").numbers, (std::vector<std::int32_t>{5, 0}));
}

TEST(ExchangeTextReader, MissingFileThrows) {
    // A missing file must not pass for an empty one, which is what an assessment without topics
    // has.
    EXPECT_THROW(cRecordReader::Open("/nonexistent/quizloom/topics.txt"), std::runtime_error);
}

}  // namespace
