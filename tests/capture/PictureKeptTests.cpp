// A picture is never overwritten: the one a write replaces is kept whole where it can be put
// back from (Files/Replaced/ beside the program folder's pictures, the PictureHistory table on a
// server), on both engines and through every writer of pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CaptureTestSupport.h"
#include "EngineBank.h"
#include "capture/QuestionSave.h"
#include "store/BankWrites.h"
#include "store/PictureStore.h"
#include "store/StoreConnection.h"
#include "store/modMain.h"

using namespace capture_test;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PictureKept : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override { modMain::ResetState(); }

    // The pictures kept for a number, oldest first.
    std::vector<std::string> Kept(std::int32_t num) const {
        std::vector<std::string> out;
        if (bank.OnServer()) {
            const std::string all = bank.Scalar(
                "select string_agg(convert_from(Picture, 'UTF8'), '|' order by ReplacedAt) from PictureHistory "
                "where PictureNum = " + std::to_string(num));
            if (all == "NULL" || all.empty()) return out;
            std::size_t start = 0;
            for (std::size_t bar; (bar = all.find('|', start)) != std::string::npos; start = bar + 1)
                out.push_back(all.substr(start, bar - start));
            out.push_back(all.substr(start));
            return out;
        }
        const fs::path folder = bank.Folder().Files() / "Replaced";
        if (!fs::exists(folder)) return out;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind(std::to_string(num) + "-", 0) == 0) files.push_back(e.path());
        // Named by the moment they were replaced, and a number within the same second.
        std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
            return std::make_pair(a.stem().string().size(), a.stem().string()) <
                   std::make_pair(b.stem().string().size(), b.stem().string());
        });
        for (const fs::path& f : files) out.push_back(ReadFile(f));
        return out;
    }

    EngineBank bank{GetParam()};
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, PictureKept, ::testing::ValuesIn(EngineNames()),
                         [](const auto& info) { return info.param; });

TEST_P(PictureKept, AReplacedPictureIsKeptWholeAndCanBePutBack) {
    PictureStore& pictures = Pictures();
    pictures.Write(7, "first");
    EXPECT_EQ(Kept(7), std::vector<std::string>{}) << "nothing was replaced yet";
    pictures.Write(7, "second");
    EXPECT_EQ(pictures.Read(7), std::optional<std::string>("second"));
    EXPECT_EQ(Kept(7), std::vector<std::string>{"first"});
    const fs::path file = bank.Folder().Path() / "third.jpg";
    { std::ofstream(file, std::ios::binary) << "third"; }
    pictures.WriteFile(7, file);
    EXPECT_EQ(pictures.Read(7), std::optional<std::string>("third"));
    EXPECT_EQ(Kept(7), (std::vector<std::string>{"first", "second"}));
    // Put back: the first picture is the question's again, and the one it replaced is kept too.
    pictures.Write(7, Kept(7).front());
    EXPECT_EQ(pictures.Read(7), std::optional<std::string>("first"));
    EXPECT_EQ(Kept(7), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(Kept(8), std::vector<std::string>{}) << "other numbers are untouched";
}

TEST_P(PictureKept, ASaveOverAPictureLeftAtItsNewKeyKeepsThatPicture) {
    const std::int32_t a = BankWrites::AddAssessment("Grade 5");
    const std::int32_t t = BankWrites::AddTopic(a, "Fractions");
    const std::int32_t s = BankWrites::AddSubtopic(t, a, "Halves");
    // A picture under the number the next question gets (another store's, say).
    if (bank.OnServer()) bank.Exec("insert into Pictures (PictureNum, Picture) values (1, 'left at 1')");
    else { std::ofstream(bank.Folder().Files() / "1.jpg", std::ios::binary) << "left at 1"; }
    const std::int32_t q = SaveNewQuestion({t, s, a, "1/2"}, Pattern(ViewW, ViewH, 2));
    ASSERT_EQ(q, 1);
    const auto stored = Pictures().Read(q);
    ASSERT_TRUE(stored);
    EXPECT_NE(*stored, "left at 1");
    EXPECT_EQ(Kept(1), std::vector<std::string>{"left at 1"});
}

TEST(PictureKeptInFolder, NeverThroughALinkWhereTheKeptPicturesGo) {
    EngineBank bank("sqlite");
    const fs::path outside = bank.Folder().Path() / "elsewhere";
    fs::create_directory(outside);
    PictureStore& pictures = Pictures();
    pictures.Write(5, "old");
    fs::create_directory_symlink(outside, bank.Folder().Files() / "Replaced");
    EXPECT_THROW(pictures.Write(5, "new"), std::exception);
    EXPECT_EQ(pictures.Read(5), std::optional<std::string>("old")) << "not replaced when it cannot be kept";
    EXPECT_TRUE(fs::is_empty(outside));
}
