// A real presentation program opens what we write: LibreOffice Impress converts a deck to PDF,
// and poppler reads the text of every page back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "DeckFixtures.h"
#include "Paths.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"

namespace fs = std::filesystem;
using namespace modMain;

namespace {
std::string Run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = ::pclose(p);
    if (status) *status = rc;
    return out;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Converts with a private LibreOffice profile; soffice exits 0 even when it fails, so the
// caller checks that the PDF is there.
fs::path ConvertToPdf(const fs::path& pptx, const fs::path& outDir) {
    const fs::path profile = outDir / "lo-profile";
    Run("timeout 180 soffice -env:UserInstallation=file://" + profile.string() +
        " --headless --norestore --convert-to pdf --outdir " + Quote(outDir) + " " + Quote(pptx) + " 2>&1");
    return outDir / (pptx.stem().string() + ".pdf");
}

std::string PageText(const fs::path& pdf, int page) {
    return Run("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + Quote(pdf) + " -");
}

int PageCount(const fs::path& pdf) {
    std::istringstream info(Run("pdfinfo " + Quote(pdf)));
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("Pages:", 0) == 0) return std::atoi(line.c_str() + 6);
    return -1;
}

bool HasWord(const std::string& text, const std::string& word) {
    // A whole token: "#1" must not be satisfied by "#12".
    for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) {
        const std::size_t end = p + word.size();
        const bool leftOk = p == 0 || std::isspace(static_cast<unsigned char>(text[p - 1]));
        const bool rightOk = end == text.size() || std::isspace(static_cast<unsigned char>(text[end]));
        if (leftOk && rightOk) return true;
    }
    return false;
}
}  // namespace

TEST(PptxOffice, PptxImpressOpensA30QuestionDeckWithKey) {
    if (std::system("command -v soffice >/dev/null && command -v pdftotext >/dev/null") != 0)
        GTEST_FAIL() << "LibreOffice (soffice) and poppler-utils are needed for this test";
    TestFolder folder(true, false);
    AssessmentList.Append({1, "Grade 7 Review"});
    CurrentAssessmentNum = 1;
    TopicList.Append({1, "Ratios", "0", 0});
    SubtopicList.Append({1, 10, "Unit Rates", true});
    for (int i = 1; i <= 30; ++i) {
        WriteTestJpeg(Paths::NewPictureFile(i), 320, 200, 0, 1, 1, i);
        DeckQuestionList.Append(MakeQuestion(i, 1, 10, "Ans" + std::to_string(i * 7)));
    }
    for (auto& q : DeckQuestionList) q.Selected = true;
    {
        ScriptedDialogs dialogs;
        DeckBuilder::CreatePresentation({true, true});
        ASSERT_TRUE(dialogs.Messages().empty());
    }
    fs::path pptx;
    for (const auto& e : fs::directory_iterator(Paths::PresentationFolder())) pptx = e.path();
    ASSERT_FALSE(pptx.empty());

    const fs::path pdf = ConvertToPdf(pptx, folder.Path());
    ASSERT_TRUE(fs::exists(pdf)) << "LibreOffice did not convert " << pptx;
    ASSERT_EQ(PageCount(pdf), 32);
    for (int i = 1; i <= 30; ++i) {
        const std::string text = PageText(pdf, i);
        EXPECT_TRUE(HasWord(text, "#" + std::to_string(i))) << "page " << i << ":\n" << text;
        EXPECT_NE(text.find("Ratios - Unit Rates"), std::string::npos) << "page " << i;
    }
    const std::string key1 = PageText(pdf, 31), key2 = PageText(pdf, 32);
    EXPECT_NE(key1.find("Answer Key"), std::string::npos);
    EXPECT_EQ(key2.find("Answer Key"), std::string::npos);
    for (int a = 1; a <= 30; ++a) {
        const std::string answer = std::to_string(a) + ") Ans" + std::to_string(a * 7);
        EXPECT_NE((a <= 25 ? key1 : key2).find(answer), std::string::npos) << answer;
        EXPECT_EQ((a <= 25 ? key2 : key1).find(answer), std::string::npos) << answer;
    }
}
