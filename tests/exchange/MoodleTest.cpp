// Moodle XML on both engines: the export read back as Moodle reads it, the import of files written
// as Moodle writes them (tests/exchange/moodle), the files the parser refuses, and the round trip
// Quizloom -> Moodle XML -> Quizloom.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <fstream>
#include <set>

#include "EngineBank.h"
#include "ExchangeFixture.h"
#include "JpegCheck.h"
#include "MoodleFileReader.h"
#include "exchange/MoodleExport.h"
#include "exchange/MoodleImport.h"
#include "exchange/MoodleXml.h"
#include "jpeg/cJpeg.h"
#include "platform/JpegProbe.h"
#include "platform/Paths.h"
#include "platform/PictureMark.h"
#include "store/BankWrites.h"
#include "store/PictureStore.h"
#include "store/StoreConnection.h"
#include "store/modMain.h"

namespace fs = std::filesystem;

namespace {

// The build has to define this macro. The tests only read here; the files they write go into the
// bank's own folder.
const fs::path kFixtures = QUIZLOOM_MOODLE_FIXTURES;

// Counts the entries of one level, links and folders included. A folder that does not exist
// throws, so the tests create the work folder before they count in it.
std::size_t FilesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A failed decode comes back as text in the error field, so a test asserts that this is empty
// before it looks at a pixel.
jpegcheck::Decoded Decode(const std::string& jpeg) {
    return jpegcheck::DecodeStrict(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size(), false);
}

// The RGB of a pixel of a decoded picture.
std::array<int, 3> Pixel(const jpegcheck::Decoded& d, int x, int y) {
    // Rows run from the top, three bytes to a pixel, with no padding. In a picture 40 wide, pixel
    // (20, 12) starts at (12 * 40 + 20) * 3 = 1500. Nothing checks the range: x and y must lie
    // inside the picture.
    const std::size_t at = (static_cast<std::size_t>(y) * d.width + x) * 3;
    return {d.pixels[at], d.pixels[at + 1], d.pixels[at + 2]};
}

// JPEG is lossy, so colours are compared channel by channel within a tolerance that counts as near
// itself. A wanted 0x20 (32) takes 8 to 56.
bool Near(std::array<int, 3> got, std::array<int, 3> want, int tolerance = 24) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > tolerance) return false;
    return true;
}

// How many pixels of the picture are dark (text drawn on white).
int DarkPixels(const jpegcheck::Decoded& d) {
    int dark = 0;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const auto p = Pixel(d, x, y);
            // Below 240 in sum means below 80 on average. The mid-grey edge of a smoothed letter
            // (3 * 128 = 384) is not counted, and neither is a pure blue (255).
            if (p[0] + p[1] + p[2] < 240) ++dark;
        }
    return dark;
}

// A PNG whose header claims width x height, with next to no pixel data.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    // The CRC-32 that PNG asks for after each chunk. It has to be right, or a reader could refuse
    // the file for its checksum before it gets as far as judging the size.
    const auto crc32 = [](const std::string& data) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : data) {
            c ^= b;
            // 0u - (c & 1u) is all ones when the lowest bit is set and zero otherwise, so the
            // polynomial is mixed in only for a set bit, without a branch.
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    // PNG numbers have their highest byte first: 9000 is 0x2328 and becomes the bytes 00 00 23 28.
    const auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // The length is passed because the literal holds zero bytes, at which a plain conversion to a
    // string would end. Width, height and these five bytes make the 13 that the chunk's length
    // field states.
    const std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    const std::string idat = std::string("IDAT") + std::string("\x78\x9c\x03\x00", 4);
    // A chunk's length counts its data alone, while its CRC covers the type name and the data.
    // That is why the names are already part of ihdr and idat, and why ihdr is 17 bytes long but
    // announced as 13.
    return std::string("\x89PNG\r\n\x1A\n", 8) + be32(13) + ihdr + be32(crc32(ihdr)) + be32(4) + idat +
           be32(crc32(idat)) + be32(0) + "IEND" + be32(crc32("IEND"));
}

// Tells a picture that was encoded anew from one taken over as it was. The text is searched for in
// the raw bytes, so the picture need not decode.
bool WrittenByOurEncoder(const std::string& jpeg) { return jpeg.find(cJpeg::IdentificationText()) != std::string::npos; }

// The bytes of a named <file> of a fixture, as the fixture holds them.
std::string FixtureFile(const std::string& fixture, const std::string& name) {
    // The first file of that name wins. A name that is not found marks the test as failed but
    // still returns an empty string, because an ASSERT cannot be used in a function that returns a
    // value.
    for (const MoodleQuestion& q : ReadMoodleFile(kFixtures / fixture).questions)
        for (const MoodleFileEntry& f : q.files)
            if (f.name == name) return f.bytes;
    ADD_FAILURE() << name << " is not in " << fixture;
    return {};
}

// Each test runs once per engine name. GoogleTest builds a new fixture for every run, so the bank,
// its folder and the dialogs start afresh; what outlives a test is the global state of modMain.
class MoodleOn : public ::testing::TestWithParam<std::string> {
protected:
    // Clears the lists that LoadCatalogue fills. GoogleTest calls this before it destroys the
    // fixture's members, so the bank still exists here.
    void TearDown() override { modMain::ResetState(); }

