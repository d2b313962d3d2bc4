// The record files of an exchange archive: exact bytes, encodings, and what the reader accepts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ArchiveText.h"
#include "ExchangeArchive.h"
#include "TestFolder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <typename T>
OneBasedList<T> ListOf(std::initializer_list<T> items) {
    OneBasedList<T> list;
    for (const T& t : items) list.Append(t);
    return list;
}

class ExchangeText : public ::testing::Test {
protected:
    TestFolder tf{true, false};
    fs::path File(const char* name) const { return tf.Path() / name; }
};

TEST_F(ExchangeText, FractionsTopicIsTheDocumentedLine) {
    Exchange::WriteTopics(File("topics.txt"), ListOf<TopicRec>({{12, "Fractions"}}));
    EXPECT_EQ(ReadBytes(File("topics.txt")), "12,\"Fractions\"\r\n");
}

TEST_F(ExchangeText, RecordsKeepTheirFieldOrder) {
    SubtopicRec s;
    s.TopicID = 12, s.SubtopicNum = -7, s.Subtopic = "Adding";
    QuestionRec q;
    q.SOLIndex = 57, q.PictureNum = 57, q.TopicID = 12, q.SubtopicNum = 9, q.Answer = "";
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

TEST_F(ExchangeText, AssessmentWithoutTopicsGivesEmptyFiles) {
    Exchange::WriteTopics(File("topics.txt"), {});
    Exchange::WriteSubtopics(File("subtopics.txt"), {});
    Exchange::WriteQuestions(File("questions.txt"), {});
    Exchange::WriteAssessmentInfo(File("AssessmentInfo.txt"), "Empty");
    EXPECT_EQ(fs::file_size(File("topics.txt")), 0u);
    EXPECT_EQ(fs::file_size(File("subtopics.txt")), 0u);
    EXPECT_EQ(fs::file_size(File("questions.txt")), 0u);
    EXPECT_EQ(ReadBytes(File("AssessmentInfo.txt")), "\"Empty\"\r\n");
}

TEST_F(ExchangeText, WritingReplacesAnOlderFile) {
    std::ofstream(File("topics.txt")) << "old content that is longer than the new one";
    Exchange::WriteTopics(File("topics.txt"), ListOf<TopicRec>({{1, "A"}}));
    EXPECT_EQ(ReadBytes(File("topics.txt")), "1,\"A\"\r\n");
}

TEST(ExchangeTextEncoding, Windows1252LettersAreOneByteEach) {
    cRecordWriter w;
    w.Text("Caf\u00e9 Stra\u00dfe 5\u20ac \u201cq\u201d");
    w.EndRecord();
    EXPECT_EQ(w.Bytes(), "\"Caf\xe9 Stra\xdf" "e 5\x80 \x93q\x94\"\r\n");
}

TEST(ExchangeTextEncoding, TextOutsideWindows1252MakesTheFileUtf8) {
    cRecordWriter w;
    w.Text("Caf\u00e9");
    w.EndRecord();
    w.Text("\u03a9 \u6f22");
    w.EndRecord();
    // No byte-order mark; the whole file, the first record included, is UTF-8.
    EXPECT_EQ(w.Bytes(), "\"Caf\xc3\xa9\"\r\n\"\xce\xa9 \xe6\xbc\xa2\"\r\n");
    cRecordReader r(w.Bytes());
    EXPECT_EQ(r.ReadText(), "Caf\u00e9");
    EXPECT_EQ(r.ReadText(), "\u03a9 \u6f22");
    EXPECT_TRUE(r.Eof());
}

TEST(ExchangeTextEncoding, EveryByteSurvivesWindows1252) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = ArchiveText::FromWindows1252(all);
    EXPECT_TRUE(ArchiveText::FitsWindows1252(utf8));
    EXPECT_EQ(ArchiveText::ToWindows1252(utf8), all);
}

TEST(ExchangeTextEncoding, ReaderChoosesTheEncodingByContent) {
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {"\"Caf\xe9\"", "Caf\u00e9"},               // Windows-1252
        {"\"Caf\xc3\xa9\"", "Caf\u00e9"},           // UTF-8
        {"\"\x80 \x9c\"", "\u20ac \u0153"},         // 1252 bytes that are no UTF-8
        {"\"\xc3(\"", "\u00c3("},                   // broken UTF-8 is read as 1252
        {"\"\xed\xa0\x80\"", "\u00ed\u00a0\u20ac"}, // an encoded surrogate is no UTF-8
        {"\"plain\"", "plain"},
    };
    for (const Case& c : cases) {
        cRecordReader r(c.bytes);
        EXPECT_EQ(r.ReadText(), c.text) << c.bytes;
    }
}