    std::string Scalar(const std::string& sql) const { return bank.Scalar(sql); }
    // A server keeps pictures as rows, a folder bank as files. In the folder every entry counts,
    // so a temporary file left behind would show up as one picture too many.
    std::size_t PicturesKept() const {
        return bank.OnServer() ? std::stoul(Scalar("select count(*) from Pictures")) : FilesIn(bank.Folder().Files());
    }
    // The name goes into the SQL as it stands, so it must not contain a single quote.
    std::int32_t AssessmentNamed(const std::string& name) const {
        return std::stoi(Scalar("select AssessmentNum from Assessments where AssessmentName = '" + name + "'"));
    }
    // "topic|subtopic|answer" of every question of the assessment, in key order, with each
    // question's picture.
    struct Row {
        std::string line;
        // The key under which the picture is stored. Lines leaves it out, because the bank hands
        // out the keys and the tests compare the texts alone.
        std::int32_t key = 0;
    };
    // Reads the bank itself, not the lists in modMain, so it shows what an import really stored.
    // The inner joins want question, topic and subtopic to agree on the assessment; a question
    // filed under a subtopic of another topic would be missing from the result. The order by key
    // lets a test address the rows by index.
    std::vector<Row> Rows(std::int32_t a) const {
        std::vector<Row> rows;
        for (Recordset rs = Store().Query(
                 "select q.SOLIndex, t.Topic, s.Subtopic, q.Answer from Questions q join Topics t on t.TopicID = q.TopicID "
                 "join Subtopics s on s.SubtopicNum = q.SubtopicNum and s.TopicID = t.TopicID where q.Available = true and "
                 "t.AssessmentNum = " + std::to_string(a) + " and s.AssessmentNum = " + std::to_string(a) +
                 " and q.AssessmentNum = " + std::to_string(a) + " order by q.SOLIndex");
             !rs.Eof(); rs.MoveNext())
            rows.push_back({rs.Fields("Topic").AsString() + "|" + rs.Fields("Subtopic").AsString() + "|" +
                                rs.Fields("Answer").AsString(),
                            rs.Fields("SOLIndex").AsLong()});
        return rows;
    }
    static std::vector<std::string> Lines(const std::vector<Row>& rows) {
        std::vector<std::string> lines;
        for (const Row& r : rows) lines.push_back(r.line);
        return lines;
    }
    // A missing picture reads as "(none)", so a comparison fails with something legible and the
    // test goes on.
    std::string Picture(std::int32_t key) const { return Pictures().Read(key).value_or("(none)"); }

    // A bank's assessment with its catalogue loaded into the lists, as the export window has it.
    void LoadCatalogue(std::int32_t a) {
        // The lists are global and one test loads them several times, so they are emptied before
        // each load.
        modMain::CurrentAssessmentNum = a;
        modMain::TopicList.Clear();
        modMain::SubtopicList.Clear();
        modMain::QuestionList.Clear();
        modMain::ReadTopics(Store(), a, modMain::TopicList);
        modMain::ReadSubtopics(Store(), a, modMain::SubtopicList);
        modMain::ReadQuestions(Store(), a, modMain::QuestionList);
    }
    // Works from the lists alone, so LoadCatalogue has to run after the last change to the bank.
    // The name becomes the category level below "top".
    void Export(const std::string& name, const fs::path& file) {
        Moodle::WriteQuiz(file, name, modMain::TopicList, modMain::SubtopicList, modMain::QuestionList);
    }

    // Members are built in the order they are declared: work is taken from bank, so bank has to
    // come first. The work folder is only named here; each test that needs it creates it.
    EngineBank bank{GetParam()};
    fs::path work = bank.Folder().Path() / "work";
    ScriptedDialogs dialogs;
};

}  // namespace

// The engine's name becomes the end of the test's name, for which GoogleTest allows letters,
// digits and underscores only, and no name twice.
INSTANTIATE_TEST_SUITE_P(Engines, MoodleOn, ::testing::ValuesIn(EngineNames()),
                         [](const auto& info) { return info.param; });

// ---- category paths ----