TEST(ExchangeTextRoundTrip, EveryTextReadsBackWhole) {
    const std::string texts[] = {
        "",
        "plain",
        "a, b, and c",
        "O'Brien's",
        "say \"hi\"",
        "\"",
        "\"\"",
        "ends with \"",
        "\",\"",
        "  padded  ",
        "two\r\nlines",
        "semi;colon",
        "Caf\u00e9 \u00df \u20ac",
        "\u03a9 and \u6f22",
    };
    for (const std::string& text : texts) {
        cRecordWriter w;
        w.Number(-2147483647 - 1);
        w.Text(text);
        w.Number(2147483647);
        w.EndRecord();
        cRecordReader r(w.Bytes());
        EXPECT_EQ(r.ReadNumber(), -2147483647 - 1);
        EXPECT_EQ(r.ReadText(), text);
        EXPECT_EQ(r.ReadNumber(), 2147483647);
        EXPECT_TRUE(r.Eof()) << text;
    }
}

TEST(ExchangeTextReader, TextsWithoutQuotesAreWrittenUnchanged) {
    cRecordWriter w;
    w.Text("a, b; O'Neil");
    EXPECT_EQ(w.Bytes(), "\"a, b; O'Neil\"");
}

TEST(ExchangeTextReader, BlanksAroundFieldsAndLooseLineEndsAreAccepted) {
    cRecordReader r(" 12 ,\t\"Fractions\" \r\n13,\"Decimals\"\n 14 , Percent \n\r\n\r\n");
    EXPECT_EQ(r.ReadNumber(), 12);
    EXPECT_EQ(r.ReadText(), "Fractions");
    EXPECT_EQ(r.ReadNumber(), 13);
    EXPECT_EQ(r.ReadText(), "Decimals");
    EXPECT_EQ(r.ReadNumber(), 14);
    EXPECT_EQ(r.ReadText(), "Percent");
    EXPECT_TRUE(r.Eof());
}

TEST(ExchangeTextReader, LastLineWithoutLineEnd) {
    cRecordReader r("1,\"A\"\r\n2,\"B\"");
    EXPECT_EQ(r.ReadNumber(), 1);
    EXPECT_EQ(r.ReadText(), "A");
    EXPECT_FALSE(r.Eof());
    EXPECT_EQ(r.ReadNumber(), 2);
    EXPECT_EQ(r.ReadText(), "B");
    EXPECT_TRUE(r.Eof());
}

TEST(ExchangeTextReader, AnUndoubledQuoteEndsTheTextButNotTheRecords) {
    // As older writers left a text holding a double quote: the field ends at that quote and the
    // rest of it is passed over up to the line end, so the next record is still read right.
    cRecordReader r("1,\"say \"hi\" now\",5\r\n2,\"next\",6\r\n");
    EXPECT_EQ(r.ReadNumber(), 1);
    EXPECT_EQ(r.ReadText(), "say ");
    EXPECT_EQ(r.ReadNumber(), 5);  // "hi\" now\"" passed over up to the comma
    EXPECT_EQ(r.ReadNumber(), 2);
    EXPECT_EQ(r.ReadText(), "next");
    EXPECT_EQ(r.ReadNumber(), 6);
    EXPECT_TRUE(r.Eof());
}

TEST(ExchangeTextReader, UnreadableRecordsThrow) {
    const char* numbers[] = {"abc", "12x", "", "99999999999", "--1", "+-1", "\"\"", "1.5"};
    for (const char* n : numbers) {
        cRecordReader r(std::string(n) + ",\"x\"\r\n");
        EXPECT_THROW(r.ReadNumber(), RecordFormatError) << n;
    }
    cRecordReader unterminated("1,\"no end\r\n2,\"x\r\n");
    EXPECT_EQ(unterminated.ReadNumber(), 1);
    EXPECT_EQ(unterminated.ReadText(), "no end\r\n2,");
    EXPECT_THROW(unterminated.ReadText(), RecordFormatError);

    cRecordReader open("\"never closed\r\n");
    EXPECT_THROW(open.ReadText(), RecordFormatError);

    cRecordReader shortRecord("57,12\r\n");
    EXPECT_EQ(shortRecord.ReadNumber(), 57);
    EXPECT_EQ(shortRecord.ReadNumber(), 12);
    EXPECT_THROW(shortRecord.ReadText(), RecordFormatError);

    cRecordReader signs("+5,-0\r\n");
    EXPECT_EQ(signs.ReadNumber(), 5);
    EXPECT_EQ(signs.ReadNumber(), 0);
}

TEST(ExchangeTextReader, MissingFileThrows) {
    EXPECT_THROW(cRecordReader::Open("/nonexistent/quizloom/topics.txt"), std::runtime_error);
}

}  // namespace