TEST(MoodleCategoryPath, SlashesInNamesAreEscapedAsMoodleDoesAndReadBack) {
    struct Case {
        std::vector<std::string> names;
        std::string path;
    };
    // A slash inside a name is doubled, a single one separates. A name that starts or ends with a
    // slash gets a blank on that side, or its slashes would run into the separator: "ends in /"
    // before "/ starts with one" gives "ends in // / // starts with one". Splitting drops those
    // blanks again, so each case is checked in both directions.
    const Case cases[] = {
        {{"$course$", "top", "Grade 5", "Fractions", "Adding"}, "$course$/top/Grade 5/Fractions/Adding"},
        {{"$course$", "top", "Term 1/2", "a / b"}, "$course$/top/Term 1//2/a // b"},
        {{"$course$", "top", "ends in /", "/ starts with one"}, "$course$/top/ends in // / // starts with one"},
        {{"$course$", "top", "//", "x"}, "$course$/top/ //// /x"},
        {{"$course$", "top", "Caf\u00e9 \u2013 \u03c0 \U0001F600"}, "$course$/top/Caf\u00e9 \u2013 \u03c0 \U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Moodle::JoinCategoryPath(c.names), c.path);
        EXPECT_EQ(Moodle::SplitCategoryPath(c.path), c.names) << c.path;
    }
    // As Moodle reads a path typed by hand: blanks around the names dropped.
    EXPECT_EQ(Moodle::SplitCategoryPath(" $course$ / top /  Maps \n"),
              (std::vector<std::string>{"$course$", "top", "Maps"}));
}

// ---- export ----

TEST_P(MoodleOn, TheExportIsOneShortAnswerPerQuestionUnderItsCategoryAsMoodleReadsIt) {
    // The slash here and in "Halves/Quarters" has to be escaped for the category path, the "&" and
    // "<" of the first topic for XML. One path in the file needs both.
    const std::int32_t a = BankWrites::AddAssessment("Grade 5 / Term 1");
    const std::int32_t fractions = BankWrites::AddTopic(a, "Fractions & <Decimals>");
    const std::int32_t maps = BankWrites::AddTopic(a, "Maps");
    const std::int32_t adding = BankWrites::AddSubtopic(fractions, a, "Adding");
    const std::int32_t halves = BankWrites::AddSubtopic(fractions, a, "Halves/Quarters");
    const std::int32_t rivers = BankWrites::AddSubtopic(maps, a, "Rivers \u2248 \u03c0");
    struct Q {
        std::int32_t topic, subtopic;
        std::string answer;
        std::int32_t key = 0;
        std::string picture;
    };
    // Added out of catalogue order on purpose: "Nile" comes first here but second to last in the
    // file, and the two answers under "Adding" are not neighbours. The fourth answer would end a
    // CDATA section early if it were written into one unchanged.
    std::vector<Q> qs = {{maps, rivers, "Nile", 0, ""},
                         {fractions, adding, "3/4", 0, ""},
                         {fractions, halves, "1 < 2 & \"quoted\" 'too'", 0, ""},
                         {fractions, adding, "]]> and <![CDATA[", 0, ""},
                         {maps, rivers, "\u0395\u03bb\u03bb\u03ac\u03b4\u03b1 \u2264 \U0001F600 e\u0301", 0, ""}};
    for (std::size_t i = 0; i < qs.size(); ++i) {
        // The key exists only once the question is stored, and the picture is filed under it. Each
        // question gets a sample number of its own, so that a picture under the wrong question is
        // noticed.
        qs[i].key = BankWrites::AddQuestion({qs[i].topic, qs[i].subtopic, a, qs[i].answer});
        qs[i].picture = SampleJpeg(static_cast<int>(i) + 1);
        Pictures().Write(qs[i].key, qs[i].picture);
    }
    LoadCatalogue(a);
    fs::create_directories(work);
    const fs::path out = work / "grade5.xml";
    Export("Grade 5 / Term 1", out);

    const MoodleFile file = ReadMoodleFile(out);
    EXPECT_EQ(file.declaration, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(file.root, "quiz");
    // One category before the questions of each subtopic, in the order of the catalogue.
    std::vector<std::string> layout;
    // at(0) throws for a question without an answer, which fails the test instead of reading past
    // the end.
    for (const MoodleQuestion& q : file.questions)
        layout.push_back(q.type == "category" ? q.category : q.type + " " + q.answers.at(0).text);
    EXPECT_EQ(layout, (std::vector<std::string>{
                          "$course$/top/Grade 5 // Term 1/Fractions & <Decimals>/Adding",
                          "shortanswer 3/4",
                          "shortanswer ]]> and <![CDATA[",
                          "$course$/top/Grade 5 // Term 1/Fractions & <Decimals>/Halves//Quarters",
                          "shortanswer 1 < 2 & \"quoted\" 'too'",
                          "$course$/top/Grade 5 // Term 1/Maps/Rivers \u2248 \u03c0",
                          "shortanswer Nile",
                          "shortanswer \u0395\u03bb\u03bb\u03ac\u03b4\u03b1 \u2264 \U0001F600 e\u0301",
                      }));
    std::set<std::string> names;
    for (const MoodleQuestion& q : file.questions) {
        if (q.type == "category") continue;
        // The answers differ from each other, so the answer is what leads from a question in the
        // file back to the one that was stored.
        const auto own = std::find_if(qs.begin(), qs.end(), [&](const Q& x) { return x.answer == q.answers[0].text; });
        ASSERT_NE(own, qs.end());
        const std::string key = std::to_string(own->key);
        SCOPED_TRACE("question " + key);
        const std::string topic = own->topic == maps ? "Maps" : "Fractions & <Decimals>";
        // The name is compared with QuestionName and then searched for key and topic as well,
        // since the first check alone would still pass if that function dropped one of them.
        EXPECT_EQ(q.name, Moodle::QuestionName(own->key, topic));
        EXPECT_NE(q.name.find(key), std::string::npos);
        EXPECT_NE(q.name.find(topic), std::string::npos);
        names.insert(q.name);
        // The blanks count: one before and two after, as in "<!-- question: 12  -->".
        EXPECT_EQ(q.comment, " question: " + key + "  ");
        EXPECT_EQ(q.textFormat, "html");
        // The picture is found by its name, so this address and the name of the file entry checked
        // below have to agree.
        EXPECT_EQ(ImageSources(q.text), (std::vector<std::string>{"@@PLUGINFILE@@/" + key + ".jpg"}));
        // The picture's text is HTML: the topic's "&" and "<" are escaped there.
        const std::string alt = FirstImageAttribute(q.text, "alt");
        EXPECT_NE(alt.find(key), std::string::npos) << alt;
        EXPECT_NE(alt.find(own->topic == maps ? "Maps" : "Fractions &amp; &lt;Decimals&gt;"), std::string::npos) << alt;
        EXPECT_EQ(alt.find(own->answer), std::string::npos) << "the answer is not shown: " << alt;
        ASSERT_EQ(q.files.size(), 1u);
        EXPECT_EQ(q.files[0].name, key + ".jpg");
        EXPECT_EQ(q.files[0].path, "/");
        EXPECT_EQ(q.files[0].encoding, "base64");
        EXPECT_EQ(q.files[0].bytes, own->picture) << "the picture's exact bytes";
        ASSERT_EQ(q.answers.size(), 1u);
        EXPECT_EQ(q.answers[0].fraction, "100");
        EXPECT_EQ(q.answers[0].text, own->answer);
    }
    // The set drops duplicates, so equal sizes mean that no two questions share a name.
    EXPECT_EQ(names.size(), qs.size()) << "every question has a name of its own";
    // Nothing but the file: no temporary file left beside it.
    EXPECT_EQ(FilesIn(work), 1u);
}

TEST_P(MoodleOn, AnExportStopsAtAMissingOrDamagedPictureAndLeavesTheOlderFile) {
    const std::int32_t a = BankWrites::AddAssessment("Pictures");
    const std::int32_t t = BankWrites::AddTopic(a, "T");
    const std::int32_t s = BankWrites::AddSubtopic(t, a, "S");
    std::vector<std::int32_t> keys;
    // Four questions, of which only the third is spoilt below: the export meets two usable
    // pictures before it and would have one more to write after it.
    for (int k = 0; k < 4; ++k) {
        keys.push_back(BankWrites::AddQuestion({t, s, a, "a" + std::to_string(k)}));
        Pictures().Write(keys.back(), SampleJpeg(k));
    }
    fs::create_directories(work);
    const fs::path out = work / "out.xml";
    // Stands in for an earlier export. Its content tells afterwards whether the target was
    // touched.
    WriteFileBytes(out, "an older file");
    struct Case {
        const char* label;
        std::string picture;  // the third question's; empty: missing
        bool link = false;    // its file in Files/ a link to a whole picture elsewhere
    };
    const std::string whole = SampleJpeg(2);
    // The half picture still begins like a JPEG, so looking at its first bytes is not enough to
    // refuse it. The linked picture is whole, so only the link itself can be the reason for the
    // stop.
    const Case cases[] = {{"missing", ""},
                          {"cut in half", whole.substr(0, whole.size() / 2)},
                          {"no JPEG", "GIF89a..."},
                          {"a link", whole, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.link && bank.OnServer()) continue;  // a server's pictures are rows
        const fs::path own = bank.Folder().Files() / (std::to_string(keys[2]) + ".jpg");
        // Each case starts with no picture for this question, so nothing of the case before
        // carries over. For "missing" this is all there is to do.
        if (bank.OnServer()) bank.Exec("delete from Pictures where PictureNum = " + std::to_string(keys[2]));
        else fs::remove(own);
        if (c.link) {
            WriteFileBytes(bank.Folder().Path() / "elsewhere.jpg", c.picture);
            fs::create_symlink(bank.Folder().Path() / "elsewhere.jpg", own);
        } else if (!c.picture.empty()) {
            Pictures().Write(keys[2], c.picture);
        }
        // Loaded again for each case, so that every export starts from the bank as it is now.
        LoadCatalogue(a);
        try {
            Export("Pictures", out);
            ADD_FAILURE() << "the export did not stop";
        } catch (const Moodle::PictureMissing& e) {
            // The exception has to name the spoilt question, not merely report that some picture
            // failed.
            EXPECT_EQ(e.Question(), keys[2]) << e.what();
        }
        EXPECT_EQ(ReadFileBytes(out), "an older file");
        EXPECT_EQ(FilesIn(work), 1u) << "no temporary file left";
    }
}

TEST_P(MoodleOn, AnExportRefusesATextThatXmlCannotCarry) {
    const std::int32_t a = BankWrites::AddAssessment("Controls");
    const std::int32_t t = BankWrites::AddTopic(a, "T");
    const std::int32_t s = BankWrites::AddSubtopic(t, a, "S");
    // XML 1.0 forbids U+0007 even as a character reference, so no escaping could save this text
    // and refusing is the only way out.
    const std::int32_t q = BankWrites::AddQuestion({t, s, a, "bell \x07 here"});
    Pictures().Write(q, SampleJpeg(1));
    LoadCatalogue(a);
    fs::create_directories(work);
    try {
        Export("Controls", work / "out.xml");
        ADD_FAILURE() << "the export wrote a text XML cannot carry";
    } catch (const Moodle::PictureMissing&) {
        // This handler stands before the general one so that a complaint about the picture cannot
        // pass for the expected error.
        ADD_FAILURE() << "the picture is fine";
    } catch (const std::runtime_error& e) {
        const std::string why = e.what();
        EXPECT_NE(why.find("question " + std::to_string(q)), std::string::npos) << why;
        EXPECT_NE(why.find("U+0007"), std::string::npos) << why;
    }
    // There was no older file this time, so neither the target nor a temporary file may exist.
    EXPECT_EQ(FilesIn(work), 0u);
}

// ---- import ----

TEST_P(MoodleOn, AMoodleCourseFileComesInWithItsCategoriesAndPictures) {
    const fs::path file = kFixtures / "biology-course.xml";
    // Both questions are put to the file before the import, without an importer object and without
    // a bank entry.
    EXPECT_EQ(cMoodleImport::SuggestedName(file), "Default for Biology 7");
    EXPECT_TRUE(cMoodleImport::LooksLikeXml(file));
    cMoodleImport import;
    const std::int32_t a = import.ImportAssessment("Biology", file);
    EXPECT_EQ(a, AssessmentNamed("Biology"));
    EXPECT_EQ(import.TopicsImported, 2);
    EXPECT_EQ(import.SubtopicsImported, 4);
    EXPECT_EQ(import.QuestionsImported, 4);
    EXPECT_EQ(import.NotImportedLine(),
              "Questions Not Imported: 7 (multichoice 1, truefalse 1, matching 1, essay 1, cloze 1, description 1, "
              "shortanswer without a fully correct answer 1)");
    const std::vector<Row> rows = Rows(a);
    // A category with no level below the topic lends its name to the subtopic as well. So "Default
    // for Biology 7" has one subtopic and "Cells" has three, its own name among them: two topics
    // and four subtopics, as counted above.
    EXPECT_EQ(Lines(rows), (std::vector<std::string>{
                               "Default for Biology 7|Default for Biology 7|Nucleus",
                               "Cells|Cells|32",
                               "Cells|Organelles / Plant cells (v\u00e9g\u00e9tales)|Chloroplast",
                               "Cells|Organelles|Vacuole (plant > animal)",
                           }));
    // The rows are addressed by index from here on, so a wrong number has to end the test.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(PicturesKept(), 4u);
    // The JPEG as it was, byte for byte.
    EXPECT_EQ(Picture(rows[0].key), FixtureFile("biology-course.xml", "nucleus.jpg"));
    // The PNG (its transparent corner on white) and the GIF, written by our encoder.
    const std::string fromPng = Picture(rows[2].key), fromGif = Picture(rows[3].key);
    EXPECT_TRUE(WrittenByOurEncoder(fromPng));
    EXPECT_TRUE(WrittenByOurEncoder(fromGif));
    const jpegcheck::Decoded png = Decode(fromPng), gif = Decode(fromGif);
    ASSERT_EQ(png.error, "");
    ASSERT_EQ(gif.error, "");
    EXPECT_EQ(png.width, 40);
    EXPECT_EQ(png.height, 24);
    // (20, 12) is the middle of the 40 x 24 picture. The three points lie in areas of different
    // colour, so a shifted or mirrored picture would not match them all.
    EXPECT_TRUE(Near(Pixel(png, 20, 12), {0xf0, 0xd0, 0x20}));
    EXPECT_TRUE(Near(Pixel(png, 30, 20), {0x20, 0x60, 0xc0}));
    EXPECT_TRUE(Near(Pixel(png, 1, 1), {255, 255, 255}));
    EXPECT_EQ(gif.width, 40);
    EXPECT_TRUE(Near(Pixel(gif, 20, 12), {255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(gif, 3, 3), {0x20, 0xa0, 0x40}));
    // The text-only question drawn on a picture of the question area's size.
    const std::string drawn = Picture(rows[1].key);
    EXPECT_TRUE(WrittenByOurEncoder(drawn));
    const jpegcheck::Decoded text = Decode(drawn);
    ASSERT_EQ(text.error, "");
    EXPECT_EQ(text.width, 833);
    EXPECT_EQ(text.height, 569);
    // A loose lower limit: how many pixels the letters cover depends on the font, but an empty
    // picture has none.
    EXPECT_GT(DarkPixels(text), 500) << "the text is drawn";
    // The last pixel of the last row, to show that the white ground reaches the corner.
    EXPECT_TRUE(Near(Pixel(text, 832, 568), {255, 255, 255}));
    EXPECT_FALSE(Store().InTransaction());
    // Checked or written by our encoder, each is marked as decoding whole in the picture folder.
    if (!bank.OnServer())
        for (const Row& row : rows) {
            // Only a folder bank has picture files to mark. The mark is compared with the bytes
            // read back, so one made for other content would not match.
            const fs::path picture = Paths::FindPictureFile(row.key);
            EXPECT_TRUE(PictureMark::Matches(picture, Picture(row.key))) << picture;
        }
}

TEST_P(MoodleOn, ContextsOlderPathsAndTextFormatsAreReadAsMoodleReadsThem) {
    const fs::path file = kFixtures / "contexts-and-formats.xml";
    EXPECT_EQ(cMoodleImport::SuggestedName(file), "") << "a question comes before any category";
    cMoodleImport import;
    const std::int32_t a = import.ImportAssessment("Measures", file);
    EXPECT_EQ(import.NotImportedLine(), "");
    EXPECT_EQ(import.TopicsImported, 5);
    EXPECT_EQ(import.SubtopicsImported, 5);
    const std::vector<Row> rows = Rows(a);
    // The first question has no category yet and falls under the name given to the assessment. The
    // fifth returns to "Measures" and joins the topic already there, so six questions make five
    // topics. Its answer "0" must be kept and not taken for an empty one.
    EXPECT_EQ(Lines(rows), (std::vector<std::string>{
                               "Measures|Measures|100",
                               "Units|Length|metre",
                               "Speed/Velocity|Speed/Velocity|m/s",
                               "Fractions|Fractions|3/4",
                               "Measures|Measures|0",
                               "Old topic|Old topic|gram",
                           }));
    ASSERT_EQ(rows.size(), 6u);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        const jpegcheck::Decoded d = Decode(Picture(r.key));
        ASSERT_EQ(d.error, "");
        if (r.line == "Speed/Velocity|Speed/Velocity|m/s") {  // the data: address's PNG
            EXPECT_EQ(d.width, 40);
            EXPECT_TRUE(Near(Pixel(d, 20, 12), {0xf0, 0xd0, 0x20}));
        } else {  // drawn: the web address of the second is never fetched
            EXPECT_EQ(d.width, 833);
            EXPECT_GT(DarkPixels(d), 200);
        }
    }
}

TEST_P(MoodleOn, TextIsDrawnWithoutLoadingAnythingItNames) {
    // Files the texts name: drawn, each would make most of the picture black.
    fs::create_directories(work);
    // As large as the picture the text is drawn on, so that loading it could not go unnoticed.
    QImage black(833, 569, QImage::Format_RGB32);
    black.fill(Qt::black);
    const fs::path blackFile = work / "black.png", sheet = work / "black.css";
    // If this file were not written there would be nothing to load, and the test would pass
    // without proving anything.
    ASSERT_TRUE(black.save(QString::fromStdString(blackFile.string()), "PNG"));
    WriteFileBytes(sheet, "p { background-color: #000000; color: #000000; font-size: 200px; }");
    const std::string url = "file://" + blackFile.string();
    // Five ways to name a file: an image by address, an image by plain path, a background in a
    // style, a table's background and a linked style sheet.
    const std::vector<std::string> texts = {
        "<p><img src=\"" + url + "\">Hi</p>",
        "<p><img src=\"" + blackFile.string() + "\" width=\"833\" height=\"569\">Hi</p>",
        "<p style=\"background-image: url(" + url + ")\">Hi</p><p>Hi</p><p>Hi</p><p>Hi</p><p>Hi</p><p>Hi</p>",
        "<table background=\"" + url + "\" width=\"100%\" height=\"569\"><tr><td>Hi</td></tr></table>",
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"file://" + sheet.string() + "\"><p>Hi</p>",
    };
    std::string questions;
    // The answers a0, a1 and so on keep the questions apart. The rows come back in this order, so
    // rows[i] belongs to texts[i].
    for (std::size_t i = 0; i < texts.size(); ++i)
        questions += "  <question type=\"shortanswer\">\n    <name>\n      <text>Loads</text>\n    </name>\n"
                     "    <questiontext format=\"html\">\n      <text><![CDATA[" + texts[i] +
                     "]]></text>\n    </questiontext>\n    <answer fraction=\"100\" format=\"moodle_auto_format\">\n"
                     "      <text>a" + std::to_string(i) + "</text>\n    </answer>\n  </question>\n";
    const fs::path file = work / "loads.xml";
    WriteFileBytes(file, MoodleQuiz(questions));
    cMoodleImport import;
    const std::int32_t a = import.ImportAssessment("Loads", file);
    const std::vector<Row> rows = Rows(a);
    ASSERT_EQ(rows.size(), texts.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        const jpegcheck::Decoded d = Decode(Picture(rows[i].key));
        ASSERT_EQ(d.error, "");
        EXPECT_EQ(d.width, 833);
        // One twentieth of the area, 833 * 569 / 20 = 23698 pixels: far more than a few short
        // words need, far less than a black image would cover.
        EXPECT_LT(DarkPixels(d), 833 * 569 / 20) << "nothing the text names was loaded";
        // Without this lower limit a blank picture would pass as well.
        EXPECT_GT(DarkPixels(d), 0) << "the text itself is drawn";
    }
}

TEST_P(MoodleOn, APictureThatCannotBeUsedKeepsItsQuestionOutAndSaysWhy) {
    const std::string jpeg = FixtureFile("biology-course.xml", "nucleus.jpg");
    const std::string png = FixtureFile("biology-course.xml", "leaf cell.png");
    struct Case {
        std::string base64;  // of the question's one file
        std::string answer;
    };
    const auto b64 = [](const std::string& bytes) { return QByteArray::fromStdString(bytes).toBase64().toStdString(); };
    const Case cases[] = {
        {b64(jpeg.substr(0, jpeg.size() / 2)), "cut"},
        {b64("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\"/>"), "svg"},
        {b64(png.substr(0, 40)), "png header"},
        {"%%% not base64 %%%", "garbage"},
        {b64(jpeg), "too large"},  // over the limit set below
        {b64(PngHeader(9000, 8000)), "too many pixels"},
        {b64(SampleJpeg(3)), "fine"},
    };
    std::string questions;
    // Every file is called p.bin, so the name says nothing about the kind of picture and the bytes
    // have to. The name also repeats from question to question, so each must be given the file
    // from its own element.
    for (const Case& c : cases)
        questions += "  <question type=\"shortanswer\">\n    <name>\n      <text>" + c.answer +
                     "</text>\n    </name>\n    <questiontext format=\"html\">\n      <text><![CDATA[<p><img src=\"@@PLUGINFILE@@/p.bin\"></p>]]></text>\n"
                     "<file name=\"p.bin\" path=\"/\" encoding=\"base64\">" + c.base64 + "</file>\n    </questiontext>\n"
                     "    <answer fraction=\"100\" format=\"moodle_auto_format\">\n      <text>" + c.answer +
                     "</text>\n    </answer>\n  </question>\n";
    fs::create_directories(work);
    const fs::path file = work / "pictures.xml";
    WriteFileBytes(file, MoodleQuiz(questions));
    cMoodleImport import;
    cMoodleImport::Limits limits;
    // Room for the "fine" sample and for the half JPEG, but not for the whole one. If the JPEG had
    // 1000 bytes and the sample 400, the limit would be 501: the half of 500 fits and is refused
    // because it does not decode, not because of its size.
    limits.maxPictureBytes = std::max(SampleJpeg(3).size(), jpeg.size() / 2 + 1);
    // Holds only while the sample is smaller than the fixture's JPEG; otherwise the "too large"
    // case would not be over the limit.
    ASSERT_LT(limits.maxPictureBytes, jpeg.size());
    import.SetLimits(limits);
    const std::int32_t a = import.ImportAssessment("Pictures", file);
    // The two that are too large fail by different measures: one by its bytes, the other by the
    // 9000 * 8000 = 72,000,000 pixels its header claims, although that file is tiny.
    EXPECT_EQ(import.NotImportedLine(),
              "Questions Not Imported: 6 (shortanswer whose picture does not decode 3, shortanswer whose picture is "
              "not JPEG, PNG or GIF 1, shortanswer whose picture is too large 2)");
    const std::vector<Row> rows = Rows(a);
    ASSERT_EQ(Lines(rows), (std::vector<std::string>{"Pictures|Pictures|fine"}));
    // A JPEG that can be used is stored unchanged, not encoded again.
    EXPECT_EQ(Picture(rows[0].key), SampleJpeg(3));
    EXPECT_EQ(PicturesKept(), 1u);
}

TEST_P(MoodleOn, DeclarationsEntitiesAndMalformedFilesAreRefusedAndLeaveNothing) {
    fs::create_directories(work);
    const fs::path secret = work / "secret.txt";
    // If the entity were resolved, this text would turn up as an answer, which the query for
    // SECRET below looks for.
    WriteFileBytes(secret, "SECRET-CONTENT");
    // A good question. In several cases it stands before the fault, so that there is something to
    // take back when the import fails.
    const std::string shortAnswer =
        "  <question type=\"shortanswer\">\n    <name><text>Q</text></name>\n"
        "    <questiontext format=\"html\"><text>Q?</text></questiontext>\n"
        "    <answer fraction=\"100\"><text>ANSWER</text></answer>\n  </question>\n";
    const std::string biology = ReadFileBytes(kFixtures / "biology-course.xml");
    // Cut after the sixth question element: two short answers have come in when the file ends.
    std::size_t cut = 0;
    // Adding 1 moves past the start of the match, so the next search finds the next element. The
    // loop ends one character into the sixth "</question>"; the 40 more kept below reach past that
    // tag. With fewer than six elements, npos + 1 would be 0 and the search would start over.
    for (int i = 0; i < 6; ++i) cut = biology.find("</question>", cut) + 1;
    struct Case {
        const char* label;
        std::string xml;
        // An empty text is found in any message, so those cases only require that the import
        // throws.
        const char* why;  // in the message
        // Taken from the importer's own default, so only the case that sets a limit differs from
        // normal use.
        std::uint64_t maxText = cMoodleImport::Limits().maxTextBytes;
    };
    std::string deep;
    // Each round wraps the last result once more, which gives 100 levels.
    for (int i = 0; i < 100; ++i) deep = "<a>" + deep + "</a>";
    // The entities are kept small: lol3 stands for 10 * 10 = 100 copies of "lol", 300 characters.
    // The file must therefore be refused for having a document type, not for its size. "&nbsp;"
    // belongs to HTML; XML knows just five entities without a declaration, and this is not one of
    // them.
    const Case cases[] = {
        {"billion laughs",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [\n <!ENTITY lol \"lol\">\n"
         " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
         " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n]>\n<quiz>\n" +
             std::string("  <question type=\"shortanswer\"><name><text>&lol3;</text></name>"
                         "<questiontext><text>&lol3;</text></questiontext>"
                         "<answer fraction=\"100\"><text>&lol3;</text></answer></question>\n</quiz>"),
         "document type"},
        {"external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [ <!ENTITY secret SYSTEM \"file://" + secret.string() +
             "\"> ]>\n<quiz>\n  <question type=\"shortanswer\"><name><text>Q</text></name>"
             "<questiontext><text>Q</text></questiontext><answer fraction=\"100\"><text>&secret;</text></answer>"
             "</question>\n</quiz>",
         "document type"},
        {"external document type", "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz SYSTEM \"file://" + secret.string() +
                                       "\">\n<quiz>\n" + shortAnswer + "</quiz>",
         "document type"},
        {"an entity never declared", MoodleQuiz(shortAnswer + "  <question type=\"shortanswer\"><name><text>&nbsp;</text>"
                                                               "</name></question>\n"),
         "nbsp"},
        {"malformed", MoodleQuiz(shortAnswer + "  <question type=\"shortanswer\"><name><text>Q</name></question>\n"),
         ""},
        {"cut off", biology.substr(0, cut + 40), ""},
        {"another root", "<?xml version=\"1.0\"?>\n<html><body>" + shortAnswer + "</body></html>", "quiz"},
        {"empty", "", ""},
        {"nested too deeply", MoodleQuiz(shortAnswer + "  <question type=\"shortanswer\">" + deep + "</question>\n"),
         "nested too deeply"},
        {"a text longer than taken", MoodleQuiz(shortAnswer + shortAnswer), "longer than Quizloom takes", 1},
        {"no question with a short answer",
         MoodleQuiz("  <question type=\"multichoice\"><name><text>M</text></name><questiontext><text>M?</text>"
                    "</questiontext><answer fraction=\"100\"><text>x</text></answer></question>\n"),
         "multichoice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path file = work / "refused.xml";
        WriteFileBytes(file, c.xml);
        cMoodleImport import;
        cMoodleImport::Limits limits;
        limits.maxTextBytes = c.maxText;
        import.SetLimits(limits);
        try {
            import.ImportAssessment("Refused", file);
            ADD_FAILURE() << "imported";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
        // Only available assessments are counted, which is what holds on both engines. That no
        // question row remains at all is asked of the server alone, further down.
        EXPECT_EQ(Scalar("select count(*) from Assessments where Available = true"), "0");
        // Looks at all question rows, available or not, for text that could only come from an
        // expanded entity.
        EXPECT_EQ(Scalar("select count(*) from Questions where Answer like '%SECRET%' or Answer like '%lol%'"), "0");
        EXPECT_EQ(PicturesKept(), 0u);
        // After a failure the importer must not go on listing pictures that were taken back.
        EXPECT_TRUE(import.PicturesWritten().empty());
        EXPECT_FALSE(Store().InTransaction());
        if (bank.OnServer()) {
            EXPECT_EQ(Scalar("select count(*) from Questions"), "0") << "rolled back whole";
        }
    }
    // A document type is refused before anything is asked, too.
    WriteFileBytes(work / "dtd.xml", cases[0].xml);
    // SuggestedName reads the file on its own, ahead of any import, so it has to refuse a document
    // type by itself.
    EXPECT_THROW(cMoodleImport::SuggestedName(work / "dtd.xml"), MoodleFormatError);
    // And the next import works.
    cMoodleImport import;
    import.ImportAssessment("Biology", kFixtures / "biology-course.xml");
    // The same bank is used after all the failures, so anything they left behind would show in
    // these counts.
    EXPECT_EQ(import.QuestionsImported, 4);
    EXPECT_EQ(PicturesKept(), 4u);
}

// ---- both ways ----

TEST_P(MoodleOn, QuizloomToMoodleXmlAndBackKeepsEveryTextAndPictureByte) {
    // Each text serves as topic, subtopic and answer in turn. Slashes test the path, markup and
    // "]]>" the XML, "top" and "$course$" the words a path begins with. An XML reader turns a bare
    // carriage return into a line feed, so "line\rbreak" survives only if it is written as a
    // character reference.
    const std::vector<std::string> texts = {
        "3/4",       "a/b/c",         "/leading",   "trailing/",   "//",          "12\"",
        "<b>bold</b>", "&amp; &lt;",  "]]>",        "\u03c0 \u2264 2", "\U0001F600 \U0001F9EA",
        "e\u0301 n\u0303", "\u05e2\u05d1\u05e8\u05d9\u05ea \u0627\u0644\u0639\u0631\u0628\u064a\u0629",
        "\u6f22\u5b57", "a\tb  c",    "top",        "$course$",    "@@PLUGINFILE@@/1.jpg", "50%",
        "line\rbreak", "line\nfeed",
    };
    // The path then starts with "$course$/top/top", and only the first "top" may be taken for
    // Moodle's own level.
    const std::int32_t a = BankWrites::AddAssessment("top");
    std::map<std::string, std::string> pictureOf;  // answer -> picture
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Every second topic is the bare text, the others have "T " before it. For i = 1 that
        // gives the topic "a/b/c" with the subtopic "//", three places further on in the list.
        const std::string topicName = i % 2 ? texts[i] : "T " + texts[i];
        const std::int32_t t = BankWrites::AddTopic(a, topicName);
        const std::string subtopicName = texts[(i + 3) % texts.size()];
        const std::int32_t s = BankWrites::AddSubtopic(t, a, subtopicName);
        for (int k = 0; k < 2; ++k) {
            // The second answer comes from seven places further on, and its number keeps it
            // unique: for i = 0 the answers are "3/4" and "&amp; &lt; #0". Uniqueness matters
            // because pictureOf is keyed by the answer.
            const std::string answer = texts[(i + 7 * k) % texts.size()] + (k ? " #" + std::to_string(i) : "");
            const std::int32_t q = BankWrites::AddQuestion({t, s, a, answer});
            const std::string picture = SampleJpeg(static_cast<int>(i * 2 + k));
            Pictures().Write(q, picture);
            pictureOf[answer] = picture;
            expected.push_back(topicName + "|" + subtopicName + "|" + answer);
        }
    }
    LoadCatalogue(a);
    fs::create_directories(work);
    const fs::path file = work / "both-ways.xml";
    Export("top", file);
    EXPECT_EQ(cMoodleImport::SuggestedName(file), "top");
    cMoodleImport import;
    // Goes into the same bank beside the original under another name; Rows tells the two apart by
    // the assessment number.
    const std::int32_t back = import.ImportAssessment("Back", file);
    EXPECT_EQ(import.NotImportedLine(), "");
    EXPECT_EQ(import.TopicsImported, static_cast<std::int32_t>(texts.size()));
    const std::vector<Row> rows = Rows(back);
    std::vector<std::string> got = Lines(rows);
    // Both lists are sorted because the file follows the order of the catalogue, which need not be
    // the order in which the questions were added.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    for (const Row& r : rows) {
        // The answer follows the last "|", which works because none of the texts contains that
        // character.
        const std::string answer = r.line.substr(r.line.rfind('|') + 1);
        // An answer that is not in the map yields an empty picture, so the comparison fails
        // instead of passing by chance.
        EXPECT_EQ(Picture(r.key), pictureOf[answer]) << r.line;
    }
}
